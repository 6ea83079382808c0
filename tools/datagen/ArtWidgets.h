// The interface's pictures: pointers, buttons with their icons, digits,
// check boxes, sliders, dialog panels and their parts.
#pragma once

#include "tools/datagen/Canvas.h"

#include <functional>

namespace datagen {

// One state of a button: 0 normal, 1 pointer over, 2 pressed, 3 disabled.
void ButtonFace(Canvas& c, float x, float y, float w, float h, int state, const Rgba& base);
// Icons 0 play, 1 relaxed game, 2 high scores, 3 help, 4 options, 5 exit,
// 6 page arrow; other kinds a dot.
void Icon(Canvas& c, int kind, float cx, float cy, float s, float opacity = 1.0f);
// Button strip: four states side by side, each with the same icon (none
// when icon < 0).
std::function<void(Canvas&)> Buttons(const Rgba& base, int icon);
// A seven-segment digit, drawn from rounded bars.
void Digit(Canvas& c, int digit, float x, float y, float w, float h, const Rgba& colour);
// Pointers: 0 arrow, 1 open hand, 2 holding hand, 3 text beam.
void Cursor(Canvas& c, int kind);
void Checkbox(Canvas& c);
void Slider(Canvas& c, bool thumb);
void Numbers(Canvas& c);
void DialogArt(Canvas& c, bool header);
void TipArrow(Canvas& c);
void DialogCircle(Canvas& c);
void SoftShadow(Canvas& c, float inset);

} // namespace datagen
