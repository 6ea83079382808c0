// The great-tree game driven by synthetic pointer moves and updates: what the
// chain picks up, what a load pours into a jar, what an insect does, when
// things fly and when the game is over.
#include "game/minigames/greattree/GreatWidget.h"
#include "game/minigames/factory/MiniGameFactory.h"

#include "game/effects/Particle.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/dialogs/TipWidget.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/minigames/greattree/GreatTreeTestSupport.h"
#include "tests/game/profile/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace greattest;

// Each test gets a new fixture, so the random sequence starts at 7 again, the listener's counts at
// zero and both trajectory sets empty. Without AddScreenPaths nothing flies except what a test
// places itself.
struct GreatTree : ::testing::Test, GreatTreeFixture {};

constexpr int kBlue = PollenChain::kBlue;
constexpr int kYellow = PollenChain::kYellow;

// Only updates run here. The pointer stays where the last MouseMove left it, so the head keeps
// touching whatever hovers there.
void Tick(GreatWidget& game, int updates)
{
    for (int i = 0; i < updates; ++i)
        game.Update();
}

// Spawns at updates 100 and 200 give six pollen a game, twelve in all. Only neighbours are
// compared, so the first colour may be either one, but the seventh pollen, the first of the second
// game, must still differ from the sixth.
TEST_F(GreatTree, NewPollenAlternatesBlueAndYellowAcrossSpawnsAndGames)
{
    AddScreenPaths();
    std::vector<int> colours;
    for (int play = 0; play < 2; ++play) {
        auto game = MakeGame();
        Tick(*game, 200);
        ASSERT_EQ(game->pollen.size(), 6u);
        for (const auto& p : game->pollen) {
            colours.push_back(p.colour);
            // The ball shows the cell of its colour.
            ASSERT_NE(p.anim->sprite, nullptr);
            // The sheet has two cells of 32 pixels side by side, so the colour number is also the
            // column: colour 1 starts at x = 32.
            EXPECT_EQ(p.anim->sprite->activeRect.mX, 32 * p.colour);
        }
    }
    for (size_t i = 1; i < colours.size(); ++i)
        EXPECT_NE(colours[i], colours[i - 1]) << "pollen " << i;
}

// The two pollen are 200 pixels apart and a touch reaches 16, so the head meets one at a time.
TEST_F(GreatTree, TheFirstPollenSetsTheColourAndOnlyThatColourIsPickedUp)
{
    auto game = MakeGame();
    PlacePollen(*game, kYellow, 300, 300);
    PlacePollen(*game, kBlue, 500, 300);
    game->MouseMove(300, 300);
    game->Update();
    EXPECT_EQ(game->chain.colour, kYellow);
    EXPECT_EQ(game->chain.amount, 1.0f);
    EXPECT_TRUE(game->chain.balls[0].visible);
    EXPECT_FALSE(game->chain.balls[1].visible);

    // The blue one is passed through and keeps flying.
    game->MouseMove(500, 300);
    game->Update();
    EXPECT_EQ(game->chain.amount, 1.0f);
    ASSERT_EQ(game->pollen.size(), 1u);
    EXPECT_EQ(game->pollen[0].colour, kBlue);
}

TEST_F(GreatTree, TheChainHoldsTenButGoesOnTakingPollenOfItsColour)
{
    auto game = MakeGame();
    // One pollen is placed before each update, so the last three meet a chain that already holds
    // ten.
    Gather(*game, kBlue, 13);
    EXPECT_EQ(game->chain.amount, 10.0f);
    EXPECT_TRUE(game->pollen.empty()) << "pollen beyond ten is still taken";
    for (const PollenBall& ball : game->chain.balls)
        EXPECT_TRUE(ball.visible);
    // A full chain makes the shine glow.
    EXPECT_EQ(game->girl.shine.target, 255.0f);
}

