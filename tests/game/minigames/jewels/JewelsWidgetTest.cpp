// The jewel game as the board hosts it: made by the factory from its files,
// driven through MiniGame only, and telling the host of the win and the end.
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/effects/EffectsApp.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/profile/ProfileManager.h"
#include "tests/game/minigames/jewels/JewelsAutoPlayer.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace jewelswidgettest {

namespace {

class Host : public MiniGameListener {
public:
    void OnMiniGameFinished() override { ++finished; }
    void OnMiniGameWon() override { ++won; }
    int finished = 0;
    int won = 0;
};

// The small board of JewelsTestBoard.h as files: the jewel (movable when
// asked) 100 x 100 at (200, 200), three stones 20 x 20 at the top.
constexpr const char* kBoardXml = R"(<Jewels>
  <Jewel X="200" Y="200" Image="frame"%REMOVABLE%>
    <Place X="210" Y="210"/><Place X="260" Y="210"/><Place X="210" Y="260"/>
    <Stone X="0" Y="0" Image="ruby"><Place X="210" Y="210"/></Stone>
    <Stone X="40" Y="0" Image="jade"><Place X="210" Y="210"/><Place X="260" Y="210"/></Stone>
    <Stone X="80" Y="0" Image="pearl"><Place X="210" Y="260"/></Stone>
  </Jewel>
</Jewels>
)";

struct Destroy {
    void operator()(MiniGame* game) const { game->Destroy(); }
};

class JewelsGame : public ::testing::Test {
protected:
    ~JewelsGame() override { ProfileManager::DestroyInstance(); }

    void WriteData(bool movableJewel = false)
    {
        std::string xml = kBoardXml;
        xml.replace(xml.find("%REMOVABLE%"), 11, movableJewel ? "" : R"( Removable="fixed")");
        run.Write("data/jewels.xml", xml);
        run.Write("ui/jewels.txt", "[Puzzle]\nType=Point\nX=400\nY=300\n");
        const std::string folder = run.env.mDir / "images/minigames/tree/";
        KorvoTest::WritePicture(folder + "frame.png", 100, 100);
        for (const char* stone : {"ruby", "jade", "pearl"})
            KorvoTest::WritePicture(folder + stone + ".png", 20, 20);
        KorvoTest::WritePicture(folder + "amulet.png", 64, 64);
        KorvoTest::WritePicture(folder + "strokes.png", 64, 64);
    }

    JewelsWidget& Make(bool movableJewel = false)
    {
        WriteData(movableJewel);
        MiniGame* made = MiniGameFactory::Create(9);
        EXPECT_NE(made, nullptr);
        game.reset(made);
        made->listener = &host;
        return *dynamic_cast<JewelsWidget*>(made);
    }

    // Drags a stone by its centre so its centre lands at (x, y).
    void Move(JewelsWidget& jewels, TreePiece& stone, int x, int y, int releaseClicks = 1)
    {
        MiniGame& g = jewels;
        g.MouseDown(stone.centreX, stone.centreY, 1);
        g.MouseDrag(x, y);
        g.MouseUp(x, y, releaseClicks);
    }

    void Solve(JewelsWidget& jewels)
    {
        std::string why;
        ASSERT_TRUE(jewelstest::PlaceEveryStone(jewels, why)) << why;
        ASSERT_TRUE(jewels.board.complete);
    }

    uitest::RunningApp run;
    testsupport::FakeGameServices services;
    Host host;
    std::unique_ptr<MiniGame, Destroy> game;
};

} // namespace

TEST_F(JewelsGame, TheFactoryMakesAStartedGameFromTheFiles)
{
    JewelsWidget& jewels = Make();
    EXPECT_TRUE(jewels.IsPlayable());
    EXPECT_FALSE(jewels.drawsFullScreen);
    ASSERT_EQ(jewels.board.pieces.size(), 4u);
    // Started: the pictures are there and the pieces sit on their centres.
    EXPECT_EQ(jewels.board.pieces[0]->centreX, 10);
    EXPECT_EQ(jewels.board.centreX, 250);
    EXPECT_NE(jewels.amuletImage.Get(), nullptr);
}

TEST_F(JewelsGame, WithoutItsBoardOrAPictureThereIsNoGame)
{
    EXPECT_EQ(MiniGameFactory::Create(9), nullptr);
    {
        JewelsWidget broken;
        EXPECT_FALSE(broken.HasBoard());
        EXPECT_NE(broken.Problem().find("data/jewels.xml:0: cannot be opened"), std::string::npos);
    }
    WriteData();
    run.Write("data/jewels.xml", "<Jewel X=\"1\" Image=\"frame\"><Stone/>");
    EXPECT_EQ(MiniGameFactory::Create(9), nullptr);
    WriteData();
    std::filesystem::remove(run.env.mDir / "images/minigames/tree/jade.png");
    EXPECT_EQ(MiniGameFactory::Create(9), nullptr);
    JewelsWidget missing;
    missing.Start();
    EXPECT_FALSE(missing.IsPlayable());
    EXPECT_NE(missing.Problem().find("images/minigames/tree/jade"), std::string::npos) << missing.Problem();
}

