// Shared pieces of the profile tests: a saves' folder of the test's own with
// the application seam in place, a stage list made in memory, and a player
// file written field by field as the game's format lays it out, with the
// player files and lists the tests start from.
#pragma once

#include "core/Buffer.h"
#include "game/catalogs/StageList.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace profiletest {

inline std::vector<uint8_t> BytesOf(const Korvo::Buffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetDataPtr(), buffer.GetDataPtr() + buffer.GetDataLen());
}

inline Korvo::Buffer BufferOf(const std::vector<uint8_t>& bytes)
{
    Korvo::Buffer buffer;
    buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
    buffer.SeekFront();
    return buffer;
}

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    const std::string text = testsupport::ReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The stages of both modes, made in memory: stage s holds levelCounts[s]
// levels of the given layout type. Put in place for the life of the object.
class FakeStages {
public:
    explicit FakeStages(const std::vector<int>& levelCounts, int levelType = 0)
        : mOldAdventure(gStagesAdventure), mOldSimple(gStagesSimple)
    {
        for (StageList* list : {&mAdventure, &mSimple}) {
            for (int count : levelCounts) {
                Stage* stage = new Stage();
                for (int i = 0; i < count; ++i) {
                    StageLevel* level = new StageLevel();
                    level->mType = levelType;
                    stage->mLevels[0].push_back(level);
                }
                list->mStages.push_back(stage);
            }
        }
        gStagesAdventure = &mAdventure;
        gStagesSimple = &mSimple;
    }
    ~FakeStages()
    {
        gStagesAdventure = mOldAdventure;
        gStagesSimple = mOldSimple;
    }
    FakeStages(const FakeStages&) = delete;
    FakeStages& operator=(const FakeStages&) = delete;

private:
    StageList mAdventure;
    StageList mSimple;
    StageList* mOldAdventure;
    StageList* mOldSimple;
};

// A saves' folder, the seam (which hears of failed saves) and a new run of
// the save files; everything written is on the disk when it ends.
class SavesFolder {
public:
    SavesFolder() { savefiles::ResetRun(); }
    ~SavesFolder()
    {
        savefiles::Flush();
        savefiles::ResetRun();
    }
    SavesFolder(const SavesFolder&) = delete;
    SavesFolder& operator=(const SavesFolder&) = delete;

    std::string UsersPath() const { return mDir / "users.dat"; }
    std::string operator/(const std::string& name) const { return mDir / name; }

    testsupport::TempDir mDir;
    testsupport::FakeGameServices mServices;
};

// Files may grow no larger than a few bytes while it lives, as on a full
// disk (root writes into read-only folders, but not past this limit).
class FullDisk {
public:
    FullDisk()
    {
        savefiles::Flush();
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = mOld;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk()
    {
        savefiles::Flush();
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

// Writes fields the way the files lay them out, for files built by hand.
struct FileWriter {
    Korvo::Buffer buffer;

    FileWriter& Long(int32_t v)
    {
        buffer.WriteLong(v);
        return *this;
    }
    FileWriter& Byte(int v)
    {
        buffer.WriteByte(static_cast<uint8_t>(v));
        return *this;
    }
    FileWriter& String(const std::string& s)
    {
        buffer.WriteString(s);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return BytesOf(buffer); }
};

// A saved board of two tiles and one step, in the compact record.
inline void WriteBoard(FileWriter& w, int layerOfSecondTile = 1)
{
    w.Long(2).Long(2).Long(6).Long(8);
    w.Byte(1).Byte(7).Byte(0).Byte(0).Byte(0).Byte(0);
    w.Byte(0).Byte(9).Byte(3).Byte(4).Byte(2).Byte(layerOfSecondTile);
    w.Long(1).Byte(2).Byte(1).Byte(9).Byte(0).Byte(1).Byte(9).Byte(1);
}

// One progress record; a board follows when `board` is set.
inline void WriteRecord(FileWriter& w, int seed, bool board, int boardLayer = 1)
{
    w.Long(100 * seed).Byte(1).Byte(0).Long(seed).Long(3400 + seed).Long(1).Long(3);
    w.Byte(1).Byte(board ? 1 : 0).Long(777).Byte(1).Long(4).Long(1).Long(2);
    w.Long(2).String("intro").String("meet");
    w.Long(3).Long(-1).Long(2).Long(0);
    w.Long(2).Long(5).Long(9);
    for (int i = 0; i < 20; ++i)
        w.Byte(i % 3 == 0 ? 7 : i % 3); // the bytes go as they are
    for (int i = 0; i < 22; ++i)
        w.Byte(i % 4 == 0 ? 1 : 0);
    w.Long(2).Long(0).Long(3000).Long(5000).Byte(1).Long(1).Long(0).Long(0).Byte(0);
    if (board)
        WriteBoard(w, boardLayer);
}

inline std::vector<uint8_t> PlayerFile(const std::string& name, bool boardInSimple = false, int boardLayer = 1)
{
    FileWriter w;
    w.String(name).Long(85).Long(40);
    WriteRecord(w, 1, boardInSimple, boardLayer);
    WriteRecord(w, 2, true);
    return w.Bytes();
}

inline std::vector<uint8_t> UsersFile(const std::vector<std::string>& names, int current)
{
    FileWriter w;
    w.Long(static_cast<int32_t>(names.size())).Long(current);
    for (const std::string& n : names)
        w.String(n);
    return w.Bytes();
}

// The fixed fields at the start of a progress record, up to the shown
// dialogs' count.
constexpr std::size_t kRecordFixed = 4 + 1 + 1 + 4 * 4 + 1 + 1 + 4 + 1 + 3 * 4;

inline std::vector<std::string> Damaged(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

} // namespace profiletest
