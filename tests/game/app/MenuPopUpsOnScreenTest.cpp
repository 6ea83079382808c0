// The main menu's pop-ups as the player sees them: the real game over the
// program folder, headless, its frames read back. The Players pop-up writes
// its heading in its picture's band and shows a scroll bar only when the
// players overflow the list; the help is its panel, and a click beside it
// turns no page; the menu shows no sponsor's link without an address.
#include "tests/e2e/CampaignDriver.h"

#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "game/base/ResourceIds.h"
#include "game/ui/Palette.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/NewUserDialog.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace menupopupsonscreentest {

namespace {

using Frame = platform::HeadlessFrame;

// Where the pointer waits: over nothing that lights up under it.
constexpr int kAwayX = 1000, kAwayY = 20;
constexpr int kPlayersDialogId = 102; // "UI/ChangeUser.txt"

struct Rgb {
    int r, g, b;
};
Rgb At(const Frame& frame, int x, int y)
{
    const uint32_t p = frame.At(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// The pixels of the box that satisfy the test.
int Count(const Frame& frame, const Korvo::Rect& box, const std::function<bool(Rgb)>& test)
{
    int n = 0;
    for (int y = box.mY; y < box.mY + box.mHeight; ++y)
        for (int x = box.mX; x < box.mX + box.mWidth; ++x)
            n += test(At(frame, x, y));
    return n;
}

// The scroll bar is drawn in the palette's jades and its track's ivory shade;
// the pop-ups' paper is a paler cream.
bool Near(Rgb c, uint32_t rgb)
{
    return std::abs(c.r - int((rgb >> 16) & 0xFF)) + std::abs(c.g - int((rgb >> 8) & 0xFF)) +
               std::abs(c.b - int(rgb & 0xFF)) <=
           6;
}
bool BarColour(Rgb c)
{
    return Near(c, palette::kJade) || Near(c, palette::kJadeDark) || Near(c, palette::kJadeLight) ||
           Near(c, palette::kIvoryShade);
}
// The lacquer red of a pop-up's band.
bool BandRed(Rgb c) { return c.r > c.g + 50 && c.r > c.b + 40; }

class MenuOnScreen : public ::testing::Test {
protected:
    // Players written before the game starts; the first is the current one.
    void MakePlayers(const std::vector<std::u16string>& names)
    {
        std::filesystem::create_directories(c.SavesFolder());
        ProfileManager profiles;
        profiles.Load(c.SavesFolder() + "users.dat");
        for (const std::u16string& name : names) {
            profiles.AddUser(std::make_unique<UserProfile>(name));
            profiles.SaveCurrentUser();
        }
        profiles.SetCurrentUser(0);
        profiles.SaveCurrentUser();
        savefiles::Finish();
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(c.Start());
        c.mApp->mDrawEvery = 1;
    }
    // The next frame with the pointer away and the screen settled.
    Frame Settled()
    {
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(800);
        c.NextFrame();
        return c.mEnv.mHost.LastFrame();
    }
    NewUserDialog* OpenPlayers()
    {
        c.ClickButton([&] { return static_cast<Korvo::WidgetContainer*>(c.mApp->Screen<ScreenRole::MainMenu>()); },
                      MainScreen::kChangePlayer, "Players");
        NewUserDialog* players = nullptr;
        EXPECT_TRUE(c.RunUntil(
            [&] {
                players = dynamic_cast<NewUserDialog*>(c.Dialog(kPlayersDialogId));
                return players != nullptr && players->mState == FlyWidget_t::kShown;
            },
            10000));
        return players;
    }
    // The scroll bar's place beside the list, on the screen.
    static Korvo::Rect BarBox(NewUserDialog& players)
    {
        const Korvo::Point at = players.mScrollbar->GetAbsPos();
        return Korvo::Rect(at.mX + 2, at.mY + 2, players.mScrollbar->mWidth - 4, players.mScrollbar->mHeight - 4);
    }

    campaign::Campaign c{"Ann"};
};

TEST_F(MenuOnScreen, WithAFewPlayersThePlayersPopUpShowsNoScrollBarAndItsHeadingInTheBand)
{
    MakePlayers({u"Ann", u"Bo"});
    ASSERT_NO_FATAL_FAILURE(Start());
    NewUserDialog* players = OpenPlayers();
    ASSERT_NE(players, nullptr);
    const Frame frame = Settled();

    const Korvo::Rect bar = BarBox(*players);
    EXPECT_EQ(Count(frame, bar, BarColour), 0) << "a scroll bar beside three lines";

    // The heading: outside its text (the ends of its line) only the band's
    // red shows, and its letters stand out light on it.
    Korvo::Widget* heading = players->GetUIDescription().GetWidget("Heading");
    ASSERT_NE(heading, nullptr);
    const Korvo::Point at = heading->GetAbsPos();
    for (int x : {at.mX + 2, at.mX + heading->mWidth - 3}) {
        const Korvo::Rect edge(x, at.mY, 1, heading->mHeight);
        EXPECT_EQ(Count(frame, edge, BandRed), heading->mHeight) << "the heading's line at x " << x << " leaves the band";
    }
    const Korvo::Rect line(at.mX, at.mY, heading->mWidth, heading->mHeight);
    EXPECT_GT(Count(frame, line, [](Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170; }), 40)
        << "the heading's letters are light on the band";
}

TEST_F(MenuOnScreen, WithManyPlayersThePlayersPopUpShowsItsScrollBar)
{
    std::vector<std::u16string> names;
    for (char16_t c = u'A'; c <= u'T'; ++c)
        names.push_back(std::u16string(u"Player ") + c);
    MakePlayers(names);
    ASSERT_NO_FATAL_FAILURE(Start());
    NewUserDialog* players = OpenPlayers();
    ASSERT_NE(players, nullptr);
    const Frame frame = Settled();
    const Korvo::Rect bar = BarBox(*players);
    EXPECT_GT(Count(frame, bar, BarColour), bar.mWidth * bar.mHeight / 2) << "21 lines overflow the list: its bar shows";
}

TEST_F(MenuOnScreen, AClickBesideTheHelpPanelTurnsNoPage)
{
    MakePlayers({u"Ann"});
    ASSERT_NO_FATAL_FAILURE(Start());
    c.PressKey(SDLK_F1);
    HelpWidget_t* help = nullptr;
    ASSERT_TRUE(c.RunUntil([&] { return (help = dynamic_cast<HelpWidget_t*>(c.Dialog(HelpWidget_t::kDialogId))); },
                           5000));
    const Korvo::Rect panel(help->mX, help->mY, help->mWidth, help->mHeight);
    Korvo::MemoryImage* back = GetImageById(IMAGE_HELP_BACK);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(panel, Korvo::Rect((1024 - back->GetWidth()) / 2, (768 - back->GetHeight()) / 2, back->GetWidth(),
                                 back->GetHeight()));
    const Frame first = Settled();

    for (const auto& [x, y] : {std::pair{60, 400}, std::pair{512, 80}, std::pair{960, 700}}) {
        c.ClickAt(x, y);
        EXPECT_EQ(help->Pages().mCurrentPage, 0) << "a click at " << x << "," << y;
    }
    const Frame beside = Settled();
    // Inside its gold edge (the menu's clouds and wings move behind the
    // panel's rounded corners).
    const Korvo::Rect page(panel.mX + 24, panel.mY + 24, panel.mWidth - 48, panel.mHeight - 48);
    int changed = 0, minX = 9999, minY = 9999, maxX = 0, maxY = 0;
    for (int y = page.mY; y < page.mY + page.mHeight; ++y)
        for (int x = page.mX; x < page.mX + page.mWidth; ++x)
            if ((first.At(x, y) & 0xFFFFFF) != (beside.At(x, y) & 0xFFFFFF)) {
                ++changed;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(changed, 0) << "the page on the screen turned: " << minX << "," << minY << " to " << maxX << "," << maxY;

    c.ClickAt(panel.mX + 200, panel.mY + 300);
    EXPECT_EQ(help->Pages().mCurrentPage, 1) << "a click on the panel turns the page";
}

TEST_F(MenuOnScreen, WithoutAnAddressTheMenuShowsNoSponsorsLink)
{
    MakePlayers({u"Ann"});
    ASSERT_NO_FATAL_FAILURE(Start());
    Korvo::Widget* link = c.mApp->Screen<ScreenRole::MainMenu>()->GetUIDescription().GetWidget("Sponsor");
    ASSERT_NE(link, nullptr);
    const Frame frame = Settled();
    // Where the link would stand, the menu's bottom band shows as it is drawn.
    Korvo::MemoryImage* band = GetImageById(IMAGE_MAIN_BOTTOM);
    ASSERT_NE(band, nullptr);
    const uint32_t* bits = band->GetBits();
    ASSERT_NE(bits, nullptr);
    constexpr int kBandTop = 648; // "ui/main.txt"
    int differing = 0;
    for (int y = link->mY; y < link->mY + link->mHeight; ++y)
        for (int x = link->mX; x < link->mX + link->mWidth; ++x) {
            const uint32_t want = bits[size_t(y - kBandTop) * size_t(band->GetWidth()) + size_t(x)];
            const Rgb shown = At(frame, x, y);
            const Rgb drawn{int((want >> 16) & 0xFF), int((want >> 8) & 0xFF), int(want & 0xFF)};
            differing += std::abs(shown.r - drawn.r) > 3 || std::abs(shown.g - drawn.g) > 3 ||
                         std::abs(shown.b - drawn.b) > 3;
        }
    EXPECT_EQ(differing, 0) << "something is drawn where the sponsor's link stands";
    EXPECT_NE(c.WidgetAt(link->mX + link->mWidth / 2, link->mY + link->mHeight / 2), link)
        << "the link takes clicks";
}

} // namespace

} // namespace menupopupsonscreentest
