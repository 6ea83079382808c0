// The level-complete dialog over a player's progress: the numbers it
// prepares, the reveal started once it is shown, the game total that the
// stored total matches after the bonus, and the bonus kept when "Ok" closes
// the dialog before its number showed.
#include "game/ui/dialogs/LevelCompleteWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/TextTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/UIDescription.h"
#include "graphics/Graphics.h"
#include "tests/game/profile/ProfileTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FakeProgress : RevealProgressSource {
    void StartRevealEffect(int step, ParticleSystemListener& to) override
    {
        started.push_back(step);
        listener = &to;
    }
    void PlayOne()
    {
        for (float f : {0.5f, 0.97f, 1.0f})
            listener->OnParticleProgress(0, f);
    }
    std::vector<int> started;
    ParticleSystemListener* listener = nullptr;
};

struct LevelCompleteFixture : ::testing::Test, uitest::RunningApp {
    LevelCompleteFixture()
    {
        std::string ui = "[Main]\nID=15\nModal=1\nBeginX=512\nBeginY=384\nEndX=512\nEndY=-400\nSpeed=1000\nPosition=512,384,600,500\n"
                         "[Ok]\nType=Button\nID=0\nPosition=250,440,100,40\n[GirlPos]\nType=Point\nX=40\nY=60\n";
        for (const char* name : {"ScoreLbl", "TimeLbl", "PearlsLbl", "TotalScoreLbl", "GameScoreLbl", "LevelLbl",
                                 "ScoreLblValue", "TimeLblValue", "PearlsLblValue", "TotalScoreLblValue",
                                 "GameScoreLblValue"})
            ui += std::string("[") + name + "]\nType=Link\nCaption=" + name + "\nPosition=300,100,200,30\n";
        Write("ui/LevelComplete.txt", ui);
        Write("termins.txt", "[Tally]\nGameScoreLbl=Game score\nLevelCompleteFinalScore=Final score\n");
        TextTable::Instance().Load("termins.txt");
        ProfileManager& profiles = ProfileManager::Instance();
        profiles.Load(saves.UsersPath());
        profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
        profiles.StartNewGame();
        profiles.AddTotalScore(12000);
    }
    ~LevelCompleteFixture() override
    {
        ProfileManager::DestroyInstance();
        TextTable::Free();
    }
    int Total() const { return ProfileManager::Instance().GetProgress()->totalScore; }

    profiletest::SavesFolder saves;
    profiletest::FakeStages stages{{3}};
    FakeProgress progress;
    LevelTally tally{10, 7, 300, 4200, 1500};
};

using LevelComplete = LevelCompleteFixture;

std::u16string TextOf(LevelCompleteWidget_t& dialog, int step) { return dialog.ValueLabel(step)->mLabel; }

// Updates until the dialog is shown (it flies in first).
void UntilShown(LevelCompleteWidget_t& dialog)
{
    for (int i = 0; i < 100 && dialog.mState != FlyWidget_t::kShown; ++i)
        dialog.Update();
    ASSERT_EQ(dialog.mState, FlyWidget_t::kShown);
}

TEST_F(LevelComplete, PreparesItsNumbersHiddenAndRevealsThemOnceShown)
{
    LevelCompleteWidget_t dialog("ui/LevelComplete.txt", tally, &progress);
    EXPECT_EQ(dialog.mId, 15);
    EXPECT_EQ(TextOf(dialog, 0), u"4,200");
    EXPECT_EQ(TextOf(dialog, 1), u"1,500");
    EXPECT_EQ(TextOf(dialog, 2), u"7/10");
    EXPECT_EQ(TextOf(dialog, 3), u"5,700");
    EXPECT_EQ(TextOf(dialog, 4), u"13,500"); // the game total with the bonus in it
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(dialog.ValueLabel(i)->mVisible);
    EXPECT_TRUE(progress.started.empty());

    UntilShown(dialog);
    dialog.Update();
    EXPECT_EQ(progress.started, std::vector<int>{0});
    for (int i = 0; i < 5; ++i)
        progress.PlayOne();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(dialog.ValueLabel(i)->mVisible);
    EXPECT_EQ(Total(), 13500);
    dialog.Update();
    EXPECT_EQ(progress.started.size(), 5u);
}

