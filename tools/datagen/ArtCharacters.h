// Mei and the creatures of the gardens: the girl, her wings, the insects,
// the dress-up doll's garments and the clothes screen's bar.
#pragma once

#include "tools/datagen/Canvas.h"

namespace datagen {

// A stylised girl: hair, face, dress and arms. `pose` moves the arms.
void Girl(Canvas& c, float cx, float top, float height, const Rgba& dress, float pose = 0.0f, bool body = true);
void Wing(Canvas& c, float rootX, float rootY, float span, float lift, bool left, const Rgba& colour, float opacity = 0.85f);
// Cells of the insects' wing beat.
constexpr int kInsectFrames = 4;
// spread: how far the wings are open (1 wide open).
void Butterfly(Canvas& c, float cx, float cy, float size, const Rgba& colour, bool ladybug, float spread = 1.0f);
// A garment on a canvas the size of the dress-up doll, in its place on her.
void Garment(Canvas& c, int kind);
void MainGirl(Canvas& c, bool wingsUp);
void Wings(Canvas& c);
void ClothesProgress(Canvas& c, bool contour);
void GirlDialog(Canvas& c);

} // namespace datagen
