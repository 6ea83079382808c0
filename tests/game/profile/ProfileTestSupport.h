// Shared pieces of the profile tests: a saves' folder of the test's own with
// the application seam in place, a stage list made in memory, and a player
// file written field by field as the game's format lays it out.
#pragma once

#include "core/Buffer.h"
#include "game/catalogs/StageList.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

} // namespace profiletest
