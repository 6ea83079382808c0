/*
 * Runs the simple mode's level list. Activate allocates the images, counts the pages and builds
 * page 0; BuildPage chooses the first card, then shows the cards and renders a preview for each
 * level on the page. Choosing a card writes its stage and position into the progress record, which
 * is how Play knows its level. Draw paints the background, and the overlay pass puts the previews
 * on the cards. The arrows change only mSavedTileset and the progress record; the tileset manager
 * is told when the list is left.
 */
#include "game/screens/SimpleWidget.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/profile/ProfileManager.h"
#include "game/screens/SimplePaging.h"
#include "game/ui/RadioButton.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

#include <string>

using namespace Korvo;

namespace {

// Points into the current progress record rather than at a copy, so it is fetched anew for each
// use. Null when there is no progress record, which RecordCount turns into 0.
const std::vector<LevelRecord>* Records()
{
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    return record != nullptr ? &record->levelRecords : nullptr;
}

int RecordCount()
{
    const std::vector<LevelRecord>* records = Records();
    return records != nullptr ? static_cast<int>(records->size()) : 0;
}

bool HasRecordFor(int levelIndex) { return ProfileManager::Instance().FindLevelRecord(levelIndex) != nullptr; }

} // namespace

SimpleWidget_t::SimpleWidget_t() : BaseDialogWidget(kDialogId, false)
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    mUI.Load("UI/SimpleUI.txt", this);
    // The cast leaves null for a widget that is not a radio button, so every use of a card checks
    // for it. Cards are indexed from 0 but named and numbered from 1: index 0 is "CB1" and answers
    // to id 1 in CheckboxChecked.
    for (int i = 0; i < kCards; ++i)
        mCards[static_cast<size_t>(i)] = dynamic_cast<RadioButton*>(mUI.GetWidget("CB" + std::to_string(i + 1)));
    mPrevPage = dynamic_cast<ButtonWidget*>(mUI.GetWidget("PrevPage"));
    mNextPage = dynamic_cast<ButtonWidget*>(mUI.GetWidget("NextPage"));
    mLayout.InitGraphics();
    mEffects.mOwning = true;
}

SimpleWidget_t::~SimpleWidget_t() = default;

// Finds the label by name at each call and does nothing when the name does not lead to a
// ButtonWidget, so a screen description may leave a label out.
void SimpleWidget_t::SetLabel(const char* name, const std::u16string& text, bool visible)
{
    if (auto* label = dynamic_cast<ButtonWidget*>(mUI.GetWidget(name))) {
        label->mLabel = text;
        label->SetVisible(visible);
        label->MarkDirty();
    }
}

void SimpleWidget_t::Activate()
{
    // The board fades its own music out as it leaves for the list.
    gamesound::PlayMenuMusic();
    // The arrows start from the tileset in use; -1 stands for no tileset manager.
    mSavedTileset = gTilesetManager != nullptr ? gTilesetManager->GetCurrentIndex() : -1;
    // The images must exist before BuildPage runs, because RenderPreview returns without drawing
    // when its preview or the work image is missing.
    for (auto& preview : mPreviews) {
        preview = std::make_unique<MemoryImage>();
        preview->Create(kPreviewWidth, kPreviewHeight);
    }
    mWorkImage = std::make_unique<MemoryImage>();
    mWorkImage->Create(1024, 768);
    // The count is taken once per activation. It and mPage have to be set before BuildPage and
    // UpdatePageButtons, which read them.
    mPageCount = simplepaging::PageCount(RecordCount());
    mPage = 0;
    ShowTileset();
    KeepLayouts();
    BuildPage(0);
    UpdatePageButtons();
}

void SimpleWidget_t::KeepLayouts() const
{
    // A page turned draws its previews from memory: the layouts of every
    // level the list holds (a few small files, shared by many levels) are
    // read now, as the list starts, and kept. Drawing every page's previews
    // here instead would make the start several times slower.
    const StageList* stages = gStagesSimple;
    const int total = stages != nullptr ? stages->GetTotalLevelCount() : 0;
    for (int level = 0; level < total; ++level)
        if (const StageLevel* record = stages->GetLevelByGlobalIndex(level))
            IniFile_t::KeepFile(std::string(Layout_t::kLayoutsFolder) + record->mLayout);
}