TEST_F(GreatTree, PouredLoadsFillTheJarOfTheirColourByTheirShare)
{
    // A carried pollen is worth a fiftieth of a jar: 10 / 50 = 0.2, 5 / 50 = 0.1 and 1 / 50 =
    // 0.02.
    struct Case {
        int colour;
        int carried;
        float share;
    };
    for (const Case& c : {Case{kBlue, 10, 0.2f}, Case{kYellow, 10, 0.2f}, Case{kBlue, 5, 0.1f}, Case{kYellow, 1, 0.02f}}) {
        auto game = MakeGame();
        Gather(*game, c.colour, c.carried);
        StuffValueBar& bar = c.colour == kBlue ? game->blueBar : game->yellowBar;
        StuffValueBar& other = c.colour == kBlue ? game->yellowBar : game->blueBar;
        // The other jar's spot takes nothing of this colour.
        if (c.colour == kBlue)
            game->MouseMove(kYellowSpotX + 10, kYellowSpotY + 10);
        else
            game->MouseMove(kBlueSpotX + 10, kBlueSpotY + 10);
        // No update runs between the moves and these checks: the pour happens within MouseMove, as
        // soon as the pointer enters the right spot.
        EXPECT_EQ(game->chain.amount, float(c.carried));
        if (c.colour == kBlue)
            game->MouseMove(kBlueSpotX + 10, kBlueSpotY + 10);
        else
            game->MouseMove(kYellowSpotX + 10, kYellowSpotY + 10);
        EXPECT_EQ(game->chain.amount, 0.0f);
        EXPECT_EQ(game->chain.colour, PollenChain::kNoColour);
        EXPECT_NEAR(bar.target, c.share, 1e-6);
        EXPECT_EQ(other.target, 0.0f);
        // The bar rises over 70 updates.
        Tick(*game, 69);
        // After 69 updates the bar must still be short of its target, and two more must bring it
        // there. The target itself was already complete at the pour.
        EXPECT_LT(bar.value, bar.target);
        Tick(*game, 2);
        EXPECT_NEAR(bar.value, c.share, 1e-6);
    }
}

// Five loads of 0.2 make 1.0. The 80 updates after each pour outlast the rise of about 70, so no
// load meets a moving bar; the next test covers that case.
TEST_F(GreatTree, FiveFullLoadsFillAJar)
{
    auto game = MakeGame();
    for (int load = 0; load < 5; ++load) {
        Gather(*game, kBlue, 10);
        game->MouseMove(kBlueSpotX + 5, kBlueSpotY + 5);
        Tick(*game, 80);
    }
    EXPECT_GE(game->blueBar.value, game->blueBar.maximum);
}

TEST_F(GreatTree, ALoadPouredWhileTheBarStillRisesIsNotLost)
{
    auto game = MakeGame();
    Gather(*game, kBlue, 10);
    game->MouseMove(kBlueSpotX + 5, kBlueSpotY + 5);
    Tick(*game, 10); // the first load is still on its way up
    // Gathering takes ten updates more, so the second pour comes about 20 updates into a rise of
    // 70. It has to add to the target, 0.2 + 0.2 = 0.4; added to the value shown at that moment,
    // the rest of the first load would vanish.
    Gather(*game, kBlue, 10);
    game->MouseMove(kBlueSpotX + 5, kBlueSpotY + 5);
    EXPECT_NEAR(game->blueBar.target, 0.4f, 1e-6);
    Tick(*game, 200);
    EXPECT_NEAR(game->blueBar.value, 0.4f, 1e-6);
}

// The load is given up although the bar cannot take it. If the chain kept it, it would stay blue
// and pass through the yellow pollen still needed.
TEST_F(GreatTree, AFullJarEmptiesTheChainWithoutFilling)
{
    auto game = MakeGame();
    // With true as second argument the value and the target change together, without the slow
    // rise.
    game->blueBar.SetValue(1.0f, true);
    Gather(*game, kBlue, 6);
    game->MouseMove(kBlueSpotX + 5, kBlueSpotY + 5);
    EXPECT_EQ(game->chain.amount, 0.0f);
    EXPECT_EQ(game->blueBar.target, 1.0f);
    EXPECT_EQ(game->blueBar.value, 1.0f);
}

