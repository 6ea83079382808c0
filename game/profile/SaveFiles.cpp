#include "game/profile/SaveFiles.h"

#include "core/Buffer.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/profile/SaveWriter.h"
#include "platform/files/Files.h"
#include "platform/host/Host.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>



namespace savefiles {
namespace {

constexpr const char* kDamagedTag = "damaged";

std::mutex gStateLock;
// Damaged files copied aside in this run and not written since.
std::set<std::string> gKeptAside;
// Files whose damaged bytes could not be copied aside, with the errno the
// copy failed with: never written over.
std::map<std::string, int> gKeptFromWriting;
// Files that are there but could not be read, with the errno of the read:
// not written over until a read finds them readable or gone.
std::map<std::string, int> gUnreadable;
// Paths whose writes wait on another file's read (HoldWhileUnreadable).
std::map<std::string, std::string> gHeldFor;
// Damaged files whose notice the player has not seen yet, with the newest
// bytes a save meant for each meanwhile.
std::map<std::string, std::optional<std::vector<uint8_t>>> gUntold;
// A failed save of a synchronous write, waiting to be told.
std::string gFailure;
int gFailureError = 0;
bool gTold = false;
// Damaged or unreadable files, waiting to be told.
struct Notice {
    std::string path;
    std::string keptPath;
    std::string key; // what was lost, or what keeping the unreadable file costs
    std::u16string detail;
    bool unreadable = false;
    int error = 0;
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

// The file from the disk, whole. A read that fails for any other reason
// than a missing name is Unreadable, error telling why.
ReadResult ReadFromDisk(const std::string& path, std::vector<uint8_t>& bytes, int& error)
{
    // A Buffer counts its bytes in an int.
    if (platform::ReadWholeFile(path, bytes, error, static_cast<std::size_t>(INT_MAX)))
        return ReadResult::Read;
    return platform::IsMissingError(error) ? ReadResult::Missing : ReadResult::Unreadable;
}

// Writes to the path are dropped: the file, or the one it stands for,
// cannot be read. Call with gStateLock held.
bool HeldUnreadable(const std::string& path)
{
    if (gUnreadable.count(path) != 0)
        return true;
    const auto source = gHeldFor.find(path);
    return source != gHeldFor.end() && gUnreadable.count(source->second) != 0;
}

// What a read found: an unreadable file is held (and told once while it
// stays so); a file read or gone may be written again.
void NoteRead(const std::string& path, ReadResult result, int error, const std::string& heldKey)
{
    std::lock_guard<std::mutex> lock(gStateLock);
    if (result != ReadResult::Unreadable) {
        gUnreadable.erase(path);
        return;
    }
    if (gUnreadable.emplace(path, error).second) {
        Notice notice;
        notice.path = path;
        notice.key = heldKey;
        notice.unreadable = true;
        notice.error = error;
        gNotices.push_back(std::move(notice));
    }
}

void NoteFailure(const std::string& path, int error)
{
    std::lock_guard<std::mutex> lock(gStateLock);
    if (gFailure.empty()) {
        gFailure = path;
        gFailureError = error;
    }
}

// An earlier copy of exactly these bytes beside the file, as
// platform::KeepCopyAside names its copies; empty when there is none.
std::string SameCopyAside(const std::string& path, const Korvo::Buffer& read)
{
    const std::string onDisk = platform::DiskPath(path, true);
    const std::filesystem::path file(onDisk);
    const std::string name = file.filename().string();
    if (onDisk.empty() || name.empty())
        return {};
    const std::string folderPart = onDisk.substr(0, onDisk.size() - name.size());
    const std::string prefix = name + "." + kDamagedTag + "-";
    const std::size_t size = static_cast<std::size_t>(read.GetDataLen());
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    std::filesystem::directory_iterator it(folderPart.empty() ? std::filesystem::path(".") : file.parent_path(),
                                           error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
            entry.find_first_not_of("0123456789", prefix.size()) != std::string::npos ||
            entry.size() - prefix.size() > 9)
            continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->file_size(ignored) != size)
            continue;
        found.emplace_back(std::strtoul(entry.c_str() + prefix.size(), nullptr, 10), folderPart + entry);
    }
    // The oldest copy of them first.
    std::sort(found.begin(), found.end());
    for (const auto& [number, copy] : found) {
        std::vector<uint8_t> bytes;
        int ignored = 0;
        if (ReadFromDisk(copy, bytes, ignored) == ReadResult::Read && bytes.size() == size &&
            (size == 0 || std::equal(bytes.begin(), bytes.end(), read.GetDataPtr())))
            return copy;
    }
    return {};
}

} // namespace

SaveWriter& Writer()
{
    static SaveWriter writer;
    return writer;
}