TEST_F(JewelsGame, TheReleaseOfADoubleClickDoesNotDrop)
{
    JewelsWidget& jewels = Make();
    TreePiece& ruby = *jewels.board.pieces[0];
    Move(jewels, ruby, 215, 215, 2);
    EXPECT_FALSE(ruby.placed);
    EXPECT_EQ(ruby.centreX, 215);
    EXPECT_EQ(jewels.board.dragged, &ruby);
    // The next single release drops it where it was left.
    static_cast<MiniGame&>(jewels).MouseUp(215, 215, 1);
    EXPECT_TRUE(ruby.placed);
    EXPECT_EQ(ruby.centreX, 220);
}

TEST_F(JewelsGame, AStoneDroppedAwayFromItsPlaceGoesHome)
{
    JewelsWidget& jewels = Make();
    TreePiece& pearl = *jewels.board.pieces[2];
    Move(jewels, pearl, 215, 215); // place 1 is not the pearl's
    EXPECT_FALSE(pearl.placed);
    EXPECT_EQ(pearl.centreX, 90);
    EXPECT_EQ(pearl.centreY, 10);
}

TEST_F(JewelsGame, TheWinComes25UpdatesAfterCompletionAndTheEndOnceWhenTheEffectsAreOver)
{
    JewelsWidget& jewels = Make();
    MiniGame& g = jewels;
    std::vector<TreePiece*> stones(jewels.board.pieces.begin(), jewels.board.pieces.begin() + 3);
    Move(jewels, *stones[0], 215, 215);
    Move(jewels, *stones[1], 265, 215);
    EXPECT_TRUE(jewels.effects.IsEmpty());
    Move(jewels, *stones[2], 215, 265);
    ASSERT_TRUE(jewels.board.complete);
    EXPECT_FALSE(jewels.effects.IsEmpty());
    for (int i = 0; i < JewelsWidget::kWinDelayTicks - 1; ++i)
        g.Update();
    EXPECT_EQ(host.won, 0);
    EXPECT_EQ(jewels.board.stoneFade.target, 255.0f);
    g.Update();
    EXPECT_EQ(host.won, 1);
    EXPECT_EQ(jewels.board.stoneFade.target, 0.0f);
    // The amulet still grows and fades for a while.
    for (int i = 0; i < 300; ++i)
        g.Update();
    EXPECT_EQ(host.finished, 0);
    for (int i = 0; i < 3000; ++i)
        g.Update();
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(host.won, 1);
    EXPECT_TRUE(jewels.effects.IsEmpty());
}

// The amulet and its strokes show first as the tree is completed, in the
// middle of play: their display forms (and the alpha runs of a picture with
// partial alpha) are made as the game is made, behind the board's cover, so
// the frame that first shows them does not build them.
TEST_F(JewelsGame, TheCompletionsPicturesAreReadyToDrawOnceTheGameIsMade)
{
    if (effects::Is3D())
        GTEST_SKIP() << "the 3D road prepares its textures itself";
    JewelsWidget& jewels = Make();
    for (Korvo::MemoryImage* picture : {jewels.amuletImage.Get(), jewels.strokesImage.Get()}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->mNativeAlpha, nullptr);
        if (picture->mHasAlpha) {
            EXPECT_NE(picture->mRLAlpha, nullptr);
        }
    }
}

TEST_F(JewelsGame, ASkippedGameShowsTheSolvedBoardWinsNothingAndEndsAfterItsEffects)
{
    JewelsWidget& jewels = Make();
    MiniGame& g = jewels;
    g.skipped = 1; // the host's Skip button
    g.Skip();
    EXPECT_TRUE(jewels.board.complete);
    for (TreePiece* piece : jewels.board.pieces)
        EXPECT_TRUE(piece->isJewel || piece->placed);
    EXPECT_EQ(host.finished, 0);
    EXPECT_FALSE(services.mTipCloses.empty());
    for (int i = 0; i < 3000; ++i)
        g.Update();
    EXPECT_EQ(host.won, 0);
    EXPECT_EQ(host.finished, 1);
}

TEST_F(JewelsGame, SkipOnASolvedBoardDoesNotRunTheCompletionAgain)
{
    JewelsWidget& jewels = Make();
    Solve(jewels);
    const int effects = jewels.effects.GetCount();
    MiniGame& g = jewels;
    g.skipped = 1;
    g.Skip();
    EXPECT_EQ(jewels.effects.GetCount(), effects);
    for (int i = 0; i < 3000; ++i)
        g.Update();
    EXPECT_EQ(host.finished, 1);
}