TEST_F(GreatTree, AnInsectKnocksTheLoadOffAndCannotHitAgainFor50Updates)
{
    auto game = MakeGame();
    Gather(*game, kYellow, 7);
    // Two insects on the head: one hit.
    PlaceInsect(*game, 400, 300);
    // Both insects lie within 16 pixels of the head at (400, 300), where Gather left it. Seven
    // sparkles and not more show that the second one found the cooldown already running.
    PlaceInsect(*game, 402, 300);
    game->Update();
    EXPECT_EQ(game->chain.amount, 0.0f);
    EXPECT_EQ(game->chain.colour, PollenChain::kNoColour);
    EXPECT_FALSE(game->chain.balls[0].visible);
    EXPECT_EQ(game->sparkles.size(), 7u) << "one sparkle a carried pollen";
    EXPECT_EQ(game->hitCooldown, GreatWidget::kHitCooldown);

    // The insects stay on the head; new pollen is safe for 49 updates.
    Gather(*game, kYellow, 3);
    // Gather used three updates and these are 46 more, 49 since the hit. The insects need 2000
    // updates for their two pixels of path, so they still touch the head when the 50th comes.
    Tick(*game, 46);
    EXPECT_EQ(game->chain.amount, 3.0f);
    game->Update();
    EXPECT_EQ(game->chain.amount, 0.0f) << "the 50th update after the hit hits again";
}

// The handler is called directly, so the bars' own delay plays no part. It only moves the state to
// kJarsFull and freezes the game; the following update reports the finish and moves on to
// kFinished, which keeps later updates from reporting again. The host hears of a finish, not of a
// win.
TEST_F(GreatTree, BothJarsFullFinishesOnTheNextUpdateOnce)
{
    auto game = MakeGame();
    game->blueBar.SetValue(1.0f, true);
    game->OnStuffValueReached(&game->blueBar);
    EXPECT_EQ(game->state, GreatWidget::kPlaying) << "one full jar is not the end";
    game->yellowBar.SetValue(1.0f, true);
    game->OnStuffValueReached(&game->yellowBar);
    EXPECT_EQ(game->state, GreatWidget::kJarsFull);
    EXPECT_TRUE(game->frozen);
    EXPECT_EQ(listener.finished, 0);
    game->Update();
    EXPECT_EQ(game->state, GreatWidget::kFinished);
    EXPECT_EQ(listener.finished, 1);
    Tick(*game, 100);
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(listener.won, 0);
}

// Blue starts at 0.8 and one full load of 0.2 completes it, while yellow is full from the start.
// Here the bar itself calls the handler, so the whole chain from pour to report is timed.
TEST_F(GreatTree, BarsThatReachTheirTargetEndTheGameAnUpdateAfterTheyTell)
{
    auto game = MakeGame();
    game->blueBar.SetValue(0.8f, true);
    game->yellowBar.SetValue(1.0f, true);
    Gather(*game, kBlue, 10);
    game->MouseMove(kBlueSpotX + 5, kBlueSpotY + 5);
    // Both count updates since the pour, and -1 means not seen yet.
    int told = -1, finished = -1;
    for (int i = 1; i <= 200 && finished < 0; ++i) {
        game->Update();
        if (told < 0 && game->state == GreatWidget::kJarsFull)
            told = i;
        if (listener.finished > 0)
            finished = i;
    }
    // About 70 updates to rise and 50 before the bar tells; the game ends on
    // the update after.
    EXPECT_NEAR(told, 120, 1);
    EXPECT_EQ(finished, told + 1);
    EXPECT_EQ(listener.finished, 1);
}

TEST_F(GreatTree, FrozenJarsTakeNoPollenAndSpawnNothing)
{
    AddScreenPaths();
    auto game = MakeGame();
    game->frozen = true;
    PlacePollen(*game, kBlue, 300, 300);
    game->MouseMove(300, 300);
    // In 400 updates a running game would spawn pollen four times and insects twice. The pollen
    // lying under the head must also stay where it is.
    Tick(*game, 400);
    EXPECT_EQ(game->chain.amount, 0.0f);
    EXPECT_EQ(game->pollen.size(), 1u);
    EXPECT_TRUE(game->insects.empty());
}

