// Tips: the key table, the window's placement beside its target in each
// quarter of the screen, who sees a tip (seen, forced, ids that are no
// tips), and the application closing a tip once it is old enough.
#include "game/ui/dialogs/TipWidget.h"

#include "game/profile/ProfileManager.h"
#include "graphics/MemoryImage.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace KorvoTest;

// A running application on a 1024 x 768 screen, a current player, and the
// tip's UI file with its OK button.
struct TipFixture : ::testing::Test, uitest::RunningApp {
    TipFixture()
    {
        app.mWidth = 1024;
        app.mHeight = 768;
        Write("ui/tip.txt", "[Main]\nID=1024\n[Ok]\nType=Button\nID=1\nPosition=0,0,80,30\n"
                            "[TextColor]\nType=Point\nX=0x203040\n");
        ProfileManager::DestroyInstance();
        ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Ann"));
    }
    ~TipFixture() override
    {
        app.KillDialog(TipWidget::kDialogId);
        ProfileManager::DestroyInstance();
    }
    ProgressRecord& Progress() { return *ProfileManager::Instance().GetProgress(); }

    testsupport::FakeGameServices services;
};

using Tip = TipFixture;

TEST(TipKeys, EveryIdHasItsKeyAndTheBoardsOwnHaveNone)
{
    EXPECT_STREQ(GetTipKey(0), "TipGreatTree1");
    EXPECT_STREQ(GetTipKey(4), "TipPuzzl15eWrongSwap");
    EXPECT_STREQ(GetTipKey(14), "TipGameTypeTumb");
    for (int id : {15, 16, 17, 18, 22, -1, 100})
        EXPECT_STREQ(GetTipKey(id), "") << id;
    EXPECT_STREQ(GetTipKey(19), "TipPerls");
    EXPECT_STREQ(GetTipKey(21), "TipHint");
}

TEST_F(Tip, AnAutoSizedWindowIs350WideWithItsButtonCentredAtTheBottom)
{
    TipWidget tip(u"Click two free tiles that match.");
    EXPECT_EQ(tip.mWidth, 350);
    ASSERT_NE(tip.mOkButton, nullptr);
    EXPECT_EQ(tip.mContentInsets.mTop, 40);
    EXPECT_EQ(tip.mHeight, tip.GetPreferredHeight(350) + 30 + 40);
    EXPECT_EQ(tip.mOkButton->mX, (350 - 80) / 2);
    EXPECT_EQ(tip.mOkButton->mY, tip.mHeight - 30 - 40);
    EXPECT_EQ(tip.GetColor(Dialog::COLOR_LINES).ToInt(), Color(0x20, 0x30, 0x40, 0xFF).ToInt());
    // A move keeps the size.
    tip.Move(10, 20);
    EXPECT_EQ(std::make_pair(tip.mX, tip.mWidth), std::make_pair(10, 350));

    TipWidget bubble(u"Hello", 200, 120);
    EXPECT_FALSE(bubble.mAutoSize);
    EXPECT_EQ(bubble.mContentInsets.mLeft, 0);
    EXPECT_EQ(std::make_pair(bubble.mWidth, bubble.mHeight), std::make_pair(200, 120));
}