TEST_F(JewelsGame, InputStaysOpenWhileTheBoardFadesOut)
{
    JewelsWidget& jewels = Make(true);
    MiniGame& g = jewels;
    Solve(jewels);
    for (int i = 0; i < JewelsWidget::kWinDelayTicks + 10; ++i)
        g.Update();
    ASSERT_EQ(host.won, 1);
    ASSERT_FALSE(jewels.board.stoneFade.done);
    TreePiece& frame = *jewels.board.jewels.front();
    g.MouseDown(290, 290, 1);
    g.MouseDrag(300, 300);
    g.MouseUp(300, 300, 1);
    EXPECT_EQ(frame.centreX, 260);
    EXPECT_EQ(frame.centreY, 260);
}

TEST_F(JewelsGame, StopClosesTheTip)
{
    JewelsWidget& jewels = Make();
    static_cast<MiniGame&>(jewels).Stop();
    ASSERT_EQ(services.mTipCloses.size(), 1u);
    EXPECT_FALSE(services.mTipCloses.front());
}

TEST_F(JewelsGame, TheRulesTipShowsOnTheFirstUpdateAndForgetsTheGameWhenItGoes)
{
    ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Mei"));
    JewelsWidget& jewels = Make();
    ASSERT_EQ(run.app.GetDialog(GameServices::kTipDialogId), nullptr);
    static_cast<MiniGame&>(jewels).Update();
    EXPECT_TRUE(jewels.tipShown);
    Korvo::Dialog* tip = run.app.GetDialog(GameServices::kTipDialogId);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->mDialogListener, static_cast<Korvo::DialogListener*>(&jewels));
    game.reset();
    EXPECT_EQ(tip->mDialogListener, nullptr);
    run.app.KillDialog(GameServices::kTipDialogId);
}

// The rules tip opens under the amulet, centred on it: at the screen's
// centre it lay over the amulet's settings.
TEST_F(JewelsGame, TheRulesTipStandsUnderTheAmuletCentredOnIt)
{
    ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Mei"));
    JewelsWidget& jewels = Make();
    static_cast<MiniGame&>(jewels).Update();
    Korvo::Dialog* tip = run.app.GetDialog(GameServices::kTipDialogId);
    ASSERT_NE(tip, nullptr);
    const TreeBoard& board = jewels.board;
    ASSERT_GT(board.height, 0);
    EXPECT_GT(tip->mY, board.centreY + board.height / 2) << "the tip reaches up over the amulet";
    EXPECT_NEAR(tip->mX + tip->mWidth / 2, board.centreX, 1) << "the tip is not centred under the amulet";
    for (const TreePiece* piece : board.pieces) {
        const Korvo::Rect box(piece->centreX - piece->width / 2, piece->centreY - piece->height / 2, piece->width,
                              piece->height);
        EXPECT_TRUE(box.Intersection(Korvo::Rect(tip->mX, tip->mY, tip->mWidth, tip->mHeight)).mWidth <= 0)
            << "the tip lies over " << piece->imageName;
    }
    run.app.KillDialog(GameServices::kTipDialogId);
}

#ifdef KORVO_PROGRAM_DIR
// The shipped board, with the pictures the build drew, is played to its end
// by pressing, dragging and releasing alone.
TEST_F(JewelsGame, TheShippedBoardIsPlayedToTheEnd)
{
    namespace fs = std::filesystem;
    const fs::path program = KORVO_PROGRAM_DIR;
    const fs::path here = run.env.mDir.Path();
    for (const char* file : {"data/jewels.xml", "ui/jewels.txt"}) {
        fs::create_directories((here / file).parent_path());
        fs::copy_file(program / file, here / file, fs::copy_options::overwrite_existing);
    }
    fs::create_directories(here / "images/minigames");
    fs::copy(program / "images/minigames/tree", here / "images/minigames/tree",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    MiniGame* made = MiniGameFactory::Create(9);
    ASSERT_NE(made, nullptr);
    game.reset(made);
    made->listener = &host;
    auto& jewels = *dynamic_cast<JewelsWidget*>(made);
    for (int i = 0; i < 60; ++i)
        made->Update();
    Solve(jewels);
    for (TreePiece* piece : jewels.board.pieces)
        EXPECT_TRUE(piece->isJewel || piece->placed) << piece->imageName;
    for (int i = 0; i < 3000 && host.finished == 0; ++i)
        made->Update();
    EXPECT_EQ(host.won, 1);
    EXPECT_EQ(host.finished, 1);
}
#endif

} // namespace jewelswidgettest
