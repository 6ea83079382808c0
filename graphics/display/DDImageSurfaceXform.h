// The rotated, stretched and mirrored blits that draw straight onto a
// DDImage's locked surface, in the surface's own pixel layout. DDImage's
// dispatch (DDImageDraw.cpp) decides when they run; these routines lock,
// draw, unlock and leave the surface as the master copy.
#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Korvo {

class DDImage;
class Image;

namespace SurfaceXform {

// The rotated (and sub-pixel) blit onto the surface, once the dispatch has
// ruled out Direct3D and the memory bits.
void BlitRotated(DDImage& dest, Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                 const Color& color, int drawMode, double angle, float centerX, float centerY);

// Whether a memory image drawn the same way again and again (plain blend,
// the same place) keeps its samples for the next time
// (graphics/RotateSampling.h): on unless turned off, which only the tests
// do, to compare the frames both ways.
bool KeepRotatedSamples();
void SetKeepRotatedSamples(bool keep);

// The fast stretch: a hardware blit where the source allows it, else the
// nearest-pixel loops. destRect and srcRect are the clipped destination and
// the source area it shows.
void FastStretch(DDImage& dest, Image* image, const Rect& destRect, const FRect& srcRect, const Color& color,
                 int drawMode);

// The nearest-pixel loops; with mirror each destination row is written from
// its right end leftwards. A source that is no memory image draws nothing.
void NearestStretch(DDImage& dest, Image* image, const Rect& destRect, const FRect& srcRect, const Color& color,
                    int drawMode, bool mirror);

// The filtered stretch: the source is resampled into a temporary image,
// which the destination then blits with the colour and the draw mode.
void FilteredStretch(DDImage& dest, Image* image, const Rect& destRect, const FRect& srcRect, const Color& color,
                     int drawMode);

// False for a memory image whose pixels cannot be read (a DDImage living
// only on a surface that cannot be read back): nothing can be drawn from it.
bool SourceReadable(Image* image);

// Drops the destination's memory copies once the surface holds the picture.
// An image without a surface keeps them: they are its only pixels.
void SurfaceIsMaster(DDImage& dest);

} // namespace SurfaceXform
} // namespace Korvo
