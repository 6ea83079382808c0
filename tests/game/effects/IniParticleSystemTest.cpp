// The flat particle system: its file read over the construction values,
// emission by rate and lifetime with a pool of 500, the fixed step taking at
// most one step a call, particles dying in place, and drawing only cells
// that lie inside the texture.
#include "game/effects/IniParticleSystem.h"

#include "core/IniFile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"
#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

IniSection& SectionOf(IniFile_t& file, const std::string& text)
{
    file.Parse(text.data(), text.size(), true);
    return *file.GetSection("Default");
}

TEST(IniParticleSystem, ReadsItsKeysOverTheConstructionValues)
{
    testsupport::TempDir dir;
    const std::string path = dir / "sparkles.ini";
    testsupport::WriteFile(path, "[Default]\r\nnEmission=120\r\nfLifetime=2.5\r\nfParticleLifeMin=0.5\r\n"
                                 "bRelative=1\r\niDrawMode=7\r\nImageFile=star.png\r\nbUseRandomRect=0\r\n"
                                 "colColorStart=1,0,0,1; 0,1,0,0.5;bad\r\ncolColorEnd=0,0,1,0\r\n"
                                 "TextureRect0=0,0,8,8\r\nTextureRect1=,1,2,3\r\nTextureRect2=8,0,8,8\r\n"
                                 "TextureRect4=16,0,8,8\r\nSizeX=40\r\nAppearMode=2\r\nfSpeedMax=1e40\r\n");
    IniParticleSystem system(path, 50.0f);
    EXPECT_EQ(system.mEmission, 120);
    EXPECT_FLOAT_EQ(system.mLifetime, 2.5f);
    EXPECT_FLOAT_EQ(system.mLifeMin, 0.5f);
    EXPECT_FLOAT_EQ(system.mLifeMax, 3.0f); // not in the file
    EXPECT_TRUE(system.mRelative);
    EXPECT_EQ(system.mBlendMode, 1);
    EXPECT_EQ(system.mImageName, "star.png");
    EXPECT_FALSE(system.mRandomRect);
    ASSERT_EQ(system.mStartColours.size(), 2u);
    EXPECT_FLOAT_EQ(system.mStartColours[1][3], 0.5f);
    ASSERT_EQ(system.mEndColours.size(), 1u);
    // The second cell text is no cell; the missing fourth ends the cells.
    ASSERT_EQ(system.mTextureRects.size(), 2u);
    EXPECT_EQ(system.mTextureRects[1].mX, 8);
    EXPECT_FLOAT_EQ(system.mAreaX, 40.0f);
    EXPECT_EQ(system.mAppearMode, 2);
    EXPECT_FLOAT_EQ(system.mFixedStep, 0.02f);
    EXPECT_TRUE(std::isfinite(system.mSpeedMax));
    EXPECT_TRUE(system.IsStopped());

    // One start and one end colour from the component keys.
    IniFile_t file;
    system.ReadSettings(SectionOf(file, "[Default]\r\ncolColorStartR=0.5\r\ncolColorEndA=0\r\n"));
    ASSERT_EQ(system.mStartColours.size(), 1u);
    EXPECT_EQ(system.mStartColours[0], (IniParticleSystem::Colour{0.5f, 1, 1, 1}));
    EXPECT_EQ(system.mEndColours[0], (IniParticleSystem::Colour{1, 1, 1, 0}));

    // No file, or no such section: nothing changes.
    EXPECT_FALSE(system.Load(dir / "missing.ini", "Default"));
    EXPECT_FALSE(system.Load(path, "Other"));
    EXPECT_EQ(system.mEmission, 120);
}

TEST(IniParticleSystem, EmitsAtItsRateForItsLifetimeAndParticlesPlayOut)
{
    platform::CSRand(7);
    IniParticleSystem system("", 50.0f);
    system.mEmission = 100;
    system.mLifetime = 0.09f;
    system.mLifeMin = system.mLifeMax = 0.2f;
    system.mStartColours = {{1, 1, 1, 1}};
    system.mEndColours = {{1, 1, 1, 0}};
    system.Start(100, 50);
    EXPECT_FALSE(system.IsStopped());

    // 0.02 s a step at 100 a second: two particles a step.
    system.UpdateF(1.0f); // half a step: none
    EXPECT_EQ(system.GetCount(), 0);
    system.UpdateF(1.0f);
    EXPECT_EQ(system.GetCount(), 2);
    // At most one step a call, whatever time passed; the rest is dropped.
    system.UpdateF(500.0f);
    EXPECT_EQ(system.GetCount(), 4);
    system.UpdateF(2.0f);
    system.UpdateF(2.0f);
    EXPECT_FALSE(system.IsStopped());
    // The fifth step ends the emission time.
    system.UpdateF(2.0f);
    EXPECT_TRUE(system.IsStopped());
    const int emitted = system.GetCount();
    EXPECT_EQ(emitted, 8);
    for (int i = 0; i < emitted; ++i) {
        EXPECT_NEAR(system.GetParticle(i).x, 100.0f, 7.0f);
        EXPECT_LT(system.GetParticle(i).alpha, 1.0001f);
    }
    for (int k = 0; k < 20; ++k)
        system.UpdateF(2.0f);
    EXPECT_EQ(system.GetCount(), 0);
}