// From here until the next Activate the image pointers are null; RenderPreview and
// DrawOverlayPriority both test for that and skip the card.
void SimpleWidget_t::Deactivate()
{
    for (auto& preview : mPreviews)
        preview.reset();
    mWorkImage.reset();
}

// Previous is off on the first page and Next on the last. With no pages, 0 >= -1 holds, so both
// are off, as they are with a single page.
void SimpleWidget_t::UpdatePageButtons()
{
    if (mPrevPage != nullptr)
        mPrevPage->SetDisabled(mPage == 0);
    if (mNextPage != nullptr)
        mNextPage->SetDisabled(mPage >= mPageCount - 1);
}

// Shows one page of levels; page 2 covers levels 12 to 17. The caller sets mPage to the same page
// first, because CheckboxChecked works from mPage and not from this argument.
void SimpleWidget_t::BuildPage(int page)
{
    // Each page starts with its first card chosen, so the labels and the progress record do not
    // stay on a level of the page before.
    CheckboxChecked(1, true);
    mLastCard = 0;
    const StageList* stages = gStagesSimple;
    const int total = stages != nullptr ? stages->GetTotalLevelCount() : 0;
    for (int i = 0; i < kCards; ++i) {
        RadioButton* card = Card(i);
        const int level = page * kCards + i;
        const bool exists = level >= 0 && level < total;
        if (card != nullptr)
            card->SetVisible(exists);
        if (!exists)
            continue;
        if (card != nullptr)
            card->SetDisabled(!HasRecordFor(level));
        // Ends as the index of the last card with a level, the bound for the overlay's loop. With
        // 15 levels, page 2 fills cards 0 to 2 and leaves 2 here. On a page without levels it
        // stays 0, and the overlay skips that card because it is hidden.
        mLastCard = i;
        RenderPreview(i, level);
    }
    MarkDirty();
}

// Draws the level's layout at full size into the shared work image, then shrinks that to the
// card's picture, 1024 by 768 down to 207 by 125. Width and height shrink by different factors,
// about 4.9 and 6.1.
void SimpleWidget_t::RenderPreview(int card, int globalLevel)
{
    MemoryImage* preview = mPreviews[static_cast<size_t>(card)].get();
    if (preview == nullptr || mWorkImage == nullptr)
        return;
    const StageLevel* level = gStagesSimple != nullptr ? gStagesSimple->GetLevelByGlobalIndex(globalLevel) : nullptr;
    Graphics work(mWorkImage.get());
    // The work image still holds the last card's layout and must be emptied first, or its tiles
    // would show through in this preview.
    work.ClearRect(Rect(0, 0, mWorkImage->GetWidth(), mWorkImage->GetHeight()));
    // A layout that does not load leaves the layout empty: an empty preview.
    if (level != nullptr && mLayout.LoadLayout(level->mLayout)) {
        mLayout.ShowPreviewFaces();
        mLayout.Draw(&work);
    }
    // One layout object serves all the cards, so its tiles are dropped as soon as they are drawn.
    mLayout.ClearItems();
    Graphics small(preview);
    // Cleared even when there is no layout to show; otherwise the card would keep the picture of
    // the page before.
    small.ClearRect(Rect(0, 0, kPreviewWidth, kPreviewHeight));
    small.DrawImage(mWorkImage.get(), Rect(0, 0, kPreviewWidth, kPreviewHeight),
                    Rect(0, 0, mWorkImage->GetWidth(), mWorkImage->GetHeight()));
    // Sampled at every frame where it lies: the samples are made here, as
    // the list or its page is built, not by the first frames that show it.
    if (!DrawsPreviewsWhole())
        preview->KeepWholePixelSamples();
}

// False without an application object, so the previews then go through DrawImageF and
// RenderPreview prepares their samples. Both callers must use the same answer for the samples to
// match the way of drawing.
bool SimpleWidget_t::DrawsPreviewsWhole()
{
    return gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerated();
}

