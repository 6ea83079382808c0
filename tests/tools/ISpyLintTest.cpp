// The hidden-object rooms' data check: a clean pair of rooms, and each fault
// the check knows told where it lies.
#include "tools/datalint/ISpyLint.h"

#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ISpyRoomsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Checks datalint::CheckHiddenObjectRooms on rooms written by the ispyfixture helper. One test
// wants no findings from the untouched rooms. The other runs a table of spoils, each on a new
// folder, and asks Says whether the expected finding is among those reported. Says needs the file
// name to match exactly but takes any part of the message, so further findings beside the expected
// one do not fail a case.
bool Says(const datalint::Report& report, const std::string& file, const std::string& text)
{
    for (const datalint::Finding& f : report.Findings())
        if (f.file == file && f.message.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(ISpyLint, TwoGoodRoomsAreClean)
{
    TempDir dir;
    ispyfixture::WriteHiddenObjectRooms(dir.Path());
    datalint::Report report;
    datalint::CheckHiddenObjectRooms(dir.Path(), report);
    // Every finding becomes its own failure, so one run shows all that is wrong with the fixture
    // and where.
    for (const datalint::Finding& f : report.Findings())
        ADD_FAILURE() << f.file << ":" << f.line << ": " << f.message;
}

TEST(ISpyLint, EachFaultIsTold)
{
    // The file must be written just as the check reports it: the sound case expects
    // "sounds/ispyright" without an extension.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        const char* file;
        const char* message;
    };
    // A spoil that rewrites rooms.txt keeps both rooms unless a missing room is its point;
    // otherwise that fault would be reported as well.
    const Case cases[] = {
        {"a room the game plays is missing",
         [](const std::string& d) { WriteFile(d + "/data/rooms.txt", "[ispy1]\r\nFolder=r1/\r\nSets=a\r\n"); },
         "data/rooms.txt", "no room [ispy2]"},
        {"a set too long for the panel",
         [](const std::string& d) {
             // The list a,b,c four times over plus one more a makes 13 items. Names repeat because
             // the fixture has just three items.
             WriteFile(d + "/data/rooms.txt",
                       "[ispy1]\r\nFolder=r1/\r\nSets=a,b,c,a,b,c,a,b,c,a,b,c,a\r\n[ispy2]\r\nFolder=r2/\r\nSets=a\r\n");
         },
         "data/rooms.txt", "set of 13 items"},
        {"a set naming no item",
         [](const std::string& d) { WriteFile(d + "/data/rooms.txt", "[ispy1]\r\nFolder=r1/\r\nSets=a,zz\r\n[ispy2]\r\nFolder=r2/\r\nSets=a\r\n"); },
         "data/rooms.txt", "'zz', which is no item"},
        {"a room without sets",
         [](const std::string& d) { WriteFile(d + "/data/rooms.txt", "[ispy1]\r\nFolder=r1/\r\n[ispy2]\r\nFolder=r2/\r\nSets=a\r\n"); },
         "data/rooms.txt", "has no Sets"},
        {"a broken item list",
         [](const std::string& d) { WriteFile(d + "/r1/Items.txt", "<Items><Item name=\"a"); }, "r1/Items.txt",
         "not well-formed"},
        {"a missing item picture",
         [](const std::string& d) { std::filesystem::remove(d + "/r2/c.png"); }, "r2/Items.txt", "'c' picture"},
        {"an item under the panel",
         [](const std::string& d) {
             // The fixture's pictures are 20 high and its panel starts at y 640, so an item at y
             // 630 would reach down to 650.
             WriteFile(d + "/r1/Items.txt", "<Items><Item name=\"a\" x=\"10\" y=\"630\"/><Item name=\"b\"/></Items>");
         },
         "r1/Items.txt", "not all on the room"},
        {"an item hidden by the next one",
         [](const std::string& d) {
             // Both pictures are 30 x 20. Shifted by 2 each way, b covers 28 x 18 = 504 of the 600
             // pixels of a, leaving 96 in view.
             WriteFile(d + "/r1/Items.txt", "<Items><Item name=\"a\" x=\"10\" y=\"10\"/><Item name=\"b\" x=\"12\" y=\"12\"/></Items>");
         },
         "r1/Items.txt", "the items over it hide it"},
        {"an item of one colour",
         [](const std::string& d) {
             Korvo::ImageLib::Image image;
             image.mWidth = 20;
             image.mHeight = 20;
             // Room for 20 x 20 = 400 pixels of four bytes each, matching the width and height set
             // above.
             image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * 400));
             for (int i = 0; i < 400; ++i)
                 image.mBits[i] = 0xFF102030u;
             ASSERT_TRUE(Korvo::ImageLib::WritePNGImage(d + "/r2/a.png", image));
         },
         "r2/Items.txt", "plain shape"},
        {"an item without its name",
         [](const std::string& d) { WriteFile(d + "/termins.txt", "[HiddenObjects]\r\na=A\r\nb=B\r\n"); }, "r1/Items.txt",
         "'c' has no name"},
        {"a pop that never ends",
         [](const std::string& d) { WriteFile(d + "/data/finditem.anim", "[Main]\r\nNeverEnding=1\r\nFrames=0\r\n"); },
         "data/finditem.anim", "never ends"},
        {"no sound for a find",
         [](const std::string& d) { std::filesystem::remove(d + "/sounds/ispyright.wav"); }, "sounds/ispyright",
         "not there"},
    };
    for (const Case& c : cases) {
        // Puts the case name on every failure inside the loop body, including one raised within a
        // spoil.
        SCOPED_TRACE(c.name);
        TempDir dir;
        ispyfixture::WriteHiddenObjectRooms(dir.Path());
        // The spoil must come after the complete rooms are written, since it removes or overwrites
        // their files.
        c.spoil(dir.Path());
        datalint::Report report;
        datalint::CheckHiddenObjectRooms(dir.Path(), report);
        // Not fatal, so the remaining cases still run after a miss.
        EXPECT_TRUE(Says(report, c.file, c.message));
        // On a miss, lists what was reported instead, which tells a changed wording from a fault
        // that went unseen.
        if (!Says(report, c.file, c.message))
            for (const datalint::Finding& f : report.Findings())
                ADD_FAILURE() << f.file << ":" << f.line << ": " << f.message;
    }
}

} // namespace