TEST_F(GreatTree, PollenComesThreeAtATimeEvery100UpdatesUpToTen)
{
    AddScreenPaths();
    auto game = MakeGame();
    Tick(*game, 99);
    EXPECT_TRUE(game->pollen.empty());
    // The spawns come at updates 100, 200 and so on. The fourth has room for only one of its
    // three, and the fifth for none.
    const size_t expected[] = {3, 6, 9, 10, 10};
    for (size_t n : expected) {
        game->Update();
        EXPECT_EQ(game->pollen.size(), n);
        Tick(*game, 99);
        EXPECT_EQ(game->pollen.size(), n);
    }
}

TEST_F(GreatTree, PollenTakesConsecutivePathsFromARandomStart)
{
    AddScreenPaths(4, 0);
    random.script = {6, 1, 1, 1}; // start 6 mod 4 = 2, then three odd draws: not reversed
    auto game = MakeGame();
    Tick(*game, 100);
    ASSERT_EQ(game->pollen.size(), 3u);
    // The index wraps round the four paths: 2, 3, then 4 mod 4 = 0.
    EXPECT_EQ(game->pollen[0].anim->trajectory->name, "Pollen2");
    EXPECT_EQ(game->pollen[1].anim->trajectory->name, "Pollen3");
    EXPECT_EQ(game->pollen[2].anim->trajectory->name, "Pollen0");
}

TEST_F(GreatTree, BothInsectKindsComeEvery200UpdatesSharingALimitOfFive)
{
    AddScreenPaths();
    auto game = MakeGame();
    Tick(*game, 199);
    EXPECT_TRUE(game->insects.empty());
    // Each round adds two insects, but the third finds four flying and has room for one.
    const size_t expected[] = {2, 4, 5, 5};
    for (size_t n : expected) {
        game->Update();
        EXPECT_EQ(game->insects.size(), n);
        Tick(*game, 199);
    }
}

// One pollen path is enough for pollen to fly, even with Pollen0 missing. The insects have no path
// at all, so their whole range of names is reported.
TEST_F(GreatTree, AKindWithoutTrajectoriesNeverFliesAndIsToldOnce)
{
    Add("Pollen3", TrajectorySet::MakeLine(-40, 300, 1064, 300));
    // The capture must exist before the game, because the message is already out when MakeGame
    // returns, before any update.
    platform::DebugOutputCapture capture;
    auto game = MakeGame();
    const std::string told = capture.Text();
    EXPECT_EQ(told.find("no trajectory Pollen0"), std::string::npos);
    EXPECT_NE(told.find("no trajectory Insect1_0 .. Insect1_4"), std::string::npos);
    Tick(*game, 1000);
    EXPECT_FALSE(game->pollen.empty());
    EXPECT_TRUE(game->insects.empty());

    // With no trajectory set at all nothing flies either.
    TrajectorySet empty;
    GreatWidget bare(&empty, &random);
    Tick(bare, 1000);
    EXPECT_TRUE(bare.pollen.empty());
    EXPECT_TRUE(bare.insects.empty());
}

// Unlike full jars, which wait for the next update, a skip reports within the call. Jars that fill
// afterwards must not report a second time.
TEST_F(GreatTree, SkipFinishesAtOnceAndOnlyOnce)
{
    auto game = MakeGame();
    game->Skip();
    EXPECT_EQ(listener.finished, 1);
    EXPECT_TRUE(game->skipped);
    game->blueBar.SetValue(1.0f, true);
    game->yellowBar.SetValue(1.0f, true);
    game->OnStuffValueReached(&game->blueBar);
    Tick(*game, 10);
    EXPECT_EQ(listener.finished, 1);
}

