/*
 * Draws the rows of a score table held by reference, which must outlive the dialog; the texts are
 * fetched anew at each draw. MarkRow sets up and drops the bar and sparkles for the constructor,
 * Deactivate and the reset button, and the updates and Draw go by the state it leaves. The
 * background and caption pictures are held only between Activate and Deactivate, while the layout
 * and row places are set once in the constructor.
 */
#include "game/ui/dialogs/HighScoresDialog.h"

#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/effects/IniParticleSystem.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/UiValues.h"
#include "graphics/Graphics.h"
#include "graphics/Font.h"
#include "graphics/MemoryImage.h"

using namespace Korvo;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Names reach from x 155 to 603, just short of the scores, which run from 610 to 894.
constexpr int kNameWidth = 448;
constexpr int kScoreWidth = 284;
constexpr float kParticleSteps = 50.0f;

} // namespace

HighScoresDialog::HighScoresDialog(ScoreTable& table, int highlightRow)
    : BaseDialogWidget(kDialogId, true), mHighlightRow(highlightRow), mTable(table)
{
    for (int i = 0; i < kRows; ++i)
        mRowPlaces[static_cast<size_t>(i)] = PlaceOf(i);
    Resize(0, 0, kScreenWidth, kScreenHeight);
    mUI.Load("UI/HighScores.txt", this);
    // Loaded ahead of MarkRow, which places and restarts the bar when a row is marked.
    mUserBar.LoadFromFile("data/userbar.anim");
    MarkRow(highlightRow);
    // The colour travels as the x of a point; without that point the packed word is 0. The cast
    // keeps the bits of a negative x.
    const Point* colour = mUI.GetPoint("ListColor");
    mListColor = ColorOfWord(colour != nullptr ? static_cast<uint32_t>(colour->mX) : 0);
    const Point* caption = mUI.GetPoint("CaptionPos");
    mCaptionY = caption != nullptr ? caption->mY : 0;
}

HighScoresDialog::~HighScoresDialog() = default;

HighScoresDialog::RowPlace HighScoresDialog::PlaceOf(int row)
{
    const int y = 246 + 40 * row;
    return RowPlace{Point(155, y), Point(610, y)};
}

// Row 2 has its text at y 326 and its bar at 319, 7 higher.
Point HighScoresDialog::BarPlace(int row) { return Point(530, 246 + 40 * row - 7); }

void HighScoresDialog::MarkRow(int row)
{
    // Only a row of the table can be marked.
    mHighlightRow = row >= 0 && row < kRows ? row : -1;
    // The old sparkles go first, so unmarking leaves none and marking another row starts a new
    // system at its place.
    mParticles.reset();
    if (mHighlightRow != -1) {
        const Point at = BarPlace(mHighlightRow);
        mUserBar.SetPosition(at.mX, at.mY);
        mUserBar.Restart();
        mParticles = std::make_unique<IniParticleSystem>("particles/highscores.ini", kParticleSteps);
        mParticles->SetImage(GetImageById(IMAGE_PARTICLES));
        mParticles->Start(static_cast<float>(at.mX), static_cast<float>(at.mY));
    }
    MarkDirty();
}

void HighScoresDialog::Activate()
{
    mBackground.Load("images/highscore");
    mBackground.x = 0;
    mBackground.y = 0;
    mCaption.Load("images/loc/highscores");
    const MemoryImage* caption = mCaption.GetImage();
    // A caption 401 wide gives 512 - 200 = 312; without a picture x is 512.
    mCaption.x = static_cast<float>(kScreenWidth / 2 - (caption != nullptr ? caption->GetWidth() / 2 : 0));
    mCaption.y = static_cast<float>(mCaptionY);
    gamesound::PlayMenuMusic();
}

void HighScoresDialog::Deactivate()
{
    mBackground.ReleaseImage();
    mCaption.ReleaseImage();
    // A row marked for the visit after a finished game is not marked on the
    // next visit.
    MarkRow(-1);
}

void HighScoresDialog::Update()
{
    BaseDialogWidget::Update();
    if (mHighlightRow != -1)
        mUserBar.Update();
    if (mParticles != nullptr)
        mParticles->Update();
    // When the app drives the fractional updates, a step here would move the sparkles twice;
    // otherwise each update stands for one whole step.
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    MarkDirty();
}

void HighScoresDialog::UpdateF(float step)
{
    BaseDialogWidget::UpdateF(step);
    if (mParticles != nullptr)
        mParticles->UpdateF(step);
}

std::u16string HighScoresDialog::NameText(int row) const
{
    // A row without an entry gives an empty text, so it is drawn blank.
    const ScoreEntry* entry = mTable.GetRow(row);
    return entry != nullptr ? entry->name : std::u16string();
}

std::u16string HighScoresDialog::ScoreText(int row) const
{
    const ScoreEntry* entry = mTable.GetRow(row);
    return entry != nullptr ? FormatWithCommas(entry->score) : std::u16string();
}

void HighScoresDialog::Draw(Graphics* g)
{
    mBackground.Draw(*g, 255.0f);
    mCaption.Draw(*g, 255.0f);
    mUI.DrawImages(*g, 0);
    if (mHighlightRow != -1)
        mUserBar.Draw(g);
    // The bar is already drawn and lies under the texts, while the sparkles come last, over them;
    // without the font only the rows are left out.
    if (Font* font = GetFontById(FONT_DEFAULT)) {
        g->SetFont(font);
        g->SetColor(mListColor);
        DrawRows(*g);
    }
    if (mParticles != nullptr)
        mParticles->Draw(g);
}

void HighScoresDialog::DrawRows(Graphics& g) const
{
    for (int i = 0; i < kRows; ++i) {
        const RowPlace& place = mRowPlaces[static_cast<size_t>(i)];
        g.WriteWordWrapped(Rect(place.name.mX, place.name.mY, kNameWidth, 0), NameText(i));
        g.WriteWordWrapped(Rect(place.score.mX, place.score.mY, kScoreWidth, 0), ScoreText(i));
    }
}

void HighScoresDialog::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    if (id == kBackButton) {
        // Over the board the pop-up is the board's: it answers through its
        // listener, which removes the pop-up and leaves the board.
        if (mBackListener != nullptr) {
            mBackListener->DialogButtonDepress(kDialogId, kBackButton);
            return;
        }
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(mParams[0] == 1 ? ScreenCode::kHighScoresToMainMenu
                                                        : ScreenCode::kBackToScreenLeft);
    } else if (id == kResetButton) {
        // Without the services, or when the question is not confirmed, table and mark stay as they
        // are.
        if (gGameServices == nullptr || !gGameServices->ShowMessageBox(kResetQuestion))
            return;
        MarkRow(-1);
        mTable.Reset();
    }
}

void HighScoresDialog::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}
