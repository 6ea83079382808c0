#include "game/profile/SaveFiles.h"

#include "core/Buffer.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/profile/SaveWriter.h"
#include "platform/files/Files.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace savefiles {
namespace {

std::mutex gStateLock;
// Damaged files still in place, to be moved aside before their next save.
std::set<std::string> gDamaged;
// Files whose damaged copy could not be moved aside: never written over.
std::set<std::string> gKeptFromWriting;
// A failed save of a synchronous write, waiting to be told.
std::string gFailure;
bool gTold = false;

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

void NoteFailure(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gStateLock);
    if (gFailure.empty())
        gFailure = path;
}

// Moves a damaged file aside before the save that replaces it; false when it
// stays where it is, and so must not be written over.
bool MayWriteOver(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(gStateLock);
        if (gKeptFromWriting.count(path) != 0)
            return false;
        if (gDamaged.erase(path) == 0)
            return true;
    }
    Writer().Flush();
    if (!platform::KeepFileAside(path, "damaged").empty())
        return true;
    // Gone meanwhile: there is nothing to keep.
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
        return true;
    std::lock_guard<std::mutex> lock(gStateLock);
    gKeptFromWriting.insert(path);
    return false;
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
    out.SetData(bytes.data(), static_cast<int>(bytes.size()));
    out.SeekFront();
    return true;
}

void Write(const std::string& path, const Korvo::Buffer& data)
{
    if (!Playback() && !MayWriteOver(path)) {
        NoteFailure(path);
        return;
    }
    const uint8_t* bytes = data.GetDataPtr();
    const int size = data.GetDataLen();
    if (DemoTakesPart()) {
        Writer().Flush();
        if (!Korvo::gKorvoAppBase->WriteBytesToFile(path, bytes, size))
            NoteFailure(path);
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
        gDamaged.erase(path);
    }
    Writer().Remove(path);
}

void KeepDamagedFile(const std::string& path)
{
    if (Playback())
        return;
    std::lock_guard<std::mutex> lock(gStateLock);
    gDamaged.insert(path);
}

void Flush() { Writer().Flush(); }

void ReportFailures()
{
    std::string failed = Writer().TakeFailure();
    std::lock_guard<std::mutex> lock(gStateLock);
    if (failed.empty())
        failed = gFailure;
    gFailure.clear();
    if (failed.empty() || gTold)
        return;
    gTold = true;
    if (gGameServices != nullptr)
        gGameServices->TellSaveFailed(failed);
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
    gDamaged.clear();
    gFailure.clear();
    gTold = false;
}

} // namespace savefiles
