// Titles and a list as the player reads them, measured in the frames the
// real game presents (headless, over the program folder): the tally's title
// stands out from its red band and is centred in it; the clothes screen's
// title stands out from its paper; the Players pop-up's list is drawn in the
// game's palette (ink on ivory in a gold edge, the chosen player ivory on
// dark jade) and so is its scroll bar, with every line legible.
#include "tests/e2e/CampaignPlayer.h"

#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "game/base/TextTable.h"
#include "graphics/Font.h"
#include "graphics/ImageLib.h"
#include "game/ui/Palette.h"
#include "game/ui/dialogs/NewUserDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace legibilityonscreentest {

namespace {

using Frame = platform::HeadlessFrame;

// Where the pointer waits: over nothing that lights up under it.
constexpr int kAwayX = 1000, kAwayY = 20;
constexpr int kPlayersDialogId = 102; // "UI/ChangeUser.txt"

struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb At(const Frame& frame, int x, int y)
{
    const uint32_t p = frame.At(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
Rgb OfWord(uint32_t rgb) { return {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)}; }
int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 (none) to 21 (black on white). Text needs 4.5.
double Luminance(Rgb c)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double Contrast(Rgb a, Rgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The letters of a text written in the box: the pixels that differ from
// their row's own background, read at the row's left end (x = box + 2),
// which the text leaves empty. Their extent, and the contrast of the
// letters' cores (the pixel that stands out most) with the ground.
struct Ink {
    int pixels = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    double contrast = 1.0;
};
// A stray speck beside the text (a petal drifting over a title) is not the
// text: the text is the run of columns with the most ink, broken only by
// gaps narrower than kWordGap.
Ink InkIn(const Frame& frame, const Korvo::Rect& box)
{
    constexpr int kWordGap = 16;
    const int from = box.mX + 2, to = box.mX + box.mWidth - 2;
    auto inked = [&](int x, int y) { return Distance(At(frame, x, y), At(frame, box.mX + 2, y)) >= 60; };
    std::vector<int> columns(static_cast<size_t>(std::max(0, to - from)), 0);
    for (int x = from; x < to; ++x)
        for (int y = box.mY; y < box.mY + box.mHeight; ++y)
            columns[static_cast<size_t>(x - from)] += inked(x, y);
    // The runs of inked columns, and the one holding the most ink.
    int bestFrom = 0, bestTo = -1, bestInk = 0;
    for (int x = 0; x < static_cast<int>(columns.size());) {
        if (columns[static_cast<size_t>(x)] == 0) {
            ++x;
            continue;
        }
        int end = x, gap = 0, sum = 0;
        for (int k = x; k < static_cast<int>(columns.size()) && gap < kWordGap; ++k) {
            if (columns[static_cast<size_t>(k)] > 0) {
                sum += columns[static_cast<size_t>(k)];
                end = k;
                gap = 0;
            } else {
                ++gap;
            }
        }
        if (sum > bestInk) {
            bestInk = sum;
            bestFrom = x;
            bestTo = end;
        }
        x = end + 1;
    }
    Ink ink;
    for (int y = box.mY; y < box.mY + box.mHeight; ++y) {
        const Rgb ground = At(frame, box.mX + 2, y);
        for (int x = from + bestFrom; x <= from + bestTo; ++x) {
            if (!inked(x, y))
                continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.contrast = std::max(ink.contrast, Contrast(At(frame, x, y), ground));
        }
    }
    return ink;
}

// With LEGIBILITY_SHOTS naming a folder, the frame measured is kept there as
// a picture, for a person to look at.
void Keep(const Frame& frame, const std::string& name)
{
    const char* folder = std::getenv("LEGIBILITY_SHOTS");
    if (folder == nullptr || *folder == '\0')
        return;
    std::filesystem::create_directories(folder);
    Korvo::ImageLib::Image image;
    image.mWidth = frame.width;
    image.mHeight = frame.height;
    image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * frame.pixels.size()));
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        image.mBits[i] = frame.pixels[i] | 0xFF000000u;
    EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(std::string(folder) + "/" + name + ".png", image));
}