ReadResult ReadFile(const std::string& path, Korvo::Buffer& out, const std::string& heldKey)
{
    Writer().Flush();
    out.Clear();
    if (!DemoTakesPart()) {
        // A save held back for a notice is the newest the game meant the
        // file to hold.
        std::lock_guard<std::mutex> lock(gStateLock);
        const auto untold = gUntold.find(path);
        if (untold != gUntold.end() && untold->second.has_value()) {
            out.SetData(std::vector<uint8_t>(*untold->second));
            out.SeekFront();
            return ReadResult::Read;
        }
    }
    ReadResult result = ReadResult::Read;
    int error = 0;
    if (DemoTakesPart()) {
        Korvo::KorvoAppBase* app = Korvo::gKorvoAppBase;
        if (!app->ReadBufferFromFile(path, out)) {
            // Why it failed matters to what follows (the file is held or
            // not): a recording keeps it, a playback takes it from there.
            if (!Playback()) {
                std::vector<uint8_t> bytes;
                if (ReadFromDisk(path, bytes, error) == ReadResult::Read)
                    error = EIO;
            }
            Korvo::Buffer why;
            why.WriteLong(error);
            app->SyncData(why);
            why.SeekFront();
            error = why.ReadLong();
            result = error == 0 || platform::IsMissingError(error) ? ReadResult::Missing : ReadResult::Unreadable;
            out.Clear();
        }
    } else {
        std::vector<uint8_t> bytes;
        result = ReadFromDisk(path, bytes, error);
        if (result == ReadResult::Read) {
            out.SetData(std::move(bytes));
            out.SeekFront();
        }
    }
    NoteRead(path, result, error, heldKey);
    return result;
}

bool Read(const std::string& path, Korvo::Buffer& out) { return ReadFile(path, out) == ReadResult::Read; }

void HoldWhileUnreadable(const std::string& path, const std::string& source)
{
    std::lock_guard<std::mutex> lock(gStateLock);
    gHeldFor[path] = source;
}

bool MayExist(const std::string& path)
{
    if (DemoTakesPart())
        return true;
    return platform::MayBeThere(path);
}

void Write(const std::string& path, const Korvo::Buffer& data)
{
    const uint8_t* bytes = data.GetDataPtr();
    const int size = data.GetDataLen();
    int keptError = 0;
    {
        std::lock_guard<std::mutex> lock(gStateLock);
        // Dropped in playback too: the recording dropped it.
        if (HeldUnreadable(path))
            return;
        if (!Playback()) {
            const auto kept = gKeptFromWriting.find(path);
            const auto untold = gUntold.find(path);
            if (kept != gKeptFromWriting.end()) {
                keptError = kept->second;
            } else if (untold != gUntold.end()) {
                untold->second.emplace(bytes, bytes + size);
                return;
            } else {
                // A file written again holds what the game made, so a later
                // read that finds it damaged keeps it anew.
                gKeptAside.erase(path);
            }
        }
    }
    if (keptError != 0) {
        NoteFailure(path, keptError);
        return;
    }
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
        // What could not be read is not known to be the player's to lose.
        if (HeldUnreadable(path))
            return;
        gKeptAside.erase(path);
        // Its damaged bytes are kept aside; nothing waits for it any more.
        gUntold.erase(path);
    }
    Writer().Remove(path);
}

void KeepDamagedFile(const std::string& path, const Korvo::Buffer& read, const std::string& lostKey,
                     const std::u16string& lostDetail)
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
    std::string kept = SameCopyAside(path, read);
    int error = 0;
    if (kept.empty()) {
        kept = platform::KeepCopyAside(path, kDamagedTag, read.GetDataPtr(),
                                       static_cast<std::size_t>(read.GetDataLen()));
        error = errno;
    }
    std::lock_guard<std::mutex> lock(gStateLock);
    gKeptAside.insert(path);
    if (kept.empty())
        gKeptFromWriting[path] = error;
    else if (!DemoTakesPart())
        gUntold.emplace(path, std::nullopt);
    Notice notice;
    notice.path = path;
    notice.keptPath = kept;
    notice.key = lostKey;
    notice.detail = lostDetail;
    gNotices.push_back(std::move(notice));
}

void NoticeSeen(const std::string& path)
{
    std::optional<std::vector<uint8_t>> held;
    {
        std::lock_guard<std::mutex> lock(gStateLock);
        const auto untold = gUntold.find(path);
        if (untold == gUntold.end())
            return;
        held = std::move(untold->second);
        gUntold.erase(untold);
    }
    if (!held)
        return;
    Korvo::Buffer bytes;
    bytes.SetData(std::move(*held));
    Write(path, bytes);
}

void Flush() { Writer().Flush(); }

void ReportFailures()
{
    // The application is told on its main thread only: the players are read
    // on the loading thread, whose notices wait for the main thread's next
    // call.
    if (const platform::Host* host = platform::CurrentHost(); host != nullptr && !host->IsMainThread())
        return;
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
    GameServices* services = gGameServices;
    for (const Notice& notice : notices) {
        if (services != nullptr && notice.unreadable)
            services->TellFileUnreadable(notice.path, notice.error, notice.key);
        else if (services != nullptr)
            services->TellFileKeptAside(notice.path, notice.keptPath, notice.key, notice.detail);
        // No one is left waiting for a confirmation that never comes.
        if (!notice.unreadable && (services == nullptr || !services->ConfirmsFileNotices()))
            NoticeSeen(notice.path);
    }
    if (services != nullptr && tell)
        services->TellSaveFailed(failed, error);
}

void Finish()
{
    Writer().Stop();
    ReportFailures();
    // A damaged file whose notice was not seen stays as it is: the next
    // start reads it again and tells it.
    std::lock_guard<std::mutex> lock(gStateLock);
    for (auto& [path, held] : gUntold)
        held.reset();
}

void ResetRun()
{
    Writer().Flush();
    Writer().TakeFailure();
    std::lock_guard<std::mutex> lock(gStateLock);
    gKeptFromWriting.clear();
    gKeptAside.clear();
    gUnreadable.clear();
    gHeldFor.clear();
    gUntold.clear();
    gFailure.clear();
    gFailureError = 0;
    gNotices.clear();
    gTold = false;
}

} // namespace savefiles