TEST_F(GreatTree, TheChainTrailsBelowThePointer)
{
    auto game = MakeGame();
    GreatWidget fresh(&paths, &random);
    // A new chain has no earlier position to trail from, so the first move lays every ball
    // straight under the pointer, 15 pixels apart: ball 3 lies at 100 + 45 = 145.
    fresh.chain = PollenChain();
    fresh.MouseMove(200, 100);
    EXPECT_EQ(fresh.chain.balls[3].y, 100.0f + 15.0f * 3);
    fresh.MouseMove(300, 100);
    // The head follows at once, the tail a tenth as much.
    EXPECT_EQ(fresh.chain.balls[0].x, 300.0f);
    // The pointer moved 100 pixels and the last ball takes a tenth of that at once, 200 + 10 =
    // 210. Each update then closes a twentieth of the gap left: 90 * 0.05 = 4.5, so 214.5.
    EXPECT_NEAR(fresh.chain.balls[9].x, 210.0f, 1e-4);
    EXPECT_EQ(fresh.chain.balls[9].targetX, 300.0f);
    fresh.Update();
    EXPECT_NEAR(fresh.chain.balls[9].x, 210.0f + 90.0f * 0.05f, 1e-3);
}

// The cursor and the sparkles outside the chain are what a game could leave behind on the screen,
// so Stop has to undo both and also ask for the tip to close.
TEST_F(GreatTree, StopPutsThePointerBackAndClearsTheSparkles)
{
    auto game = MakeGame();
    EXPECT_EQ(app.GetCursor(), GreatWidget::kHiddenCursor);
    Gather(*game, kBlue, 4);
    PlaceInsect(*game, 400, 300);
    game->Update();
    EXPECT_FALSE(game->sparkles.empty());
    static_cast<MiniGame&>(*game).Stop();
    EXPECT_EQ(app.GetCursor(), 0);
    EXPECT_TRUE(game->sparkles.empty());
    EXPECT_FALSE(services.mTipCloses.empty());
}

// What the game tells its host of where its picture changed, for a host
// that redraws only those areas.
bool Covers(const std::vector<Korvo::Rect>& areas, const Korvo::Rect& box)
{
    // One area must hold the whole box. A box covered only by two areas together does not count.
    for (const Korvo::Rect& area : areas)
        if (area.Intersection(box) == box)
            return true;
    return false;
}

// ChangedAreas answers false when the host must draw everything. When it answers true the list is
// complete, and an empty list means that nothing needs drawing. No paths are added, so the spawns
// at 100, 200 and 300 bring nothing.
TEST_F(GreatTree, AGameWhereNothingMovesTellsNoAreaAfterItsFirstPicture)
{
    auto game = MakeGame();
    std::vector<Korvo::Rect> areas;
    game->Update();
    EXPECT_FALSE(game->ChangedAreas(areas)) << "the first picture is drawn whole";
    // Past the first tip and several puffs of the wings (no sparkles here).
    for (int i = 0; i < 300; ++i) {
        game->Update();
        areas.clear();
        ASSERT_TRUE(game->ChangedAreas(areas)) << "update " << i;
        ASSERT_TRUE(areas.empty()) << "update " << i << " told an area: " << areas.front().mX << ", "
                                   << areas.front().mY << " " << areas.front().mWidth << " x " << areas.front().mHeight;
    }
}