// The next frame with the pointer away and the screen settled.
Frame Settled(campaign::Campaign& c)
{
    c.MoveTo(kAwayX, kAwayY);
    c.RunFor(1500);
    c.NextFrame();
    return c.mEnv.mHost.LastFrame();
}

class LegibleOnScreen : public ::testing::Test {
protected:
    // A first start, a new adventure, the first level in play.
    void ToBoard()
    {
        ASSERT_NO_FATAL_FAILURE(c.Start());
        c.mApp->mDrawEvery = 1;
        ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
        ASSERT_NO_FATAL_FAILURE(player.PlayTheFirstLevel());
    }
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
    NewUserDialog* OpenPlayers()
    {
        EXPECT_NO_FATAL_FAILURE(c.Start());
        c.mApp->mDrawEvery = 1;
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

    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

TEST_F(LegibleOnScreen, TheTallysTitleStandsOutInItsBandAndIsCentred)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    // The developer's keys complete the level.
    c.PressKey(SDLK_BACKQUOTE);
    c.PressKey(SDLK_DELETE);
    FlyWidget_t* tally = nullptr;
    ASSERT_TRUE(c.RunUntil([&] { return (tally = c.ShownPopup(BoardConstants::kLevelCompleteDialog)) != nullptr; },
                           60000));
    const Frame frame = Settled(c);
    Keep(frame, "tally");
    // The red band of the tally's picture: 24,24 to 616,80 of the panel.
    const Korvo::Rect band(tally->mX + 24, tally->mY + 26, 592, 52);
    const Ink ink = InkIn(frame, band);
    ASSERT_GT(ink.pixels, 40) << "no title in the band";
    std::printf("Legibility: the tally's title %.2f:1 against its band\n", ink.contrast);
    EXPECT_GE(ink.contrast, 4.5) << "the title's letters against the band";
    const int middle = band.mX + band.mWidth / 2;
    EXPECT_LE(std::abs((ink.left + ink.right) / 2 - middle), 3)
        << "the title spans " << ink.left << " to " << ink.right << ", the band's middle is " << middle;
    const int rowMiddle = band.mY + band.mHeight / 2;
    EXPECT_LE(std::abs((ink.top + ink.bottom) / 2 - rowMiddle), 8)
        << "the title spans rows " << ink.top << " to " << ink.bottom;
}

TEST_F(LegibleOnScreen, TheClothesScreensTitleStandsOut)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    // The board's developer's keys open the clothes screen.
    c.PressKey(SDLK_BACKQUOTE);
    c.PressKey(SDLK_s);
    ASSERT_TRUE(player.WaitForScreen("clothes"));
    const Frame frame = Settled(c);
    Keep(frame, "clothes");
    const std::u16string title = GetText("ClothesTitle");
    Korvo::Widget* caption = campaign::FindWidget(c.mApp->Screen<ScreenRole::Clothes>(), [&](Korvo::Widget* w) {
        auto* label = dynamic_cast<Korvo::ButtonWidget*>(w);
        return label != nullptr && label->mLabel == title;
    });
    ASSERT_NE(caption, nullptr);
    const Korvo::Point at = caption->GetAbsPos();
    const Ink ink = InkIn(frame, Korvo::Rect(at.mX, at.mY, caption->mWidth, caption->mHeight));
    ASSERT_GT(ink.pixels, 40) << "no title";
    std::printf("Legibility: the clothes screen's title %.2f:1 against its paper\n", ink.contrast);
    EXPECT_GE(ink.contrast, 4.5) << "the title's letters against the paper";
}

