// The hidden-object game as its host drives it: the factory's rooms, the
// name grid and its strokes, finds and flights, the room-clear pop-up once
// per deal after the last flight, hints, Skip, F5, the tips, and which
// clicks count.
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/RoomClearMessage.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/MemoryImage.h"
#include "platform/files/FileReads.h"
#include "platform/system/CRand.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CountingHost : public MiniGameListener {
public:
    void OnMiniGameFinished() override { ++finished; }
    void OnMiniGameWon() override { ++won; }
    int finished = 0;
    int won = 0;
};

std::vector<std::string> Letters(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(std::string("item") + static_cast<char>('a' + i));
    return names;
}

std::string Join(const std::vector<std::string>& names, const char* by)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : by) + name;
    return text;
}

// A running application over a folder with two rooms: "ispy1", whose one
// set names 14 items laid out in a row of 40 x 40 pictures 50 apart, and
// "ispy2", whose item list is broken. A current player.
struct ISpyGame : ::testing::Test, uitest::RunningApp {
    ISpyGame()
    {
        app.mWidth = 1024;
        app.mHeight = 768;
        names = Letters(14);
        std::string xml = "<Items>\n";
        for (size_t i = 0; i < names.size(); ++i) {
            xml += "<Item name=\"" + names[i] + ".png\" x=\"" + std::to_string(20 + 50 * static_cast<int>(i)) +
                   "\" y=\"100\"/>\n";
            KorvoTest::WritePicture(env.mDir / ("rooms/ispy1/" + names[i] + ".png"), 40, 40);
        }
        xml += "<Item name=\"spare.png\" x=\"0\" y=\"300\"/>\n</Items>\n";
        KorvoTest::WritePicture(env.mDir / "rooms/ispy1/spare.png", 40, 40);
        KorvoTest::WritePicture(env.mDir / "rooms/ispy1/back.png", 1024, 768, 0xFF305040u);
        Write("rooms/ispy1/Items.txt", xml);
        Write("rooms/ispy2/Items.txt", "<Items><Item name=");
        Write("data/rooms.txt", "[ispy1]\nFolder=rooms/ispy1/\nEndX=900\nEndY=60\nSets=" + Join(names, ",") +
                                    "\n[ispy2]\nFolder=rooms/ispy2/\nSets=a\n");
        Write("data/finditem.anim", "[Main]\nSprite=P\nNeverEnding=0\nFrames=0,1\nFrameDelay=4\n[P]\nRects=0,0,8,8\n"
                                    "ColCount=2\n");
        Write("ui/ISpy.txt", "[HintXY]\nType=Point\nX=10\nY=10\n[ListBoxXY]\nType=Point\nX=70\nY=660\n"
                             "[PlashkaXY]\nType=Point\nX=0\nY=640\n[ListColor]\nType=Point\nX=0x402010\n"
                             "[TimerXY]\nType=Point\nX=0\nY=0\n[HintTipXY]\nType=Point\nX=950\nY=700\n");
        Write("ui/RoomClear.txt", "[Main]\nID=100\nModal=1\nPosition=512,384,300,200\nBeginX=512\nBeginY=-200\n"
                                  "EndX=512\nEndY=1000\n[Ok]\nType=DialogButton\nID=1\nPosition=100,140,100,40\n");
        ProfileManager::DestroyInstance();
        ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Mei"));
        gRoomList.LoadFromFile("data/rooms.txt");
    }
    ~ISpyGame() override
    {
        if (game != nullptr)
            game->Destroy();
        app.KillDialog(RoomClearMessage::kDialogId);
        app.KillDialog(TipWidget::kDialogId);
        gRoomList.Clear();
        ProfileManager::DestroyInstance();
    }
    // The game of room "ispy1" as the host starts it.
    ISpyWidget& Start()
    {
        game = MiniGameFactory::Create(11);
        EXPECT_NE(game, nullptr);
        widget = dynamic_cast<ISpyWidget*>(game);
        EXPECT_NE(widget, nullptr);
        game->listener = &host;
        game->Start();
        return *widget;
    }
    // A left single click at the centre of the item's picture.
    void ClickOn(const Item_t& item)
    {
        game->MouseDown(item.hitRect.mX + item.hitRect.mWidth / 2, item.hitRect.mY + item.hitRect.mHeight / 2, 1);
        game->MouseUp(item.hitRect.mX + item.hitRect.mWidth / 2, item.hitRect.mY + item.hitRect.mHeight / 2, 1);
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            game->Update();
    }
    bool RoomClearShown() { return app.GetDialog(RoomClearMessage::kDialogId) != nullptr; }
    Room& TheRoom() { return *gRoomList.Current(); }

