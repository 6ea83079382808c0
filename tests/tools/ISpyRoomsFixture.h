// The hidden-object rooms of a small program folder, as datalint wants them:
// "ispy1" and "ispy2" with three shaded items each and one set of two, their
// scenes, texts, UI files, animations, panel and sound. The texts are
// appended to "termins.txt" in a section of their own.
#pragma once

#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ispyfixture {

// A picture of w x h in a few shades, so it is no plain shape.
inline void WriteShaded(const std::string& path, int w, int h)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Korvo::ImageLib::Image image;
    image.mWidth = w;
    image.mHeight = h;
    image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(w * h)));
    for (int i = 0; i < w * h; ++i)
        image.mBits[i] = 0xFF000000u | static_cast<uint32_t>((i % w) * 8 % 256) << 16 | 0x4020u;
    ASSERT_TRUE(Korvo::ImageLib::WritePNGImage(path, image));
}

inline void WriteHiddenObjectRooms(const std::string& dir)
{
    using testsupport::WriteFile;
    WriteFile(dir + "/data/rooms.txt", "[ispy1]\r\nFolder=r1/\r\nSets=a,b\r\n[ispy2]\r\nFolder=r2/\r\nSets=a,c\r\n");
    {
        std::ofstream texts(dir + "/termins.txt", std::ios::app | std::ios::binary);
        texts << "[HiddenObjects]\r\na=A\r\nb=B\r\nc=C\r\n";
    }
    WriteFile(dir + "/ui/ISpy.txt", "[HintXY]\r\nType=Point\r\n[ListBoxXY]\r\nType=Point\r\n[ListColor]\r\nType=Point\r\n"
                                    "[PlashkaXY]\r\nType=Point\r\nX=0\r\nY=640\r\n[TimerXY]\r\nType=Point\r\n");
    WriteFile(dir + "/ui/RoomClear.txt", "[Main]\r\nID=100\r\n[Ok]\r\nType=Button\r\nID=1\r\n");
    const std::string sprite = "Sprite=S\r\n[S]\r\nImageFile=images/minigames/ispy1/ispypanel.png\r\nRects=0,0,8,8\r\n";
    WriteFile(dir + "/data/ispyhint.anim", "[Main]\r\nFrames=0\r\n" + sprite);
    WriteFile(dir + "/data/finditem.anim", "[Main]\r\nNeverEnding=0\r\nFrames=0\r\n" + sprite);
    WriteShaded(dir + "/images/minigames/ispy1/ispypanel.png", 64, 16);
    WriteFile(dir + "/sounds/ispyright.wav", "RIFF");
    for (const char* room : {"r1", "r2"}) {
        const std::string folder = dir + "/" + room + "/";
        WriteShaded(folder + "back.png", 1024, 768);
        WriteFile(folder + "Items.txt", "<Items><Item name=\"a.png\" x=\"10\" y=\"10\"/><Item name=\"b\" x=\"100\" "
                                        "y=\"10\"/><Item name=\"c\" x=\"200\" y=\"10\"/></Items>");
        for (const char* item : {"a", "b", "c"})
            WriteShaded(folder + item + ".png", 30, 20);
    }
}

} // namespace ispyfixture