// Makes the record behind card id (1 to 6) of page mPage the chosen one and fills the labels from
// it. The unchecking of a card is ignored, since the card checked in its place does the work.
// BuildPage also calls this directly.
void SimpleWidget_t::CheckboxChecked(int id, bool checked)
{
    if (!checked)
        return;
    const std::vector<LevelRecord>* records = Records();
    const int index = simplepaging::RecordForCard(mPage, id, RecordCount());
    if (records == nullptr || index < 0) {
        // No record behind this card: nothing is chosen, and the labels say
        // nothing about a level.
        for (RadioButton* card : mCards)
            if (card != nullptr)
                card->SetChecked(false, false);
        mChosenRecord = -1;
        SetLabel("ScoreLbl", std::u16string());
        SetLabel("TimeLbl", std::u16string(), false);
        SetLabel("LevelNameLbl", std::u16string());
        SetLabel("LevelLbl", std::u16string());
        return;
    }
    for (int i = 0; i < kCards; ++i)
        if (RadioButton* card = Card(i))
            card->SetChecked(i + 1 == id, false);
    // A position in the record list, not a level number; the level is the record's own levelIndex,
    // and the name and number labels go by that.
    mChosenRecord = index;
    const LevelRecord& chosen = (*records)[static_cast<size_t>(index)];
    const int levelIndex = chosen.levelIndex;
    // A best score of 0 counts as not played yet, so there is no time to show and its label is
    // hidden.
    if (chosen.bestScore != 0) {
        SetLabel("ScoreLbl", FormatText(GetText("BestScore"), {FormatWithCommas(chosen.bestScore)}));
        SetLabel("TimeLbl", simplepaging::BestTimeText(chosen.bestTime), true);
    } else {
        SetLabel("ScoreLbl", GetText("NotPlayed"));
        SetLabel("TimeLbl", std::u16string(), false);
    }
    const StageList* stages = gStagesSimple;
    const StageLevel* level = stages != nullptr ? stages->GetLevelByGlobalIndex(levelIndex) : nullptr;
    SetLabel("LevelNameLbl", level != nullptr ? GetText(level->mName) : std::u16string());
    int stage = 0;
    int position = 0;
    // Stage and position count from 0 and are shown from 1: stage 0, position 4 reads as 1 and 5.
    if (stages != nullptr && stages->GetStageAndPosition(levelIndex, stage, position)) {
        SetLabel("LevelLbl", FormatText(GetText("LevelIndex"), {stage + 1, position + 1}));
        // The choice is stored here, at once. Play hands no level to the screen switch, so the
        // record must already name the right one by then.
        if (ProgressRecord* progress = ProfileManager::Instance().GetProgress()) {
            progress->stageIndex = stage;
            progress->levelPosition = position;
        }
    } else {
        // A record of a level the list no longer holds: shown, not playable.
        SetLabel("LevelLbl", std::u16string());
        mChosenRecord = -1;
    }
}

void SimpleWidget_t::Update()
{
    BaseDialogWidget::Update();
    mEffects.Update();
    // Drawn every frame; but with no effect playing nothing on the list
    // moves, and its drawing touches no pixel (a card, label or button that
    // changes marks the whole screen itself).
    if (mEffects.IsEmpty())
        MarkDirtyArea(Rect());
    else
        MarkDirty();
}

void SimpleWidget_t::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    // The black shows only where the background leaves a gap: under an
    // opaque one over the whole screen it is not drawn at all.
    if (!mUI.CoversWhole(*g, 0, mWidth, mHeight))
        g->FillRect(0, 0, mWidth, mHeight);
    mUI.DrawImages(*g, 0);
    const Korvo::Point* tileAt = mUI.GetPoint("TilesetTile");
    if (MemoryImage* tile = TilesetTile(); tile != nullptr && tileAt != nullptr)
        g->DrawImage(tile, tileAt->mX, tileAt->mY);
    mEffects.Draw(g);
    // The previews are not drawn here; this asks for the overlay pass, where DrawOverlayPriority
    // places them on the cards.
    DeferOverlay(0);
}

