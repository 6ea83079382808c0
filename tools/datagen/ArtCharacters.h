// Mei and the creatures of the gardens: the girl, her wings, the insects,
// the dress-up doll's garments and the clothes screen's bar.
#pragma once

#include "tools/datagen/Canvas.h"

namespace datagen {

// A stylised girl: hair, face, dress and arms. `pose` moves the arms. Her
// bun rises above `top` by 0.3 of a tenth of her height (a pixel more for
// its soft edge): a canvas keeps room for it above her.
void Girl(Canvas& c, float cx, float top, float height, const Rgba& dress, float pose = 0.0f, bool body = true);
void Wing(Canvas& c, float rootX, float rootY, float span, float lift, bool left, const Rgba& colour, float opacity = 0.85f);
// Cells of the insects' wing beat.
constexpr int kInsectFrames = 4;
// spread: how far the wings are open (1 wide open).
void Butterfly(Canvas& c, float cx, float cy, float size, const Rgba& colour, bool ladybug, float spread = 1.0f);
// The dress-up doll's pictures (her figure and every garment) share one
// size: her figure is drawn as on a 260 x 520 canvas, below kDollHeadroom
// rows of room for her bun and her hat. The game places the pictures that
// many rows higher, so her body stays where it was.
constexpr int kDollWidth = 260;
constexpr int kDollHeadroom = 24;
constexpr int kDollHeight = 520 + kDollHeadroom;
void Doll(Canvas& c);
// A garment on a canvas the size of the dress-up doll, in its place on her.
void Garment(Canvas& c, int kind);
void MainGirl(Canvas& c, bool wingsUp);
void Wings(Canvas& c);
void ClothesProgress(Canvas& c, bool contour);
// The story dialogs' Mei: 220 x 360 with kGirlDialogHeadroom rows above.
constexpr int kGirlDialogHeadroom = 8;
void GirlDialog(Canvas& c);

} // namespace datagen
