// The hidden-object game in the game's window, started by the developer's
// switch: one listed item is clicked where the player sees it (its place
// from the room's item list, its picture from the program folder), and its
// name is struck from the panel, as the program says and the panel shows.
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/RoomList.h"
#include "tests/game/app/GameOnScreen.h"
#include "graphics/MemoryImage.h"
#include "tests/game/minigames/ISpy/ISpyTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace ispywindowxtest {

namespace {

using namespace testsupport;
using gamewindow::CanRun;
using gamewindow::GameOnScreen;

// Where to click to find a listed item, and the colour the player sees there.
struct Target {
    std::string name;
    int x = 0, y = 0;
    uint32_t rgb = 0;
};

// Reads the room as the program does, with the set it drew, and picks the
// first listed item with a fully opaque pixel a click finds in the room's
// upper half, away from the names panel and the tip that opens above it.
bool FindTarget(const std::string& roomName, int set, const std::vector<std::string>& listed, Target& out)
{
    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
    app.mChangeDirTo = KORVO_PROGRAM_DIR;
    app.Init();
    bool found = false;
    if (gRoomList.LoadFromFile("data/rooms.txt")) {
        gRoomList.ActivateRooms({roomName}, false);
        if (Room* room = gRoomList.SelectRoom(roomName)) {
            room->chosenSet = set;
            room->ApplySet();
            gRoomList.PrepareActiveRooms();
            for (const std::string& name : listed) {
                for (const auto& item : room->items) {
                    if (found || item->name != name || item->GetImage() == nullptr)
                        continue;
                    Korvo::MemoryImage& picture = *item->GetImage();
                    auto pixel = [&](int x, int y) {
                        return picture.GetBits()[(y - item->hitRect.mY) * picture.GetWidth() + (x - item->hitRect.mX)];
                    };
                    auto opaqueAbove = [&](int x, int y) { return y < 384 && (pixel(x, y) >> 24) == 0xFF; };
                    if (ispytest::VisiblePoint(*room, *item, out.x, out.y, opaqueAbove)) {
                        out.name = name;
                        out.rgb = pixel(out.x, out.y) & 0xFFFFFFu;
                        found = true;
                    }
                }
            }
        }
    }
    gRoomList.Clear();
    return found;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

TEST(ISpyWindowX, AnItemClickedWhereItLiesIsStruckFromTheList)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameOnScreen game([](UserProfile&) {}, {"KORVO_MINIGAME=11"}, "ispy_pictures");
    ASSERT_TRUE(game.Ready("MiniGame 11 started")) << game.Output();

    std::smatch match;
    const std::string out = game.Output();
    ASSERT_TRUE(std::regex_search(out, match, std::regex("MiniGame 11 started room (\\w+) set (\\d+) names ([\\w,]+)")))
        << out;
    EXPECT_EQ(match[1].str(), "ispy1");
    std::vector<std::string> listed;
    std::stringstream names(match[3].str());
    for (std::string name; std::getline(names, name, ',');)
        listed.push_back(name);
    ASSERT_FALSE(listed.empty());
    Target target;
    ASSERT_TRUE(FindTarget(match[1].str(), std::stoi(match[2].str()), listed, target)) << out;

    // The room is on the screen once the item shows where it lies.
    const Shot before = game.GrabWhen([&](const Shot& shot) { return Near(shot.At(target.x, target.y), target.rgb, 24); });
    ASSERT_NE(before.width, 0) << "no grab of the window";
    ASSERT_TRUE(Near(before.At(target.x, target.y), target.rgb, 24))
        << target.name << " is not shown at " << target.x << "," << target.y;

    ASSERT_TRUE(game.Mouse(std::to_string(target.x) + " " + std::to_string(target.y) + " click 1"));
    ASSERT_TRUE(game.Program().WaitToSay("MiniGame 11 struck " + target.name + " cell ")) << game.Output();
    const std::string said = game.Output();
    const std::regex struck("MiniGame 11 struck " + target.name + " cell (\\d+),(\\d+) (\\d+)x(\\d+)");
    ASSERT_TRUE(std::regex_search(said, match, struck)) << said;
    const Box cell{std::stoi(match[1].str()), std::stoi(match[2].str()), std::stoi(match[3].str()),
                   std::stoi(match[4].str())};
    // Only that name is struck.
    EXPECT_EQ(game.Count(" struck "), 1u) << said;

    // The stroke shows across the name's cell.
    const Shot after = game.GrabWhen([&](const Shot& shot) { return ChangedPerMille(before, shot, cell) >= 10; });
    const int changed = ChangedPerMille(before, after, cell);
    if (changed < 10) {
        game.Keep("before", before);
        game.Keep("after", after);
    }
    EXPECT_GE(changed, 10) << "the cell of " << target.name << " at " << cell.x << "," << cell.y << " did not change";

    EXPECT_TRUE(game.Quit()) << game.Output();
}

} // namespace

} // namespace ispywindowxtest
