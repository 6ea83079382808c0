// The pictures of the effects over the board and the mini-games: banners,
// rings, orbs, pollen, lightning, the jar and its fillings, the postcard,
// highlights and veils.
#pragma once

#include "tools/datagen/Canvas.h"

namespace datagen {

void Jar(Canvas& c, float x, float y, float w, float h);
class Glyphs;

// A large decorative emblem for the banners that fly over the board:
// 0 time is over, 1 level complete, 2 time bonus.
void Banner(Canvas& c, int kind);
// The letters of the banners that carry words.
inline const char* const kBannerFont = "DejaVuSerif-Bold.ttf";
// The banner of a mini-game won: "BONUS!" on a lacquer ribbon, the points
// it pays below (none drawn when `points` is 0).
void BonusBanner(Canvas& c, Glyphs& glyphs, int points);
void Ring3D(Canvas& c, const Rgba& colour);
// The gold blink a tile shows when the board points it out ("BLINK_COLL").
void CollBlink(Canvas& c);
void GoldChain(Canvas& c);
void Postcard(Canvas& c);
void Pollen(Canvas& c);
// 0 blink, 1 shine, other kinds a drop.
void Orb(Canvas& c, const Rgba& colour, int kind);
void JarProgress(Canvas& c, const Rgba& colour);
void LineDone(Canvas& c);
void SpyHint(Canvas& c);
void EffectMode(Canvas& c);
// The remover's spark: kLightningFrames cells side by side.
constexpr int kLightningFrames = 4;
void Lightning(Canvas& c, int frame);

} // namespace datagen
