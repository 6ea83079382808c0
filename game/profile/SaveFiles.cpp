#include "game/profile/SaveFiles.h"

#include "core/Buffer.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/profile/SaveWriter.h"
#include "platform/files/Files.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>


namespace savefiles {
namespace {

std::mutex gStateLock;
// Damaged files copied aside in this run and not written since.
std::set<std::string> gKeptAside;
// Files whose damaged bytes could not be copied aside, with the errno the
// copy failed with: never written over.
std::map<std::string, int> gKeptFromWriting;
// A failed save of a synchronous write, waiting to be told.
std::string gFailure;
int gFailureError = 0;
bool gTold = false;
// Damaged files kept aside, waiting to be told.
struct Notice {
    std::string path;
    std::string keptPath;
    std::string lostKey;
};
std::vector<Notice> gNotices;

// A demo records or replays the file operations in order: they are done at
// once, through the application.
bool DemoTakesPart()
{
    Korvo::KorvoAppBase* app = Korvo::gKorvoAppBase;
    return app != nullptr && (app->mRecordingDemoBuffer || app->mPlayingDemoBuffer);
}

bool Playback()
{
    Korvo::KorvoAppBase* app = Korvo::gKorvoAppBase;
    return app != nullptr && app->mPlayingDemoBuffer;
}

void NoteFailure(const std::string& path, int error)
{
    std::lock_guard<std::mutex> lock(gStateLock);
    if (gFailure.empty()) {
        gFailure = path;
        gFailureError = error;
    }
}

// False for a damaged file whose bytes could not be kept: it stays as it is,
// and error takes why the copy failed. A file written again holds what the
// game made, so a later read that finds it damaged keeps it anew.
bool MayWriteOver(const std::string& path, int& error)
{
    std::lock_guard<std::mutex> lock(gStateLock);
    const auto kept = gKeptFromWriting.find(path);
    if (kept != gKeptFromWriting.end()) {
        error = kept->second;
        return false;
    }
    gKeptAside.erase(path);
    return true;
}

} // namespace

SaveWriter& Writer()
{
    static SaveWriter writer;
    return writer;
}

bool Read(const std::string& path, Korvo::Buffer& out)
{
    Writer().Flush();
    out.Clear();
    Korvo::KorvoAppBase* app = Korvo::gKorvoAppBase;
    if (app != nullptr)
        return app->ReadBufferFromFile(path, out);
    std::vector<uint8_t> bytes;
    if (!Korvo::ReadWholeFile(path, bytes))
        return false;
    out.SetData(std::move(bytes));
    out.SeekFront();
    return true;
}

bool MayExist(const std::string& path)
{
    if (DemoTakesPart())
        return true;
    const std::string onDisk = platform::DiskPath(path);
    std::error_code error;
    return !onDisk.empty() && std::filesystem::exists(onDisk, error);
}

void Write(const std::string& path, const Korvo::Buffer& data)
{
    int error = 0;
    if (!Playback() && !MayWriteOver(path, error)) {
        NoteFailure(path, error);
        return;
    }
    const uint8_t* bytes = data.GetDataPtr();
    const int size = data.GetDataLen();
    if (DemoTakesPart()) {
        Writer().Flush();
        if (!Korvo::gKorvoAppBase->WriteBytesToFile(path, bytes, size))
            NoteFailure(path, errno);
        return;
    }
    Writer().Write(path, std::vector<uint8_t>(bytes, bytes + size));
}

void Remove(const std::string& path)
{
    if (Playback())
        return;
    {
        std::lock_guard<std::mutex> lock(gStateLock);
        gKeptAside.erase(path);
    }
    Writer().Remove(path);
}

void KeepDamagedFile(const std::string& path, const Korvo::Buffer& read, const std::string& lostKey)
{
    if (Playback())
        return;
    {
        std::lock_guard<std::mutex> lock(gStateLock);
        if (gKeptAside.count(path) != 0 || gKeptFromWriting.count(path) != 0)
            return;
    }
    // Read on the main thread, at a player's choice or at start-up: the copy
    // is made at once, before any save may replace the file.
    Writer().Flush();
    const std::string kept = platform::KeepCopyAside(path, "damaged", read.GetDataPtr(),
                                                     static_cast<std::size_t>(read.GetDataLen()));
    const int error = errno;
    std::lock_guard<std::mutex> lock(gStateLock);
    gKeptAside.insert(path);
    if (kept.empty())
        gKeptFromWriting[path] = error;
    gNotices.push_back({path, kept, lostKey});
}

void Flush() { Writer().Flush(); }

void ReportFailures()
{
    int error = 0;
    std::string failed = Writer().TakeFailure(&error);
    std::vector<Notice> notices;
    bool tell = false;
    {
        std::lock_guard<std::mutex> lock(gStateLock);
        if (failed.empty()) {
            failed = gFailure;
            error = gFailureError;
        }
        gFailure.clear();
        notices.swap(gNotices);
        tell = !failed.empty() && !gTold;
        gTold = gTold || tell;
    }
    // Told outside the lock: the application may save or read in its answer.
    if (gGameServices == nullptr)
        return;
    for (const Notice& notice : notices)
        gGameServices->TellFileKeptAside(notice.path, notice.keptPath, notice.lostKey);
    if (tell)
        gGameServices->TellSaveFailed(failed, error);
}

void Finish()
{
    Writer().Stop();
    ReportFailures();
}

void ResetRun()
{
    Writer().Flush();
    Writer().TakeFailure();
    std::lock_guard<std::mutex> lock(gStateLock);
    gKeptFromWriting.clear();
    gKeptAside.clear();
    gFailure.clear();
    gFailureError = 0;
    gNotices.clear();
    gTold = false;
}

} // namespace savefiles
