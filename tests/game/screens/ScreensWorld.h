// What the map's and the level list's tests share: a running application
// over a private folder, stage lists written there and loaded as the game's
// own, the characters catalog, and one player whose progress record the
// screens read. Everything global is put back when the fixture ends.
#pragma once

#include "game/base/TextTable.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/profile/ProfileManager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screenstest {

struct ScreensWorld : ::testing::Test, uitest::RunningApp {
    ScreensWorld() { ProfileManager::DestroyInstance(); }
    ~ScreensWorld() override
    {
        ProfileManager::DestroyInstance();
        delete gStagesAdventure;
        gStagesAdventure = nullptr;
        delete gStagesSimple;
        gStagesSimple = nullptr;
        gPersCatalog.Clear();
        TextTable::Free();
    }

    // A stage file of `levels` levels (layout "<name>.lay") for the character.
    void WriteStage(const std::string& file, const std::string& name, int levels, const std::string& pers = "",
                    int persAppear = 0)
    {
        std::string text = "[Main]\nName=" + name + "\nPers=" + pers + "\nPersAppear=" + std::to_string(persAppear) + "\n";
        for (int i = 0; i < levels; ++i) {
            const std::string n = (i < 9 ? "0" : "") + std::to_string(i + 1);
            text += "[Level" + n + "]\nName=" + name + "L" + n + "\nLayout=" + name + ".lay\n";
        }
        Write(file, text);
    }

    // A list of stage files, loaded into the global list given.
    void LoadList(StageList*& list, const std::string& file, const std::vector<std::string>& stages)
    {
        std::string text = "[Stages]\n";
        for (size_t i = 0; i < stages.size(); ++i)
            text += (i < 9 ? "0" : "") + std::to_string(i + 1) + "=" + stages[i] + "\n";
        Write(file, text);
        delete list;
        list = new StageList();
        list->Load(file);
    }

    // One player, current; its record of the services' mode.
    ProgressRecord& Player()
    {
        ProfileManager& profiles = ProfileManager::Instance();
        if (profiles.GetCurrentUser() == nullptr)
            profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
        return *profiles.GetProgress();
    }

    void Texts(const std::string& body)
    {
        Write("termins.txt", "[Main]\n" + body);
        TextTable::Free();
        TextTable::Instance().Load("termins.txt");
    }

    testsupport::FakeGameServices services;
};

} // namespace screenstest