TEST_F(LegibleOnScreen, ThePlayersListIsDrawnInThePalette)
{
    MakePlayers({u"Ann", u"Bo"});
    NewUserDialog* players = OpenPlayers();
    ASSERT_NE(players, nullptr);
    const Frame frame = Settled(c);
    Keep(frame, "players");
    Korvo::ListWidget& list = *players->mUserList;
    const Korvo::Point at = list.GetAbsPos();

    // Its edge is gold, all round.
    int edge = 0, gold = 0;
    for (int x = at.mX; x < at.mX + list.mWidth; ++x)
        for (int y : {at.mY, at.mY + list.mHeight - 1}) {
            ++edge;
            gold += Distance(At(frame, x, y), OfWord(palette::kGold)) <= 6;
        }
    EXPECT_EQ(gold, edge) << "the list's edge";

    // Ann, the current player, is chosen: her line is a dark jade bar with
    // ivory letters; the others are ink on ivory.
    constexpr int kMargin = 4; // the list's, above its first line
    const int lineHeight = list.mItemHeight != -1 ? list.mItemHeight : list.mFont->GetHeight();
    const int barTop = at.mY + kMargin + lineHeight; // line 1, below "< A new player >"
    int bar = 0;
    for (int x = at.mX + 1; x < at.mX + list.mWidth - 1; ++x)
        bar += Distance(At(frame, x, barTop + 1), OfWord(palette::kJadeDark)) <= 6;
    EXPECT_GT(bar, (list.mWidth - 2) * 2 / 3) << "the chosen line's bar is dark jade";
    struct Line {
        const char* what;
        int top;
    };
    for (const Line& line : {Line{"the new player's line", at.mY + kMargin}, Line{"Ann's chosen line", barTop},
                             Line{"Bo's line", barTop + lineHeight}}) {
        const Ink ink = InkIn(frame, Korvo::Rect(at.mX + 1, line.top, list.mWidth - 2, lineHeight));
        EXPECT_GT(ink.pixels, 10) << line.what << " shows no letters";
        EXPECT_GE(ink.contrast, 4.5) << line.what;
    }
    // Below the lines, the list's own ivory.
    EXPECT_LE(Distance(At(frame, at.mX + list.mWidth / 2, at.mY + list.mHeight - 10), OfWord(palette::kIvory)), 6);

    // Under the pointer, Bo's line and Ann's chosen one still read.
    for (const Line& line : {Line{"Bo's line under the pointer", barTop + lineHeight},
                             Line{"Ann's chosen line under the pointer", barTop}}) {
        c.MoveTo(at.mX + list.mWidth / 2, line.top + lineHeight / 2);
        c.RunFor(300);
        c.NextFrame();
        const Frame pointed = c.mEnv.mHost.LastFrame();
        const Ink ink = InkIn(pointed, Korvo::Rect(at.mX + 1, line.top, list.mWidth - 2, lineHeight));
        EXPECT_GT(ink.pixels, 10) << line.what << " shows no letters";
        EXPECT_GE(ink.contrast, 4.5) << line.what;
    }
}

TEST_F(LegibleOnScreen, ThePlayersScrollBarIsDrawnInThePalette)
{
    std::vector<std::u16string> names;
    for (char16_t c = u'A'; c <= u'T'; ++c)
        names.push_back(std::u16string(u"Player ") + c);
    MakePlayers(names);
    NewUserDialog* players = OpenPlayers();
    ASSERT_NE(players, nullptr);
    const Frame frame = Settled(c);
    Keep(frame, "players-many");
    Korvo::ScrollbarWidget& bar = *players->mScrollbar;
    ASSERT_TRUE(bar.mVisible) << "21 lines overflow the list";
    const Korvo::Point at = bar.GetAbsPos();
    const std::vector<uint32_t> colours = {palette::kJade, palette::kJadeDark, palette::kJadeLight,
                                           palette::kIvory, palette::kIvoryShade, palette::kGold};
    int off = 0, jade = 0;
    Rgb first{};
    for (int y = at.mY; y < at.mY + bar.mHeight; ++y)
        for (int x = at.mX; x < at.mX + bar.mWidth; ++x) {
            const Rgb shown = At(frame, x, y);
            const bool inPalette = std::any_of(colours.begin(), colours.end(),
                                               [&](uint32_t rgb) { return Distance(shown, OfWord(rgb)) <= 6; });
            if (!inPalette && off++ == 0)
                first = shown;
            jade += Distance(shown, OfWord(palette::kJade)) <= 6;
        }
    EXPECT_EQ(off, 0) << "pixels of the scroll bar outside the palette, the first " << first.r << "," << first.g
                      << "," << first.b;
    EXPECT_GT(jade, bar.mWidth * 20) << "the arrows and the thumb are jade";
}

} // namespace

} // namespace legibilityonscreentest