    std::vector<std::string> names;
    testsupport::FakeGameServices services;
    CountingHost host;
    MiniGame* game = nullptr;
    ISpyWidget* widget = nullptr;
};

TEST_F(ISpyGame, TheFactoryMakesTheRoomsGameReadyButNotStarted)
{
    game = MiniGameFactory::Create(11);
    ASSERT_NE(game, nullptr);
    auto* spy = dynamic_cast<ISpyWidget*>(game);
    ASSERT_NE(spy, nullptr);
    EXPECT_EQ(spy->state, 0);
    EXPECT_TRUE(game->drawsFullScreen);
    ASSERT_NE(gRoomList.Current(), nullptr);
    EXPECT_EQ(gRoomList.Current()->name, "ispy1");
    EXPECT_EQ(gRoomList.itemTotal, 15);
    // The pictures are loaded and the items stand where the file says.
    EXPECT_NE(TheRoom().backImage, nullptr);
    EXPECT_EQ(TheRoom().items[2]->hitRect, Korvo::Rect(120, 100, 40, 40));
    EXPECT_EQ(spy->mWidth, 1024);
    EXPECT_EQ(spy->mHeight, 768);
}

TEST_F(ISpyGame, AMissingOrBrokenRoomMakesNoGame)
{
    // Id 10 plays "ispy2", whose item list is broken.
    EXPECT_EQ(MiniGameFactory::Create(10), nullptr);
    gRoomList.Clear();
    EXPECT_EQ(MiniGameFactory::Create(11), nullptr);
    EXPECT_EQ(MiniGameFactory::Create(10), nullptr);
}

TEST_F(ISpyGame, TheNameGridListsTheFirstTwelveNamesInTwoRowsOfSix)
{
    ISpyWidget& spy = Start();
    EXPECT_EQ(spy.state, 1);
    EXPECT_EQ(spy.listW, 870);
    EXPECT_EQ(spy.listH, 90);
    ASSERT_EQ(spy.names.cells.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const ItemNameList::Cell& cell = spy.names.cells[static_cast<size_t>(k)];
        EXPECT_EQ(cell.key, names[static_cast<size_t>(k)]);
        EXPECT_EQ(cell.text, std::u16string(names[static_cast<size_t>(k)].begin(), names[static_cast<size_t>(k)].end()));
        EXPECT_EQ(cell.cellX, 70 + (k % 6) * 145);
        EXPECT_EQ(cell.cellY, 660 + (k / 6) * 45);
        EXPECT_EQ(cell.cellW, 145);
        EXPECT_EQ(cell.cellH, 45);
        EXPECT_EQ(cell.strikeState, ItemNameList::kNotFound);
    }
    EXPECT_EQ(spy.names.color, Korvo::Color(0x40, 0x20, 0x10, 255));
}

TEST_F(ISpyGame, AFoundNameIsStruckThroughOverSeventyUpdates)
{
    ISpyWidget& spy = Start();
    auto stroke = std::make_unique<Korvo::MemoryImage>(nullptr);
    std::vector<uint32_t> bits(140 * 10, 0xFFFFFFFFu);
    stroke->SetBits(bits.data(), 140, 10, true);
    spy.names.cells[3].strike.SetImage(stroke.get());

    ClickOn(*TheRoom().items[3]);
    const ItemNameList::Cell& cell = spy.names.cells[3];
    EXPECT_EQ(cell.strikeState, ItemNameList::kStriking);
    Ticks(35);
    EXPECT_EQ(cell.strike.srcRect.mWidth, 70);
    Ticks(34);
    EXPECT_EQ(cell.strikeState, ItemNameList::kStriking);
    EXPECT_EQ(cell.strike.srcRect.mWidth, 138);
    Ticks(1);
    EXPECT_EQ(cell.strikeState, ItemNameList::kStruck);
    EXPECT_EQ(cell.strike.srcRect.mWidth, 140);
    for (size_t k = 0; k < spy.names.cells.size(); ++k) {
        if (k != 3) {
            EXPECT_EQ(spy.names.cells[k].strikeState, ItemNameList::kNotFound) << k;
        }
    }
    spy.names.cells[3].strike.SetImage(nullptr);
}

