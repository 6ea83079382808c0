/*
 * Writes a small tree of ini-style text files, generated pictures and one wave file that refer to
 * one another by name. WriteCatalogs makes the pictures first, through Png, and then the texts
 * that name them, with TilesetText supplying both tileset files. Tests also call TilesetText
 * directly to get a tileset with too few faces or one wrong group. No state is kept between calls;
 * the files below the given folder are the only result. Tests spoil these texts by exact string
 * and expect findings at fixed lines, so adding, moving or respelling a line here changes what
 * they must look for.
 */
#include "tests/tools/CatalogFixture.h"

#include "audio/SoundLoader.h"
#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace catalogfixture {

namespace {

void Png(const std::string& path, int width, int height)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Korvo::ImageLib::Image picture;
    picture.mWidth = width;
    picture.mHeight = height;
    picture.mBits = static_cast<uint32_t*>(std::calloc(static_cast<std::size_t>(width) * height, sizeof(uint32_t)));
    // The index becomes unsigned before the multiplication, because in the 1024 x 768 picture the
    // product wraps round 32 bits. The OR then sets the top byte whatever the product left there:
    // pixel 1 is 0xFF010203.
    for (int i = 0; i < width * height; ++i)
        picture.mBits[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 0x010203u);
    EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(path, picture)) << path;
}

} // namespace

std::string TilesetText(int faces, int oddFace, int oddGroup)
{
    std::string text;
    for (int f = 1; f <= faces; ++f) {
        int group = f >= 28 && f <= 31 ? 1 : f >= 36 && f <= 39 ? 2 : 0;
        // Comes after the usual choice so that it can override it, even with 0: (49, 29, 0) takes
        // face 29 out of group 1. Faces count from 1, so the default oddFace of 0 matches none.
        if (f == oddFace)
            group = oddGroup;
        char block[96];
        std::snprintf(block, sizeof block, "[Face%02d]\r\nsprite=images/tile.png\r\ngroup=%d\r\n", f, group);
        text += block;
    }
    return text;
}

void WriteCatalogs(const std::string& dir)
{
    const auto at = [&](const std::string& rel) { return dir + "/" + rel; };
    Png(at("images/tile.png"), 58, 69);
    Png(at("images/strip.png"), 64, 16);
    Png(at("images/pers/Ann.png"), 8, 8);
    Png(at("images/map/Ann.png"), 8, 8);
    Png(at("images/backs/p.png"), 1024, 768);
    // No catalog written here names this picture; a test points a background at it to get one of
    // the wrong size.
    Png(at("images/backs/small.png"), 8, 8);
    Png(at("images/jewels/g.png"), 8, 8);
    Png(at("images/clothes/girl.png"), 8, 8);

    testsupport::WriteFile(at("tilesets/tilesets.set"), "[Tilesets]\r\n0=tilesets/a.set\r\n1=tilesets/b.set\r\n");
    testsupport::WriteFile(at("tilesets/a.set"), TilesetText(49));
    testsupport::WriteFile(at("tilesets/b.set"), TilesetText(49));

    // Sprite names a section of this same file, while the other animations name a sprite file. The
    // four columns of 16 pixels fill the 64-pixel strip exactly, so a fifth would start outside
    // it.
    testsupport::WriteFile(at("data/over.anim"), "[Main]\r\nSprite=Strip\r\nFrames=0,1,2,3\r\nFrameDelay=5\r\n[Strip]\r\n"
                                                 "ImageFile=images/strip.png\r\nRects=0,0,16,16\r\nColCount=4\r\n"
                                                 "RowCount=1\r\n");
    testsupport::WriteFile(at("data/Shuffle.anim"), "[Main]\r\nSprite=data/shadow.spr\r\nNeverEnding=0\r\nFrames=0,1\r\n");
    testsupport::WriteFile(at("data/shadow.spr"), "[Main]\r\nImageFile=images/strip.png\r\nRects=0,0,16,16;16,0,16,16\r\n");
    // The board effects' animations, which loop.
    testsupport::WriteFile(at("data/hint.anim"), "[Main]\r\nSprite=data/shadow.spr\r\nNeverEnding=1\r\nFrames=0,1\r\n");
    testsupport::WriteFile(at("data/effectmode.anim"), "[Main]\r\nSprite=data/shadow.spr\r\nFrames=0\r\n");
    testsupport::WriteFile(at("data/remover.anim"), "[Main]\r\nSprite=data/shadow.spr\r\nNeverEnding=1\r\nFrames=0,1\r\n");
    testsupport::WriteFile(at("data/coll.anim"), "[Main]\r\nSprite=data/shadow.spr\r\nNeverEnding=1\r\nFrames=0\r\n");

    std::filesystem::create_directories(at("sounds/music"));
    const uint8_t samples[8] = {0, 0, 16, 0, 32, 0, 240, 255};
    Korvo::PcmFormat format;
    EXPECT_TRUE(Korvo::WritePlainWavFile(at("sounds/music/calm.wav"), format, samples, sizeof samples));
    testsupport::WriteFile(at("sounds/music/music.txt"), "[Playlists]\r\n1=calm\r\n");

    testsupport::WriteFile(at("stages/stages.txt"), "[Stages]\r\n01=stages/s1.txt\r\n");
    testsupport::WriteFile(at("stages/stagessimple.txt"), "[Stages]\r\n01=stages/s2.txt\r\n");
    testsupport::WriteFile(at("stages/s1.txt"), "[Main]\r\nName=Stage\r\nPers=Ann\r\nPersAppear=1\r\n"
                                                "[Level01]\r\nName=Level\r\nLayout=A.lay\r\nTime=5\r\nType=0\r\n");
    testsupport::WriteFile(at("stages/s2.txt"), "[Main]\r\nName=Stage\r\nBack=p\r\nJewels=gem,ring\r\nClothes=hat\r\n"
                                                "[Level01]\r\nName=Level\r\nLayout=A.lay\r\nClothesCount=5\r\n");
    // The layout both levels name: one pair on one layer.
    testsupport::WriteFile(at("Layouts/A.lay"), "[info]\r\nLAYOUTNAME=A\r\nITEMSCOUNT=2\r\nLAYERCOUNT=1\r\n"
                                                "ROWCOUNT=2\r\nCOLCOUNT=4\r\n0=0;0;0;1;0\r\n1=0;0;2;1;0\r\n");
    testsupport::WriteFile(at("data/Pers.txt"), "[Ann]\r\nX=1\r\nY=2\r\nMapX=3\r\nMapY=4\r\n");
    testsupport::WriteFile(at("data/backs.txt"), "[p]\r\nImage=p\r\nPoints=10,20;30,40\r\n");
    // The ring names an id instead of a picture file, so no picture is written for it.
    testsupport::WriteFile(at("data/jewels.txt"), "[gem]\r\nImage=g\r\n[ring]\r\nImage=IMAGE_RING_RED\r\n");
    testsupport::WriteFile(at("data/clothes.txt"), "[Main]\r\n0=body\r\n1=head\r\n"
                                                   "[girl]\r\nCategory=body\r\nImageRoom=girl\r\nDrawInfo=0,0,0,0,0,0\r\n"
                                                   "[hat]\r\nCategory=head\r\nImageRoom=IMAGE_CLOTHES_HAT\r\n"
                                                   "DrawInfo=1,2,0,0,0,0\r\nDeleteItems=girl\r\nCount=5\r\n");
}

} // namespace catalogfixture
