#include "tools/datagen/ArtTitle.h"

#include "tools/datagen/ArtShapes.h"

namespace datagen {

void TitleBack(Canvas& c)
{
    Landscape(c, 3, 760, 470, pal::kSky);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // A pagoda on the far hill.
    const float px = 250, base = 520;
    for (int i = 0; i < 4; ++i) {
        const float y = base - i * 46.0f, hw = 62.0f - i * 11;
        c.Fill(RoundRect(px - hw * 0.7f, y - 40, hw * 1.4f, 40, 3), Linear(0, y - 40, pal::kIvory, 0, y, pal::kIvoryShade));
        c.Fill(Polygon({px - hw - 14, y - 36, px + hw + 14, y - 36, px + hw * 0.6f, y - 52, px - hw * 0.6f, y - 52}), pal::kRed, 1.2f);
    }
    c.Fill(Capsule(px, base - 190, px, base - 230, 3), pal::kGold);
    // A row of tiles in the grass, and a soft vignette.
    for (int i = 0; i < 5; ++i)
        Tile(c, 580 + i * 78.0f, 520 + (i % 2) * 10.0f, 70, 92, i);
    c.Fill(Subtract(RoundRect(-40, -40, w + 80, h + 80, 0), RoundRect(30, 30, w - 60, h - 60, 120)), WithAlpha(pal::kJadeDark, 0.45f), 90.0f);
    // A dusk-plum plate for the word "Loading" and the progress bar, with
    // the bar's empty track (34 high, its top 92 above the bottom) dark in
    // it, so that the word and the bar's gold stand out on any scenery.
    const Sdf plate = RoundRect(w / 2 - 246, h - 146, 492, 100, 24);
    c.Shadow(plate, 0, 3, 8, 0.35f);
    c.Fill(plate, Linear(0, h - 146, WithAlpha(Hex(0x3A2E4A), 0.82f), 0, h - 46, WithAlpha(Hex(0x241C30), 0.88f)));
    c.Fill(Ring(plate, 0.8f), WithAlpha(pal::kGold, 0.8f));
    const Sdf track = RoundRect(w / 2 - 222, h - 92, 444, 34, 17);
    c.Fill(track, Linear(0, h - 92, Hex(0x120E18), 0, h - 58, Hex(0x2A2236)));
    c.Fill(Ring(track, 0.6f), WithAlpha(pal::kGoldLight, 0.35f));
}

// The progress bar, drawn cut to the share loaded: warm gold that fills the
// dark track, with a gloss along its top and a faint diagonal grain.
void ProgressBar(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf bar = RoundRect(0, 0, w, h, h / 2);
    c.Fill(bar, Linear(0, 0, Hex(0xB8741E), 0, h, Hex(0x8A4E14)));
    const Sdf inner = RoundRect(1.5f, 1.5f, w - 3, h - 3, h / 2 - 1.5f);
    c.Fill(inner, Linear(0, 1.5f, Hex(0xFFE6A0), 0, h - 1.5f, Hex(0xE0892E)));
    for (float x = -h; x < w + h; x += 14)
        c.Fill(Intersect(Capsule(x, h, x + h, 0, 2.5f), inner), WithAlpha(Hex(0xFFF4D0), 0.22f));
    c.Fill(RoundRect(6, 3, w - 12, h * 0.32f, h * 0.16f), WithAlpha(Hex(0xFFFFFF), 0.5f), 1.5f);
}

} // namespace datagen