TEST_F(ISpyGame, TheRoomIsClearOncePerDealAfterTheLastFlight)
{
    ISpyWidget& spy = Start();
    Room& room = TheRoom();
    // Every active item counts, the two beyond the grid too.
    for (size_t i = 0; i + 1 < names.size(); ++i)
        ClickOn(*room.items[i]);
    Ticks(400);
    EXPECT_FALSE(RoomClearShown());
    EXPECT_EQ(room.CountRemaining(), 1);
    ClickOn(*room.items[names.size() - 1]);
    EXPECT_EQ(room.CountRemaining(), 0);
    // Not at the last click: after the last flight and its sparkles.
    EXPECT_FALSE(RoomClearShown());
    Ticks(20);
    EXPECT_FALSE(RoomClearShown());
    int ticks = 0;
    while (!RoomClearShown() && ticks < 2000) {
        Ticks(1);
        ++ticks;
    }
    ASSERT_TRUE(RoomClearShown());
    EXPECT_TRUE(spy.effects.IsEmpty());
    EXPECT_EQ(host.finished, 0);
    // Once per deal: a further flight's end shows nothing more.
    app.KillDialog(RoomClearMessage::kDialogId);
    spy.OnRemoveItemDone();
    EXPECT_FALSE(RoomClearShown());

    // F5 deals again: every item back, and the pop-up once more at the end.
    game->KeyUp(ISpyWidget::kKeyF5);
    EXPECT_FALSE(spy.roomCleared);
    EXPECT_EQ(room.CountRemaining(), 14);
    for (size_t i = 0; i < names.size(); ++i)
        ClickOn(*room.items[i]);
    Ticks(2000);
    EXPECT_TRUE(RoomClearShown());
}

TEST_F(ISpyGame, ClosingThePopUpFinishesTheGameOnce)
{
    ISpyWidget& spy = Start();
    spy.DialogButtonDepress(RoomClearMessage::kDialogId, 1);
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(host.won, 0);
    EXPECT_TRUE(services.mTipCloses.empty());
    // A tip window closing is no end of the game.
    spy.DialogButtonDepress(TipWidget::kDialogId, 1);
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(services.mTipCloses, std::vector<bool>{false});
}

TEST_F(ISpyGame, RoomClearPopUpLeavesOnItsButtonOrEscapeOrEnter)
{
    for (int key : {0, 27, 13}) {
        SCOPED_TRACE(key);
        RoomClearMessage message;
        EXPECT_EQ(message.mId, 100);
        EXPECT_TRUE(message.mIsModal);
        if (key == 0) {
            message.ButtonDepress(2);
            EXPECT_EQ(message.mState, FlyWidget_t::kFlyingIn);
            message.ButtonDepress(1);
        } else {
            message.KeyUp(key);
        }
        EXPECT_EQ(message.mState, FlyWidget_t::kFlyingOut);
        EXPECT_EQ(message.mPressedId, 1);
    }
}

TEST_F(ISpyGame, SkipFinishesAtOnceAndLeavesTheFoundItems)
{
    Start();
    ClickOn(*TheRoom().items[0]);
    game->skipped = 1;
    game->Skip();
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(host.won, 0);
    EXPECT_TRUE(TheRoom().items[0]->found);
    EXPECT_FALSE(RoomClearShown());
}

TEST_F(ISpyGame, AHintPointsAtAnItemLeftAndAClickTakesItAway)
{
    ISpyWidget& spy = Start();
    Room& room = TheRoom();
    for (size_t i = 1; i < names.size(); ++i)
        room.items[i]->found = true;
    platform::CSRand(9);
    game->Hint();
    ASSERT_NE(spy.hint, nullptr);
    EXPECT_EQ(spy.hint->posX, 20 + 20);
    EXPECT_EQ(spy.hint->posY, 100 + 20);
    // A click removes the hint, whether or not it finds anything.
    game->MouseDown(1000, 700, 1);
    EXPECT_EQ(spy.hint, nullptr);
    game->Hint();
    ClickOn(*room.items[0]);
    EXPECT_EQ(spy.hint, nullptr);
    // Nothing left: a hint does nothing.
    game->Hint();
    EXPECT_EQ(spy.hint, nullptr);
}

// The hint's ring is read as the room starts, behind the board's cover:
// pressing Hint in the room reads no file (the player would see the room
// stop for it).
TEST_F(ISpyGame, AHintInTheRoomReadsNoFile)
{
    Write("data/ispyhint.anim", "[Main]\nSprite=Ring\nNeverEnding=1\nFrames=0\nFrameDelay=4\n[Ring]\n"
                                "Rects=0,0,8,8\nColCount=1\n");
    ISpyWidget& spy = Start();
    const uint64_t before = platform::FilesOpenedForReading();
    game->Hint();
    ASSERT_NE(spy.hint, nullptr);
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
}