TEST_F(Tip, PlaceNearPutsTheWindowOnTheSideWithRoomAndMirrorsTheArrow)
{
    MemoryImage arrow;
    arrow.Create(40, 48);
    struct Case {
        int x, y;
        int left, top;         // the window's top-left
        int arrowX, arrowY;    // relative to the window
        bool mirrorX, mirrorY; // the arrow's mirroring
    };
    // w = 350; h is the window's height, filled in below.
    TipWidget probe(u"A tip");
    const int h = probe.mHeight;
    const Case cases[] = {
        {900, 700, 900 + 80 - 350, 700 - 48 - h, 350 - 80 - 40, h - 25, true, false},  // right, lower
        {900, 100, 900 + 80 - 350, 100 + 48, 350 - 80 - 40, -23, true, true},         // right, upper
        {100, 700, 100 - 80, 700 - 48 - h, 80, h - 25, false, false},                  // left, lower
        {100, 100, 100 - 80, 100 + 48, 80, -23, false, true},                          // left, upper
        {512, 384, 512 - 80, 384 + 48, 80, -23, false, true}, // the centre counts as left and upper
        {513, 385, 513 + 80 - 350, 385 - 48 - h, 350 - 80 - 40, h - 25, true, false},
    };
    for (const Case& c : cases) {
        TipWidget tip(u"A tip");
        tip.mArrowImage = &arrow;
        tip.mPlaySound = false;
        tip.PlaceNear(c.x, c.y);
        const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(std::make_pair(tip.mX, tip.mY), std::make_pair(c.left, c.top)) << at;
        EXPECT_EQ(std::make_pair(tip.mArrowPos.mX, tip.mArrowPos.mY), std::make_pair(c.arrowX, c.arrowY)) << at;
        EXPECT_EQ(tip.mArrowMirroredX, c.mirrorX) << at;
        EXPECT_EQ(tip.mArrowMirroredY, c.mirrorY) << at;
        // The arrow's centre is where the transform puts the picture's centre.
        Transform2D transform = tip.mArrowTransform;
        const Matrix3& m = transform.GetMatrix();
        EXPECT_FLOAT_EQ(m.m[0][2], float(c.arrowX) + 20.0f) << at;
        EXPECT_FLOAT_EQ(m.m[1][2], float(c.arrowY) + 24.0f) << at;
        EXPECT_FLOAT_EQ(m.m[0][0], c.mirrorX ? -1.0f : 1.0f) << at;
        EXPECT_FLOAT_EQ(m.m[1][1], c.mirrorY ? -1.0f : 1.0f) << at;
    }
    // Without the arrow the window's corner goes to the point.
    TipWidget plain(u"A tip");
    plain.mWithArrow = false;
    plain.PlaceNear(900, 700);
    EXPECT_EQ(std::make_pair(plain.mX, plain.mY), std::make_pair(900, 700));
}

// A target the window cannot stand beside is reached by a longer arrow: its
// picture drawn taller, the window as much further from the point, the
// arrow where the caller puts it along the window's side.
TEST_F(Tip, ALongerArrowStandsTheWindowFurtherFromThePointAndStretchesItsPicture)
{
    MemoryImage arrow;
    arrow.Create(40, 48);
    TipWidget probe(u"A tip");
    const int h = probe.mHeight;
    struct Case {
        int x, y;
        int left, top;
        int arrowY;
        float scaleY;
    };
    const Case cases[] = {
        {54, 700, 54 - 48, 700 - 120 - h, h - 25, 2.5f}, // left, lower: the window above the point
        {54, 100, 54 - 48, 100 + 120, -23, -2.5f},      // left, upper: below it, the arrow turned up
    };
    for (const Case& c : cases) {
        TipWidget tip(u"A tip");
        tip.mArrowImage = &arrow;
        tip.mPlaySound = false;
        tip.mArrowOffset = 48;
        tip.mArrowLength = 120;
        tip.PlaceNear(c.x, c.y);
        const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(std::make_pair(tip.mX, tip.mY), std::make_pair(c.left, c.top)) << at;
        EXPECT_EQ(std::make_pair(tip.mArrowPos.mX, tip.mArrowPos.mY), std::make_pair(48, c.arrowY)) << at;
        Transform2D transform = tip.mArrowTransform;
        const Matrix3& m = transform.GetMatrix();
        EXPECT_FLOAT_EQ(m.m[1][1], c.scaleY) << at << ": the picture is not drawn 120 long";
        EXPECT_FLOAT_EQ(m.m[0][0], 1.0f) << at;
        EXPECT_FLOAT_EQ(m.m[1][2], float(c.arrowY) + 60.0f) << at << ": the arrow's middle";
    }
    // The show-tip operation hands the arrow's place and length on.
    uitest::RecordingListener host;
    TipWidget* shown = ShowTip(&host, 12, 54, 700, true, true, TipArrow{48, 120});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->mArrowOffset, 48);
    EXPECT_EQ(shown->mArrowLength, 120);
}

// Near a side of the screen the window slides in and its arrow moves along
// its edge, still ending where it pointed: a tip is always wholly on the
// screen.
TEST_F(Tip, ATargetNearASideKeepsTheWindowOnTheScreenAndTheArrowOnTheTarget)
{
    MemoryImage arrow;
    arrow.Create(40, 48);
    const Rect screen(0, 0, 1024, 768);
    for (const Point at : {Point(30, 300), Point(60, 700), Point(5, 100), Point(1010, 300), Point(990, 700),
                           Point(1020, 60), Point(512, 700)}) {
        TipWidget tip(u"A tip");
        tip.mArrowImage = &arrow;
        tip.mPlaySound = false;
        tip.PlaceNear(at.mX, at.mY);
        const std::string where = std::to_string(at.mX) + "," + std::to_string(at.mY);
        EXPECT_EQ(tip.WindowBox().Intersection(screen), tip.WindowBox()) << where << ": the window leaves the screen";
        const Rect box = tip.ArrowBox();
        EXPECT_EQ(box.Intersection(tip.WindowBox()).mWidth, box.mWidth) << where << ": the arrow leaves its window's side";
        // The arrow ends at the point: its picture's outer edge there.
        EXPECT_EQ(tip.mArrowMirroredX ? box.mX + box.mWidth : box.mX, at.mX) << where;
        Transform2D transform = tip.mArrowTransform;
        EXPECT_FLOAT_EQ(transform.GetMatrix().m[0][2], float(tip.mArrowPos.mX) + 20.0f) << where;
    }
}

