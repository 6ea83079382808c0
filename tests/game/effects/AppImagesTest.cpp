// Pictures and sprite images loaded through a running (headless)
// application: a picture owns what it loads by name, and a registered sprite
// image is loaded from its path on first lookup.
#include "game/effects/AnimObject2.h"
#include "game/base/ImagesManager.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/ImageHolder.h"
#include "game/effects/Picture.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace KorvoTest;

struct AppFixture : ::testing::Test {
    AppFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
    }
    ~AppFixture() override
    {
        SpriteCache::DeleteAll();
        gImagesManager = nullptr;
    }

    AppEnvironment env;
    TestKorvoApp app;
};

using AppImages = AppFixture;

} // namespace

TEST_F(AppImages, PictureLoadsAndOwnsItsImage)
{
    WritePicture(env.mDir / "images/pic.png", 6, 5);
    Picture p;
    p.Load("images/pic");
    ASSERT_NE(p.GetImage(), nullptr);
    EXPECT_EQ(p.GetImage()->GetWidth(), 6);
    EXPECT_EQ(p.image.Name(), "images/pic");
    // Loading again releases the first image (the leak checker would see it).
    p.Load("images/pic");
    ASSERT_NE(p.GetImage(), nullptr);
    p.Load("images/none");
    EXPECT_EQ(p.GetImage(), nullptr);
    EXPECT_EQ(p.image.Name(), "images/none");
}

TEST_F(AppImages, RegisteredSpriteImageLoadsOnLookup)
{
    WritePicture(env.mDir / "images/sheet.png", 32, 8);
    testsupport::WriteFile(env.mDir / "data/over.anim",
                           "[Main]\r\nSprite=S\r\nFrames=0,1\r\n[S]\r\nImageFile=images/sheet\r\n"
                           "Rects=0,0,8,8\r\nColCount=4\r\nRowCount=1\r\n");
    ImagesManager manager(&app);
    gImagesManager = &manager;

    AnimObject2 anim;
    anim.LoadFromFile("data/over.anim");
    ASSERT_NE(anim.sprite, nullptr);
    ASSERT_NE(anim.sprite->image, nullptr); // registered, then loaded by the lookup
    EXPECT_EQ(anim.sprite->image->GetWidth(), 32);
    EXPECT_EQ(ImagesManager::FindImage("images/sheet"), anim.sprite->image);
    EXPECT_EQ(SpriteCache::Find("data/over.anim"), anim.sprite);

    // A missing image stays null and is looked up again later: a file that
    // has appeared meanwhile is found.
    EXPECT_TRUE(ImagesManager::AddSpriteImage("images/missing", "", ""));
    EXPECT_EQ(ImagesManager::FindImage("images/missing"), nullptr);
    WritePicture(env.mDir / "images/missing.png", 4, 3);
    Korvo::MemoryImage* late = ImagesManager::FindImage("images/missing");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetWidth(), 4);
    SpriteCache::DeleteAll();
    manager.DeleteResources("");
}

TEST_F(AppImages, KeptPicturesOfAFileStayLoadedInTheManager)
{
    WritePicture(env.mDir / "images/box.png", 12, 7);
    WritePicture(env.mDir / "particles/dot.png", 3, 3);
    testsupport::WriteFile(env.mDir / "ui/popup.txt",
                           "[Main]\r\nImage=images/box.png\r\n[Burst]\r\nImage=particles/dot\r\n"
                           "[Gone]\r\nImage=images/none\r\n[Plain]\r\nType=Point\r\n");
    // Without an images manager nothing is kept.
    effects::KeepImagesNamedIn("ui/popup.txt");
    EXPECT_EQ(effects::FindKeptImage("images/box.png"), nullptr);

    ImagesManager manager(&app);
    gImagesManager = &manager;
    EXPECT_EQ(effects::FindKeptImage("images/box.png"), nullptr); // nothing loads on a lookup
    effects::KeepImagesNamedIn("ui/popup.txt");
    Korvo::MemoryImage* box = effects::FindKeptImage("images/box.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetWidth(), 12);
    ASSERT_NE(effects::FindKeptImage("particles/dot"), nullptr);
    EXPECT_EQ(effects::FindKeptImage("images/none"), nullptr);
    // Keeping again shares the image already kept.
    effects::KeepImagesNamedIn("ui/popup.txt");
    effects::KeepImageFile("images/box.png");
    EXPECT_EQ(effects::FindKeptImage("images/box.png"), box);

    // A particle file's picture of that name is borrowed from the manager.
    ImageHolder holder;
    effects::ResolveImageName("particles/dot", holder);
    EXPECT_EQ(holder.Get(), effects::FindKeptImage("particles/dot"));
    manager.DeleteResources("");
}