void SimpleWidget_t::DrawOverlayPriority(Graphics* g)
{
    const bool whole = DrawsPreviewsWhole();
    for (int i = 0; i <= mLastCard && i < kCards; ++i) {
        RadioButton* card = Card(i);
        MemoryImage* preview = mPreviews[static_cast<size_t>(i)].get();
        // A locked level has a rendered preview too, but its disabled card is left without the
        // picture.
        if (card == nullptr || preview == nullptr || !card->mVisible || card->mDisabled)
            continue;
        // Overlays are drawn in the widget's own coordinates.
        const int x = card->mX + 31;
        // The offsets 31 and 54 place the picture inside the card: a card at (100, 200) has its
        // preview at (131, 254).
        const int y = card->mY + 54;
        if (whole)
            g->DrawImage(preview, x, y);
        else
            g->DrawImageF(preview, static_cast<float>(x), static_cast<float>(y));
    }
}

// For tileset 3 the key is "TilesetName3". Index -1, or a name the table lacks, falls back to the
// general caption.
void SimpleWidget_t::ShowTileset()
{
    const std::string key = "TilesetName" + std::to_string(mSavedTileset);
    if (mSavedTileset >= 0 && TextTable::Instance().HasText(key))
        SetLabel("Tileset", GetText(key));
    else
        SetLabel("Tileset", GetText("Tileset"));
}

// Goes by the arrows' choice and not by the manager's current tileset, so the tile shown changes
// with each press though nothing has been selected yet. Null when there is no manager or no such
// tileset.
Korvo::MemoryImage* SimpleWidget_t::TilesetTile() const
{
    const Tileset* tileset = gTilesetManager != nullptr ? gTilesetManager->GetTileset(mSavedTileset) : nullptr;
    return tileset != nullptr ? tileset->GetPreviewImage(0) : nullptr;
}

// Makes the arrows' choice the current tileset; it does not bring back an earlier one. Both ways
// out call it before switching screens. Nothing is selected again when the choice is already
// current.
void SimpleWidget_t::RestoreTileset() const
{
    if (gTilesetManager != nullptr && mSavedTileset >= 0 && gTilesetManager->GetCurrentIndex() != mSavedTileset)
        gTilesetManager->Select(mSavedTileset);
}

void SimpleWidget_t::ButtonDepress(int id)
{
    gamesound::PlayByName(id == kPrevTileset || id == kNextTileset ? "PrevNext" : "MouseDown", true);
    ProgressRecord* progress = ProfileManager::Instance().GetProgress();
    const int tilesets = gTilesetManager != nullptr ? gTilesetManager->GetCount() : 0;
    switch (id) {
    case kBack:
        RestoreTileset();
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(ScreenCode::kSimpleListToMainMenu);
        break;
    case kPlay:
        // Nothing chosen (no record on the page): nothing to play.
        if (mChosenRecord < 0)
            break;
        RestoreTileset();
        // A game started from the list counts its score from 0; the stage and position set by
        // CheckboxChecked stay.
        if (progress != nullptr) {
            progress->totalScore = 0;
            progress->levelScore = 0;
        }
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(ScreenCode::kSimpleListToBoard);
        break;
    case kPrevTileset:
    case kNextTileset:
        if (tilesets <= 0)
            break;
        // With no tileset known yet, the step is taken from the first one.
        if (mSavedTileset < 0)
            mSavedTileset = 0;
        // Wraps at both ends: of 5 tilesets, previous from 0 gives 4 and next from 4 gives 0.
        mSavedTileset = id == kPrevTileset ? (mSavedTileset == 0 ? tilesets - 1 : mSavedTileset - 1)
                                           : (mSavedTileset + 1) % tilesets;
        if (progress != nullptr)
            progress->tilesetIndex = mSavedTileset;
        ShowTileset();
        MarkDirty();
        break;
    case kPrevPage:
    case kNextPage:
        // Without pages the wrap below would set mPage to -1.
        if (mPageCount <= 0)
            break;
        // Wraps like the tilesets: of 3 pages, next from 2 gives 0. mPage has to change before
        // BuildPage, which chooses its first card through it.
        mPage = id == kPrevPage ? (mPage == 0 ? mPageCount - 1 : mPage - 1) : (mPage + 1 >= mPageCount ? 0 : mPage + 1);
        BuildPage(mPage);
        UpdatePageButtons();
        break;
    default:
        break;
    }
}

void SimpleWidget_t::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}