TEST_F(LevelComplete, ScoresNearTheLargestIntStayThereInsteadOfWrapping)
{
    // A player file edited by hand or damaged: the sums saturate.
    ProfileManager::Instance().GetProgress()->totalScore = 2147483632;
    const LevelTally big{10, 7, 300, 2147483000, 1500};
    LevelCompleteWidget_t dialog("ui/LevelComplete.txt", big, &progress);
    EXPECT_EQ(TextOf(dialog, 3), u"2,147,483,647");
    EXPECT_EQ(TextOf(dialog, 4), u"2,147,483,647");
    UntilShown(dialog);
    dialog.Update();
    for (int i = 0; i < 5; ++i)
        progress.PlayOne();
    EXPECT_EQ(Total(), 2147483647);
}

TEST_F(LevelComplete, OkBeforeTheBonusShowsStillGivesItOnce)
{
    struct Case {
        const char* what;
        int revealedBeforeOk;
    };
    const Case cases[] = {{"Ok at once", 0}, {"Ok after the level score", 1}, {"Ok after the bonus", 2}};
    for (const Case& c : cases) {
        ProfileManager::Instance().GetProgress()->totalScore = 12000;
        FakeProgress source;
        std::vector<std::pair<int, int>> heard;
        struct Listener : Korvo::DialogListener {
            explicit Listener(std::vector<std::pair<int, int>>& h) : heard(h) {}
            void DialogButtonPress(int, int) override {}
            void DialogButtonDepress(int d, int b) override { heard.emplace_back(d, b); }
            std::vector<std::pair<int, int>>& heard;
        } listener(heard);
        {
            LevelCompleteWidget_t dialog("ui/LevelComplete.txt", tally, &source);
            dialog.mDialogListener = &listener;
            UntilShown(dialog);
            dialog.Update();
            for (int i = 0; i < c.revealedBeforeOk; ++i)
                source.PlayOne();
            dialog.ButtonDepress(0);
            EXPECT_TRUE(dialog.Closing()) << c.what;
            // 50 updates of fade, then it flies out and reports result 1.
            for (int i = 0; i < 200 && heard.empty(); ++i)
                dialog.Update();
            EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{15, 1}})) << c.what;
            EXPECT_EQ(Total(), 13500) << c.what;
            // Effects still running after the close add nothing.
            if (source.listener != nullptr)
                source.PlayOne();
        }
        EXPECT_EQ(Total(), 13500) << c.what;
    }
}

// The captions stand down one column and the values down the other, spread
// evenly from the column's top and centred across it, wherever the file
// wrote them.
TEST_F(LevelComplete, TheLabelsStandInTheirTwoColumns)
{
    std::string ui = "[Main]\nID=15\nModal=1\nPosition=512,384,600,500\n[Ok]\nType=Button\nID=0\n"
                     "[ButtonsXY]\nType=Point\nX=200\nY=100\n[ButtonsWH]\nType=Point\nX=240\nY=250\n"
                     "[Buttons2XY]\nType=Point\nX=440\nY=100\n[Buttons2WH]\nType=Point\nX=120\nY=250\n";
    const char* captions[] = {"ScoreLbl", "TimeLbl", "PearlsLbl", "TotalScoreLbl", "GameScoreLbl"};
    const char* values[] = {"ScoreLblValue", "TimeLblValue", "PearlsLblValue", "TotalScoreLblValue",
                            "GameScoreLblValue"};
    for (int i = 0; i < 5; ++i) {
        // Scattered, and the values' widths uneven.
        ui += std::string("[") + captions[i] + "]\nType=Link\nPosition=" + std::to_string(7 * i) + ",9,200,30\n";
        ui += std::string("[") + values[i] + "]\nType=Link\nPosition=3,400," + std::to_string(100 + 4 * i) + ",30\n";
    }
    ui += "[LevelLbl]\nType=Link\nPosition=11,12,300,40\n";
    Write("ui/Columns.txt", ui);
    LevelCompleteWidget_t dialog("ui/Columns.txt", tally, &progress);
    // Five labels of 30 in 250: a gap of 20 after each, the first at the top.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Korvo::Widget* caption = dialog.GetUIDescription().GetWidget(captions[i]);
        const Korvo::Widget* value = dialog.ValueLabel(i);
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(caption->mY, 100 + 50 * i);
        EXPECT_EQ(caption->mX, 200 + (240 - 200) / 2);
        EXPECT_EQ(value->mY, 100 + 50 * i);
        EXPECT_EQ(value->mX, 440 + (120 - value->mWidth) / 2);
    }
    // The level's name is no line of the tally.
    const Korvo::Widget* level = dialog.GetUIDescription().GetWidget("LevelLbl");
    EXPECT_EQ(level->mX, 11);
    EXPECT_EQ(level->mY, 12);
}

