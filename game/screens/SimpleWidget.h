// The simple mode's level list: the levels of the simple stage list in pages
// of six cards, each with a small picture of its tile layout; a card is
// enabled once the player has unlocked its level (has a level record for
// it). Choosing a card shows the level's name, number, best score and best
// time and makes it the level that Play starts. Arrows change the tileset
// (it becomes current when the list is left) and turn the pages.
//
// A page shows only the records there are: a card past the last record
// chooses nothing, and with no record at all no card is chosen and Play
// does nothing.
#pragma once

#include "game/layout/Layout.h"
#include "game/effects/ObjectsManager.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"

#include <array>
#include <memory>

class RadioButton;
namespace Korvo {
class ButtonWidget;
class MemoryImage;
} // namespace Korvo

class SimpleWidget_t : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 444;
    static constexpr int kCards = 6;
    static constexpr int kPreviewWidth = 207;
    static constexpr int kPreviewHeight = 125;
    // Buttons of "UI/SimpleUI.txt".
    static constexpr int kBack = 1;
    static constexpr int kPlay = 2;
    static constexpr int kPrevTileset = 3;
    static constexpr int kNextTileset = 4;
    static constexpr int kPrevPage = 5;
    static constexpr int kNextPage = 6;
    SimpleWidget_t();
    ~SimpleWidget_t() override;
    SimpleWidget_t(const SimpleWidget_t&) = delete;
    SimpleWidget_t& operator=(const SimpleWidget_t&) = delete;

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void DrawOverlayPriority(Korvo::Graphics* g) override;
    // Everything anew from the current progress record: page 0 of its
    // records, the previews, the page buttons.
    void Activate() override;
    // Frees the previews and the work image.
    void Deactivate() override;

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void CheckboxChecked(int id, bool checked) override;

    void BuildPage(int page);
    void UpdatePageButtons();

    RadioButton* Card(int index) const { return mCards[static_cast<size_t>(index)]; }
    // The record the checked card shows, -1 when none is chosen.
    int ChosenRecord() const { return mChosenRecord; }

    UIDescription mUI;
    std::array<RadioButton*, kCards> mCards{};
    Korvo::ButtonWidget* mPrevPage = nullptr;
    Korvo::ButtonWidget* mNextPage = nullptr;
    std::array<std::unique_ptr<Korvo::MemoryImage>, kCards> mPreviews;
    std::unique_ptr<Korvo::MemoryImage> mWorkImage;
    int mPage = 0;
    int mPageCount = 0;
    int mLastCard = 0;
    int mSavedTileset = -1;
    int mChosenRecord = -1;
    // Draws the previews only; its graphics are set up once.
    Layout_t mLayout;
    ObjectsManager mEffects;

private:
    void SetLabel(const char* name, const std::u16string& text, bool visible = true);
    void RenderPreview(int card, int globalLevel);
    // The 3D road draws the previews as they are; the 2D road samples them
    // at a float place (a whole pixel) with its rotated blit.
    static bool DrawsPreviewsWhole();
    void KeepLayouts() const;
    void RestoreTileset() const;
    // The tileset the arrows chose, by its name (the text "TilesetName"
    // and its number; the caption of "Tileset" when the table has none) and
    // one of its tiles, drawn at the point "TilesetTile".
    void ShowTileset();
    Korvo::MemoryImage* TilesetTile() const;
};
