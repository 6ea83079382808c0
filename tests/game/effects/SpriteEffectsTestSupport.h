// Shared by the sprite and animation tests: a clean sprite cache and images
// manager for every test, and files in a scratch folder.
#pragma once

#include "game/base/ImagesManager.h"
#include "game/effects/SpriteDescr.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace spritetest {

class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpriteCache::DeleteAll();
        mManager = std::make_unique<ImagesManager>(nullptr);
        gImagesManager = mManager.get();
    }
    void TearDown() override
    {
        SpriteCache::DeleteAll();
        gImagesManager = nullptr;
    }

    // Writes the text (lines joined with CR LF, as the ini reader wants)
    // and answers the file's full name.
    std::string Write(const std::string& name, std::initializer_list<const char*> lines)
    {
        std::string text;
        for (const char* line : lines) {
            text += line;
            text += "\r\n";
        }
        const std::string path = mDir / name;
        testsupport::WriteFile(path, text);
        return path;
    }

    Korvo::ResourceManager::ImageRes* Record(const std::string& id)
    {
        auto it = mManager->mImageMap.find(id);
        if (it == mManager->mImageMap.end())
            return nullptr;
        return static_cast<Korvo::ResourceManager::ImageRes*>(it->second.get());
    }

    testsupport::TempDir mDir;
    std::unique_ptr<ImagesManager> mManager;
};

} // namespace spritetest