TEST_F(GreatTree, APollenTellsItsBoxWhereItWasAndWhereItIsOnlyWhenItMovesByAPixel)
{
    // The sprite holds a plain pointer to this sheet, so the sheet is declared before the game and
    // outlives it.
    Korvo::MemoryImage sheet(nullptr);
    sheet.Create(64, 32);
    auto game = MakeGame();
    // Two pixels of path in 2000 updates: a pixel every thousand or so.
    PlacePollen(*game, kBlue, 400, 300);
    AnimObject2& pollen = *game->pollen.back().anim;
    pollen.SetSpriteCopy(pollen.sprite);
    pollen.sprite->image = &sheet;
    // This update uses up the first picture, which is drawn whole, so every call in the loop can
    // answer with areas.
    game->Update();
    std::vector<Korvo::Rect> areas;
    int moves = 0, stills = 0;
    for (int i = 0; i < 1500; ++i) {
        const Korvo::Rect was = pollen.PlacedRect();
        game->Update();
        const Korvo::Rect is = pollen.PlacedRect();
        ASSERT_GT(is.mWidth, 0);
        areas.clear();
        ASSERT_TRUE(game->ChangedAreas(areas));
        if (was == is) {
            ++stills;
            ASSERT_TRUE(areas.empty()) << "update " << i << ": the pollen stayed on its pixel";
        } else {
            ++moves;
            // The area has to span the old and the new box: the old one to wipe the pollen away,
            // the new one to draw it.
            EXPECT_TRUE(Covers(areas, was.Bounding(is))) << "update " << i;
        }
    }
    // 1500 of the 2000 updates cover about one and a half pixels, so at least one step must show
    // while most updates stay on the same pixel.
    EXPECT_GE(moves, 1);
    EXPECT_GE(stills, 1000);
}

TEST_F(GreatTree, BurstsAndKnockedOffPollenHaveTheGameDrawnWhole)
{
    auto game = MakeGame();
    // The first picture is spent here, so the false at the end comes from the sparkles.
    game->Update();
    Gather(*game, kYellow, 3);
    PlaceInsect(*game, 400, 300);
    game->Update();
    ASSERT_FALSE(game->sparkles.empty());
    std::vector<Korvo::Rect> areas;
    EXPECT_FALSE(game->ChangedAreas(areas));
}

TEST_F(GreatTree, TheFirstTipComesAfter100UpdatesAndForgetsTheGameWhenItGoes)
{
    profiletest::SavesFolder saves;
    profiletest::FakeStages stages{{3}};
    ProfileManager& profiles = ProfileManager::Instance();
    profiles.Load(saves.UsersPath());
    // The tip needs a current user with a new game who has not seen it yet, so the profile is set
    // up before the game is made.
    profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
    profiles.StartNewGame();
    auto game = MakeGame();
    Tick(*game, 99);
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
    game->Update();
    auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTipId(), 0);
    EXPECT_EQ(tip->mDialogListener, static_cast<Korvo::DialogListener*>(game.get()));
    // Destroyed without a Stop, the game leaves its tip reporting to nobody.
    game.reset();
    // The application still holds the tip after the game is gone. A listener left in place would
    // point at freed memory when the tip closes.
    EXPECT_EQ(tip->mDialogListener, nullptr);
    app.KillDialog(TipWidget::kDialogId);
    // The profile manager is a single shared instance, so Mia would otherwise still be there for
    // the next test.
    ProfileManager::DestroyInstance();
}

} // namespace

namespace {

using GreatTreeFactory = GreatTree;

// The factory hands out a game that is already activated, so the state and the hidden cursor are
// checked before any other call. The game comes as a plain pointer and is given back through
// Destroy, after Stop has restored the cursor.
TEST_F(GreatTreeFactory, Id4MakesAStartedGreatTree)
{
    MiniGame* game = MiniGameFactory::Create(4);
    ASSERT_NE(game, nullptr);
    auto* great = dynamic_cast<GreatWidget*>(game);
    ASSERT_NE(great, nullptr);
    EXPECT_EQ(great->state, GreatWidget::kPlaying);
    EXPECT_EQ(app.GetCursor(), GreatWidget::kHiddenCursor) << "started: the pointer is the girl";
    // The host's calls through the interface reach the game's own operations.
    for (int i = 0; i < 30; ++i)
        game->Update();
    EXPECT_EQ(great->spawnClock, 30);
    game->MouseMove(321, 123);
    EXPECT_EQ(great->chain.headX, 321.0f);
    EXPECT_EQ(great->girl.y, 123);
    game->Skip();
    EXPECT_EQ(great->state, GreatWidget::kFinished);
    game->Stop();
    EXPECT_EQ(app.GetCursor(), 0);
    game->Destroy();
}

} // namespace