TEST_F(ISpyGame, AHintEndsByItself)
{
    ISpyWidget& spy = Start();
    game->Hint();
    ASSERT_NE(spy.hint, nullptr);
    Ticks(1499);
    EXPECT_NE(spy.hint, nullptr);
    Ticks(1);
    EXPECT_EQ(spy.hint, nullptr);
}

TEST_F(ISpyGame, OnlyALeftSingleClickFindsAnItem)
{
    ISpyWidget& spy = Start();
    const Item_t& item = *TheRoom().items[0];
    const int x = item.hitRect.mX + 5, y = item.hitRect.mY + 5;
    for (int count : {2, -1, 3, 0}) {
        game->MouseDown(x, y, count);
        EXPECT_FALSE(item.found) << count;
    }
    EXPECT_TRUE(spy.effects.IsEmpty());
    game->MouseDown(x, y, 1);
    EXPECT_TRUE(item.found);
    EXPECT_EQ(spy.effects.GetCount(), 1);
}

TEST_F(ISpyGame, NothingIsServedBeforeTheGameStarts)
{
    game = MiniGameFactory::Create(11);
    game->listener = &host;
    const Item_t& item = *TheRoom().items[0];
    game->MouseDown(item.hitRect.mX + 5, item.hitRect.mY + 5, 1);
    EXPECT_FALSE(item.found);
}

TEST_F(ISpyGame, TheFirstTipAtTheThousandthUpdateAndTheHintTipOnlyAfterIt)
{
    Start();
    Ticks(999);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
    Ticks(1);
    auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTipId(), ISpyWidget::kTipISpy);
    app.KillDialog(TipWidget::kDialogId);
    // Tip 11 not seen: no hint tip, however long the game runs.
    Ticks(3000);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
    ProfileManager::Instance().MarkTipSeen(ISpyWidget::kTipISpy);
    Ticks(1);
    tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTipId(), ISpyWidget::kTipISpyHint);
    EXPECT_TRUE(widget->hintTipShown);
}

// Where the room's layout puts a tip, an item still to be found may lie
// (which depends on the set of the game): then the tip stands elsewhere,
// over none of the items, and a found item no longer counts.
TEST_F(ISpyGame, ARoomsTipsHideNoItemStillToBeFound)
{
    ISpyWidget& spy = Start();
    // One item where each tip's window would stand: above the names' box
    // (the first tip) and above the Hint point at the right (the hint tip).
    auto moveTo = [](Item_t& item, int x, int y) {
        item.SetPosition(x, y);
        item.hitRect.mX = x;
        item.hitRect.mY = y;
    };
    moveTo(*TheRoom().items[0], 300, 560);
    moveTo(*TheRoom().items[1], 820, 600);
    auto itemsCovered = [&](const TipWidget& tip) {
        std::vector<TipWidget::Keep> items;
        for (const auto& item : TheRoom().items)
            if (item->IsActive() && !item->found)
                items.push_back({item->hitRect, 1});
        return tip.Covers(items);
    };
    Ticks(ISpyWidget::kFirstTipTicks);
    auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(itemsCovered(*tip), 0) << "the first tip at " << tip->mX << "," << tip->mY << " hides an item";
    EXPECT_EQ(tip->WindowBox().Intersection(Korvo::Rect(0, 0, 1024, 768)), tip->WindowBox());
    app.KillDialog(TipWidget::kDialogId);
    ProfileManager::Instance().MarkTipSeen(ISpyWidget::kTipISpy);
    spy.hintTipTicks = ISpyWidget::kHintTipTicks;
    Ticks(1);
    tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTipId(), ISpyWidget::kTipISpyHint);
    EXPECT_EQ(itemsCovered(*tip), 0) << "the hint tip at " << tip->mX << "," << tip->mY << " hides an item";
    EXPECT_EQ(tip->WindowBox().Intersection(Korvo::Rect(0, 0, 1024, 768)), tip->WindowBox());
}

TEST_F(ISpyGame, StopReleasesThePanelClosesTheTipAndDropsTheHint)
{
    ISpyWidget& spy = Start();
    game->Hint();
    game->Stop();
    EXPECT_EQ(spy.hint, nullptr);
    EXPECT_EQ(spy.panel.GetImage(), nullptr);
    EXPECT_EQ(services.mTipCloses, std::vector<bool>{false});
}

} // namespace