TEST(IniParticleSystem, ThePoolHoldsFiveHundredAndDropsTheRest)
{
    IniParticleSystem system("", 0.0f);
    system.mEmission = 2000000000;
    system.mLifeMin = system.mLifeMax = 100.0f;
    system.Start(0, 0);
    system.Step(10.0f);
    EXPECT_EQ(system.GetCount(), IniParticleSystem::kPoolSize);
    EXPECT_LT(system.mEmissionResidue, 1.0f);
    system.Step(10.0f);
    EXPECT_EQ(system.GetCount(), IniParticleSystem::kPoolSize);
    // Without colours in the file, white.
    EXPECT_FLOAT_EQ(system.GetParticle(0).red, 1.0f);
}

TEST(IniParticleSystem, AnEllipseWithoutWidthOrHeightStillPlacesItsParticles)
{
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{30.0f, 0.0f}, std::pair{0.0f, 10.0f}}) {
        IniParticleSystem system("", 0.0f);
        system.mAppearMode = 2;
        system.mAreaX = x;
        system.mAreaY = y;
        system.mEmission = 50;
        system.Start(10, 20);
        system.Step(1.0f);
        ASSERT_EQ(system.GetCount(), 50);
        for (int i = 0; i < system.GetCount(); ++i) {
            EXPECT_LE(std::abs(system.GetParticle(i).x - 10.0f), x / 2 + 0.001f);
            EXPECT_LE(std::abs(system.GetParticle(i).y - 20.0f), y / 2 + 0.001f);
        }
    }
}

TEST(IniParticleSystem, CellsGoInTurnAcrossSystemsOrAtRandom)
{
    IniParticleSystem::ResetSharedCell();
    IniParticleSystem a("", 0.0f);
    IniParticleSystem b("", 0.0f);
    for (IniParticleSystem* s : {&a, &b}) {
        s->mRandomRect = false;
        s->mTextureRects = {Korvo::Rect(0, 0, 4, 4), Korvo::Rect(4, 0, 4, 4), Korvo::Rect(8, 0, 4, 4)};
        s->mEmission = 1;
        s->mLifeMin = s->mLifeMax = 100.0f;
        s->Start(0, 0);
    }
    std::vector<int> cells;
    for (int k = 0; k < 2; ++k) {
        a.Step(1.0f);
        b.Step(1.0f);
        cells.push_back(a.GetParticle(k).cell.mX / 4);
        cells.push_back(b.GetParticle(k).cell.mX / 4);
    }
    // The first particle of the program takes the second cell.
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 0, 1}));
}

TEST(IniParticleSystem, DrawsEachLiveParticleWhoseCellLiesInsideTheTexture)
{
    Korvo::MemoryImage texture(nullptr);
    texture.Create(8, 8);
    texture.mFileName = "spark";
    IniParticleSystem system("", 0.0f);
    system.SetImage(&texture);
    system.mBlendMode = 1;
    system.mEmission = 1;
    system.mLifeMin = system.mLifeMax = 100.0f;
    system.mSpeedMin = system.mSpeedMax = 0.0f;
    system.mStartColours = system.mEndColours = {{1, 0, 0, 0.5f}};
    system.mColourVar = system.mAlphaVar = 0.0f;
    system.mTextureRects = {Korvo::Rect(0, 0, 8, 8), Korvo::Rect(4, 4, 8, 8), Korvo::Rect(-4, 0, 4, 4)};
    system.mRandomRect = false;
    IniParticleSystem::ResetSharedCell();
    system.Start(0, 0);
    for (int k = 0; k < 3; ++k)
        system.Step(1.0f);
    ASSERT_EQ(system.GetCount(), 3);

    gfxtest::RecordingImage dest(200, 200);
    Korvo::Graphics g(&dest);
    system.Draw(&g);
    // Only the first cell lies inside the 8 x 8 texture.
    const auto calls = dest.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("#7fff0000 m1"), std::string::npos) << calls[0];
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), 0);

    system.SetImage(nullptr);
    system.Draw(&g);
    EXPECT_TRUE(dest.Take().empty());
}

} // namespace