// Beside a box: the arrow ends just off it, and the window stands on the
// side that leaves in sight what is kept, the box itself above all.
TEST_F(Tip, PlaceBesideLeavesTheBoxAndWhatIsKeptInSight)
{
    MemoryImage arrow;
    arrow.Create(40, 48);
    auto placed = [&](const Rect& box, const std::vector<TipWidget::Keep>& keep) {
        auto tip = std::make_unique<TipWidget>(u"A tip");
        tip->mArrowImage = &arrow;
        tip->mPlaySound = false;
        tip->PlaceBeside(box, keep);
        return tip;
    };
    auto area = [](const Rect& r) { return r.mWidth * r.mHeight; };
    const Rect screen(0, 0, 1024, 768);
    // A box low on the screen: the window above it, the arrow's foot 2 px
    // over the box, across from it.
    const Rect low(500, 600, 40, 40);
    auto tip = placed(low, {});
    EXPECT_EQ(tip->ArrowBox().mY + tip->ArrowBox().mHeight, low.mY - 2);
    EXPECT_LT(tip->ArrowBox().mX, low.mX + low.mWidth);
    EXPECT_GT(tip->ArrowBox().mX + tip->ArrowBox().mWidth, low.mX);
    EXPECT_EQ(area(tip->WindowBox().Intersection(low)), 0);
    EXPECT_EQ(tip->Covers({{low, 1}}), 0);
    // What lies to its upper left is kept: the window reaches right instead.
    const Rect leftOfIt(0, 0, 430, 600);
    tip = placed(low, {{leftOfIt, 1}});
    EXPECT_EQ(tip->Covers({{leftOfIt, 1}}), 0);
    EXPECT_EQ(tip->ArrowBox().mY + tip->ArrowBox().mHeight, low.mY - 2);
    // Everything above it kept: the window stands below it, the arrow's tip
    // 2 px under the box.
    const Rect mid(500, 300, 40, 40);
    const Rect above(0, 0, 1024, 300);
    tip = placed(mid, {{above, 1}});
    EXPECT_EQ(tip->Covers({{above, 1}}), 0);
    EXPECT_EQ(tip->ArrowBox().mY, mid.mY + mid.mHeight + 2);
    EXPECT_FALSE(tip->mArrowMirroredY == false) << "the arrow points up at the box";
    // Kept all about: the window covers the least of it, never the box.
    const Rect mostly(0, 0, 1024, 768);
    tip = placed(low, {{mostly, 1}});
    EXPECT_EQ(area(tip->WindowBox().Intersection(low)) + area(tip->ArrowBox().Intersection(low)), 0);
    // Against the left edge, wholly on the screen.
    const Rect edge(10, 600, 40, 40);
    tip = placed(edge, {});
    EXPECT_EQ(tip->WindowBox().Intersection(screen), tip->WindowBox());
    EXPECT_EQ(tip->Covers({{edge, 1}}), 0);
}

