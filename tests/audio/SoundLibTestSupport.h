// Shared pieces of the sound description and front-end tests: memory
// storages of description and wave files, and a fixture that leaves the
// process-wide library as it found it.
#pragma once

#include "audio/SoundLib.h"
#include "core/storage/MemStg.h"
#include "core/storage/Stg.h"
#include "tests/audio/AudioTestData.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace audiotest {

// A memory storage of named files (sub-folders made as needed).
class SoundStore {
public:
    SoundStore() : mStg(new MemStg_t(nullptr, "Mem")) {}
    ~SoundStore()
    {
        std::vector<Stg_t*> subs = mStg->GetSubStorages();
        mStg->Release();
        for (Stg_t* s : subs)
            ReleaseAll(s);
    }
    SoundStore(const SoundStore&) = delete;
    SoundStore& operator=(const SoundStore&) = delete;

    void Put(const std::string& name, const Bytes& bytes)
    {
        FileDescr_t* f = mStg->OpenFile(name, 1);
        uint32_t written = 0;
        if (!bytes.empty())
            mStg->WriteFile(f, bytes.data(), uint32_t(bytes.size()), &written);
        mStg->CloseFile(f);
    }
    void PutText(const std::string& name, const std::string& text) { Put(name, Bytes(text.begin(), text.end())); }
    Stg_t* Storage() { return mStg; }

private:
    static void ReleaseAll(Stg_t* s)
    {
        std::vector<Stg_t*> subs = s->GetSubStorages();
        s->Release();
        for (Stg_t* sub : subs)
            ReleaseAll(sub);
    }
    Stg_t* mStg;
};

// Puts the library back to its start state around each test: not running,
// no storages, no stored percents.
class SoundLibFixture : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        Sound::SoundShutdown();
        Sound::SetWaveStorage(nullptr);
        Sound::SetDialogWaveStorage(nullptr);
        Sound::SetDescrStorage(nullptr);
        for (int32_t group : {0, 1, 3})
            Sound::SetGroupVolume(group, 0);
    }
};

} // namespace audiotest