// On the screen the Ok and the labels come in with the tally's fade and go
// out with it: barely there on the first frame, whole once the tally is,
// fading again after the Ok is pressed.
TEST_F(LevelComplete, ItsOkAndItsLabelsFadeWithTheTallyOnTheScreen)
{
    WritePicture(env.mDir / "images/ok.png", 100, 40, 0xFF80E040u);
    Write("ui/OkFade.txt", "[Main]\nID=15\nModal=1\nPosition=320,240,400,300\nBeginX=320\nBeginY=240\n"
                           "EndX=320\nEndY=240\nSpeed=1000\n"
                           "[Ok]\nType=Button\nID=0\nImage=images/ok.png\nNormalRect=0,0,100,40\n"
                           "Position=150,240,100,40\n"
                           "[ScoreLbl]\nType=Link\nCaption=Score\nColor=0x40FF40\nOverColor=0x40FF40\n"
                           "Position=20,20,200,40\n");
    // The screen behind, drawn anew each frame as the board is.
    struct Backdrop : Korvo::Widget {
        void Update() override
        {
            Widget::Update();
            MarkDirty();
        }
        void Draw(Korvo::Graphics* g) override
        {
            g->SetColor(Korvo::Color(16, 16, 16));
            g->FillRect(0, 0, mWidth, mHeight);
        }
    } backdrop;
    backdrop.Resize(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->AddWidget(&backdrop);
    auto* dialog = new LevelCompleteWidget_t("ui/OkFade.txt", tally, &progress);
    Korvo::Widget* ok = dialog->GetUIDescription().GetWidget("Ok");
    auto* caption = dynamic_cast<Korvo::HyperlinkWidget*>(dialog->GetUIDescription().GetWidget("ScoreLbl"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(caption, nullptr);
    // The game's labels write with image fonts.
    const std::string font = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";
    std::filesystem::create_directories(env.mDir / "fonts");
    std::filesystem::copy_file(font, env.mDir / "fonts/DejaVuSans12");
    std::filesystem::copy_file(font + ".tga", env.mDir / "fonts/DejaVuSans12.tga");
    Korvo::Font* letterFont = UIDescription::GetFont(-1, "fonts/DejaVuSans12");
    ASSERT_NE(letterFont, nullptr);
    caption->SetFont(letterFont);
    int letters = 0;
    app.AddDialogWidget(dialog); // over the screen behind
    app.mLoaded = true;
    app.mRunning = true;
    app.RestartFrameTiming();
    // How much greener the Ok's middle is than the box beside it, in the
    // next frame presented.
    auto okContrast = [&] {
        const size_t presents = env.mHost.PresentCount();
        for (int i = 0; i < 400 && env.mHost.PresentCount() == presents; ++i) {
            env.mClock.AdvanceMs(5);
            app.UpdateAppStep();
        }
        EXPECT_GT(env.mHost.PresentCount(), presents);
        const platform::HeadlessFrame frame = env.mHost.LastFrame();
        const Korvo::Point at = ok->GetAbsPos();
        auto green = [&](int x, int y) { return static_cast<int>((frame.At(x, y) >> 8) & 0xFF); };
        // The caption's letters: its pixels far greener than the box.
        const Korvo::Point cap = caption->GetAbsPos();
        const int box = green(cap.mX + caption->mWidth - 1, cap.mY);
        letters = 0;
        for (int y = cap.mY; y < cap.mY + caption->mHeight; ++y)
            for (int x = cap.mX; x < cap.mX + caption->mWidth; ++x)
                letters += green(x, y) > box + 120;
        return green(at.mX + 20, at.mY + 20) - green(at.mX - 20, at.mY + 20);
    };
    auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            env.mClock.AdvanceMs(5);
            app.UpdateAppStep();
        }
    };
    runUntil([&] { return dialog->Fade() == 255.0f; });
    const int whole = okContrast();
    EXPECT_GT(whole, 60) << "the Ok stands out from the whole tally";
    EXPECT_GT(letters, 10) << "the caption's letters show on the whole tally";
    // Once more from the start.
    app.KillDialog(LevelCompleteWidget_t::kDialogId);
    dialog = new LevelCompleteWidget_t("ui/OkFade.txt", tally, &progress);
    ok = dialog->GetUIDescription().GetWidget("Ok");
    caption = dynamic_cast<Korvo::HyperlinkWidget*>(dialog->GetUIDescription().GetWidget("ScoreLbl"));
    caption->SetFont(letterFont);
    app.AddDialogWidget(dialog);
    EXPECT_LT(okContrast(), whole / 4) << "the Ok on the tally's first frame";
    EXPECT_EQ(letters, 0) << "the caption on the tally's first frame";
    runUntil([&] { return dialog->Fade() == 255.0f; });
    EXPECT_NEAR(okContrast(), whole, 2) << "the Ok with the whole tally";
    dialog->ButtonDepress(0);
    runUntil([&] { return dialog->Fade() <= 30.0f; });
    EXPECT_LT(okContrast(), whole / 4) << "the Ok as the tally fades out";
    EXPECT_EQ(letters, 0) << "the caption as the tally fades out";
    app.KillDialog(LevelCompleteWidget_t::kDialogId);
    app.UpdateApp();
    app.mWidgetManager->RemoveWidget(&backdrop);
    ReleaseUiFonts();
}

TEST_F(LevelComplete, TheGameFinishedFlagRenamesTheLastLine)
{
    LevelCompleteWidget_t dialog("ui/LevelComplete.txt", tally, &progress);
    auto* caption = dynamic_cast<Korvo::HyperlinkWidget*>(dialog.GetUIDescription().GetWidget("GameScoreLbl"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->mLabel, u"Game score");
    dialog.SetGameFinished(true);
    EXPECT_EQ(caption->mLabel, u"Final score");
    dialog.SetGameFinished(false);
    EXPECT_EQ(caption->mLabel, u"Game score");
}

// The heroine on the tally has her wings, behind her between her
// shoulders, and they beat while the tally counts.
TEST_F(LevelComplete, TheHeroineHasWingsThatBeatWhileItCounts)
{
    LevelCompleteWidget_t dialog("ui/LevelComplete.txt", tally, &progress);
    const EffectWings* wings = dialog.mDoll.Wings();
    ASSERT_NE(wings, nullptr) << "the heroine has no wings";
    EXPECT_EQ(dialog.mDoll.x, 40);
    EXPECT_FLOAT_EQ(wings->x, 40.0f + ClothesDoll::kWingsX);
    EXPECT_FLOAT_EQ(wings->y, 60.0f + ClothesDoll::kWingsY);
    bool folded = false;
    for (int i = 0; i < 200 && !folded; ++i) {
        dialog.Update();
        dialog.UpdateF(1.0f);
        folded = wings->scaleX < 1.0f;
    }
    EXPECT_TRUE(folded) << "the wings never moved";
}

#ifdef KORVO_PROGRAM_DIR
// The heroine is drawn for the clothes screen's full height. In the tally,
// as the shipped description places the shipped doll picture, she stands
// in the panel's niche, inside the box, and keeps most of its height.
TEST_F(LevelComplete, TheShippedDollStandsInItsNicheInsideTheBox)
{
    namespace fs = std::filesystem;
    const fs::path program = KORVO_PROGRAM_DIR;
    const auto overwrite = fs::copy_options::overwrite_existing;
    fs::copy_file(program / "ui/LevelComplete.txt", env.mDir / "ui/LevelComplete.txt", overwrite);
    fs::create_directories(env.mDir / "images/clothes");
    fs::copy_file(program / "images/clothes_girl.png", env.mDir / "images/clothes/girl.png", overwrite);
    Write("clothes.txt", "[girl]\nImageRoom=girl\nDrawInfo=0,0,0,0,0,0\n");
    ASSERT_TRUE(gClothesCatalog.Load("clothes.txt"));
    gClothesCatalog.LoadImages();
    ASSERT_NE(gClothesCatalog.FindItem("girl")->GetImage(), nullptr);

    LevelCompleteWidget_t dialog("ui/LevelComplete.txt", tally, &progress);
    const Korvo::Rect doll = dialog.mDoll.DrawnRect();
    const Korvo::Point* at = dialog.GetUIDescription().GetPoint("GirlPos");
    const Korvo::Point* size = dialog.GetUIDescription().GetPoint("GirlSize");
    ASSERT_NE(at, nullptr);
    ASSERT_NE(size, nullptr);
    ASSERT_GT(doll.mHeight, 0);
    EXPECT_GE(doll.mX, at->mX);
    EXPECT_GE(doll.mY, at->mY);
    EXPECT_LE(doll.mX + doll.mWidth, at->mX + size->mX);
    EXPECT_LE(doll.mY + doll.mHeight, at->mY + size->mY);
    EXPECT_GE(doll.mHeight, size->mY * 9 / 10);
    // The niche lies inside the box.
    EXPECT_GE(at->mX, 0);
    EXPECT_GE(at->mY, 0);
    EXPECT_LE(at->mX + size->mX, dialog.mWidth);
    EXPECT_LE(at->mY + size->mY, dialog.mHeight);
    gClothesCatalog.Load("gone.txt");
}
#endif

} // namespace