// Still pointing where it did: the window slides along its arrow, or stands
// further off on a longer one, to leave what is kept in sight; where no such
// place is clear it stays as PlaceNear puts it.
TEST_F(Tip, PlaceNearClearKeepsTheArrowOnThePointAndHidesNothingKept)
{
    MemoryImage arrow;
    arrow.Create(40, 48);
    auto arrowEnd = [](const TipWidget& tip) {
        const Rect box = tip.ArrowBox();
        return Point(tip.mArrowMirroredX ? box.mX + box.mWidth : box.mX,
                     tip.mArrowMirroredY ? box.mY : box.mY + box.mHeight);
    };
    const Point point(300, 700);
    TipWidget laidOut(u"A tip");
    laidOut.mArrowImage = &arrow;
    laidOut.mPlaySound = false;
    laidOut.PlaceNear(point.mX, point.mY);
    const Point end = arrowEnd(laidOut);
    const Rect window = laidOut.WindowBox();
    const Rect way = laidOut.ArrowBox();
    // Something under the window's left part as laid out: it slides right;
    // something under its right part: it slides left; a band across the
    // screen under its bottom but for the arrow's way: it stands higher on
    // a longer arrow; everything but a column narrower than the window:
    // nowhere.
    const int bandTop = window.mY + window.mHeight - 30;
    const std::vector<std::vector<TipWidget::Keep>> cases = {
        {{Rect(window.mX, window.mY + 10, 60, 40), 1}},
        {{Rect(window.mX + window.mWidth - 60, window.mY + 10, 60, 40), 1}},
        {{Rect(0, bandTop, way.mX, 30), 1}, {Rect(way.mX + way.mWidth, bandTop, 1024, 30), 1}},
        {{Rect(0, 0, point.mX - 30, 768), 1}, {Rect(point.mX + 30, 0, 1024, 768), 1}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TipWidget tip(u"A tip");
        tip.mArrowImage = &arrow;
        tip.mPlaySound = false;
        const bool clear = tip.PlaceNearClear(point.mX, point.mY, cases[i]);
        if (i < 3) {
            ASSERT_TRUE(clear) << "case " << i;
            EXPECT_EQ(tip.Covers(cases[i]), 0) << "case " << i;
            EXPECT_TRUE(tip.mWithArrow) << "case " << i;
            EXPECT_EQ(arrowEnd(tip), end) << "case " << i << ": the arrow left the point";
            EXPECT_EQ(tip.WindowBox().Intersection(Rect(0, 0, 1024, 768)), tip.WindowBox()) << "case " << i;
            if (i == 2) {
                EXPECT_LT(tip.mY, laidOut.mY) << "the window did not stand further off";
            }
        } else {
            // The window is wider than the column: no place with the arrow.
            EXPECT_FALSE(clear);
            EXPECT_EQ(std::make_pair(tip.mX, tip.mY), std::make_pair(laidOut.mX, laidOut.mY));
            EXPECT_EQ(arrowEnd(tip), end);
        }
    }
}

// Without its arrow the window goes to the clear place nearest the point;
// where there is none it stays where it was.
TEST_F(Tip, PlaceClearFindsTheNearestPlaceThatHidesNothingKept)
{
    TipWidget tip(u"A tip");
    tip.mPlaySound = false;
    const int h = tip.mHeight;
    const Rect area(0, 0, 1024, 600);
    // The left half of the area kept: the window just right of it, as
    // near the point (100, 300) as it can stand.
    const std::vector<TipWidget::Keep> keep = {{Rect(0, 0, 512, 600), 1}};
    ASSERT_TRUE(tip.PlaceClear(area, Point(100, 300), keep));
    EXPECT_FALSE(tip.mWithArrow);
    EXPECT_EQ(tip.Covers(keep), 0);
    EXPECT_GE(tip.mX, 512);
    EXPECT_LT(tip.mX, 512 + 8) << "not the nearest clear place";
    EXPECT_LE(std::abs(tip.mY + h / 2 - 300), 8);
    EXPECT_LE(tip.mY + h, 600) << "outside the area";
    // All of it kept: nowhere.
    tip.mWithArrow = true;
    tip.Move(40, 50);
    EXPECT_FALSE(tip.PlaceClear(area, Point(100, 300), {{area, 1}}));
    EXPECT_EQ(std::make_pair(tip.mX, tip.mY), std::make_pair(40, 50));
    EXPECT_TRUE(tip.mWithArrow);
}

// Enter is a tip's OK, as in every pop-up: on the tip itself once it has
// the keys, and handed on by the screen or game under it.
TEST_F(Tip, EnterPressesTheOkOfTheOpenTip)
{
    uitest::RecordingListener host;
    TipWidget* tip = ShowTip(&host, 9, 100, 100, true, true);
    ASSERT_NE(tip, nullptr);
    tip->KeyUp(13);
    EXPECT_EQ(host.mHeard, (std::vector<std::pair<int, int>>{{1024, 1}}));
    EXPECT_EQ(tip->mResult, 1);
    host.mHeard.clear();
    EXPECT_TRUE(PressOpenTipOk(app));
    EXPECT_EQ(host.mHeard, (std::vector<std::pair<int, int>>{{1024, 1}}));
    // Other keys do nothing.
    host.mHeard.clear();
    tip->KeyUp('A');
    EXPECT_TRUE(host.mHeard.empty());
    app.KillDialog(TipWidget::kDialogId);
    EXPECT_FALSE(PressOpenTipOk(app)) << "no tip open";
}

TEST_F(Tip, ASeenTipShowsOnlyWhenForcedAndForcingLeavesTheSeenFlag)
{
    uitest::RecordingListener host;
    TipWidget* shown = ShowTip(&host, 3, 100, 100, false, true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), shown);
    EXPECT_EQ(shown->GetTipId(), 3);
    EXPECT_EQ(shown->mDialogListener, &host);
    EXPECT_EQ(shown->mDialogLines, u"TipPuzzle15"); // no text table here: the key itself
    EXPECT_FALSE(Progress().tipSeen[3]);

    Progress().tipSeen[5] = true;
    EXPECT_EQ(ShowTip(&host, 5, 100, 100, false, true), nullptr);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), shown); // the open one stays
    TipWidget* forced = ShowTip(&host, 5, 100, 100, true, false);
    ASSERT_NE(forced, nullptr);
    EXPECT_FALSE(forced->mWithArrow);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), forced); // it replaced the open one
    EXPECT_TRUE(Progress().tipSeen[5]);

    // The board's own first-time pop-ups have no text.
    TipWidget* board = ShowTip(&host, 16, 100, 100, false, true);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->mDialogLines, u"");
}

