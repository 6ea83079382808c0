#include "game/ui/PaletteLooks.h"

#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "game/ui/Palette.h"

using namespace Korvo;
using palette::Opaque;

void DressListInPalette(ListWidget& list)
{
    list.SetColor(ListWidget::COLOR_BKG, Opaque(palette::kIvory));
    list.SetColor(ListWidget::COLOR_OUTLINE, Opaque(palette::kGold));
    list.SetColor(ListWidget::COLOR_TEXT, Opaque(palette::kInk));
    // The line under the pointer takes the bar too, so its letters (the
    // chosen line's also, when the pointer is on it) read on the dark jade.
    list.SetColor(ListWidget::COLOR_HILITE, Opaque(palette::kGoldLight));
    list.mHiliteBar = true;
    list.SetColor(ListWidget::COLOR_SELECT, Opaque(palette::kJadeDark));
    list.SetColor(ListWidget::COLOR_SELECT_TEXT, Opaque(palette::kIvory));
}

ScrollbarLook ScrollbarInPalette()
{
    ScrollbarLook look;
    look.face = Opaque(palette::kJade);
    look.light = Opaque(palette::kJadeLight);
    look.shadow = Opaque(palette::kJadeDark);
    look.dark = Opaque(palette::kJadeDark);
    look.track = Opaque(palette::kIvoryShade);
    look.trackPaged = Opaque(palette::kGold);
    look.arrow = Opaque(palette::kIvory);
    look.arrowDisabled = Opaque(palette::kJadeLight);
    return look;
}