TEST_F(Tip, IdsThatAreNoTipsShowNothingEvenWhenForced)
{
    for (int id : {-1, 22, 23, 1000}) {
        EXPECT_EQ(ShowTip(nullptr, id, 100, 100, true, true), nullptr) << id;
        EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr) << id;
    }
}

TEST_F(Tip, AButtonSetsTheResultAndTellsTheListenerUnlessItIsNone)
{
    uitest::RecordingListener host;
    TipWidget tip(u"A tip");
    tip.mDialogListener = &host;
    tip.ButtonDepress(-1);
    EXPECT_TRUE(host.mHeard.empty());
    EXPECT_EQ(tip.mResult, Dialog::NO_RESULT);
    tip.ButtonDepress(1);
    EXPECT_EQ(tip.mResult, 1);
    EXPECT_EQ(host.mHeard, (std::vector<std::pair<int, int>>{{1024, 1}}));
}

// A game that ends takes its tip with it; one that goes without closing it
// leaves a tip that reports to nothing, and whose OK closes it.
TEST_F(Tip, AGamesTipClosesWithTheGameAndOneLeftBehindClosesWithItsOk)
{
    uitest::RecordingListener game, other;
    ASSERT_NE(ShowTip(&game, 9, 100, 100, true, true), nullptr);
    CloseTipOf(app, &other);
    EXPECT_NE(app.GetDialog(TipWidget::kDialogId), nullptr) << "another listener's tip stays";
    CloseTipOf(app, &game);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);

    TipWidget* tip = ShowTip(&game, 10, 100, 100, true, true);
    ASSERT_NE(tip, nullptr);
    DetachTipFrom(&other);
    EXPECT_EQ(tip->mDialogListener, &game);
    DetachTipFrom(&game);
    EXPECT_EQ(tip->mDialogListener, nullptr);
    tip->ButtonDepress(1);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr) << "the OK of a tip without its game leaves it open";
    EXPECT_TRUE(game.mHeard.empty());
}

TEST_F(Tip, ClosingKeepsATipShown500UpdatesOrFewerWhenAskedAndMarksItSeen)
{
    TipWidget* tip = ShowTip(nullptr, 9, 100, 100, false, true);
    ASSERT_NE(tip, nullptr);
    for (int i = 0; i < 500; ++i)
        tip->Update();
    EXPECT_EQ(tip->mShownUpdates, 500);
    CloseOpenTip(app, true);
    ASSERT_EQ(app.GetDialog(TipWidget::kDialogId), tip);
    EXPECT_FALSE(Progress().tipSeen[9]);
    tip->Update(); // 501
    CloseOpenTip(app, true);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
    EXPECT_TRUE(Progress().tipSeen[9]);

    // Without the flag even a new tip closes.
    ASSERT_NE(ShowTip(nullptr, 10, 100, 100, false, true), nullptr);
    CloseOpenTip(app, false);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
    EXPECT_TRUE(Progress().tipSeen[10]);

    // Nothing open: nothing happens.
    CloseOpenTip(app, false);
}

TEST_F(Tip, ATipClosedWithoutAPlayerIsNotMarked)
{
    ASSERT_NE(ShowTip(nullptr, 11, 100, 100, true, true), nullptr);
    ProfileManager::Instance().SetCurrentUser(-1);
    CloseOpenTip(app, false);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
    ProfileManager::Instance().SetCurrentUser(0);
    EXPECT_FALSE(Progress().tipSeen[11]);
}

} // namespace
