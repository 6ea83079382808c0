// A positioned image with an optional source rectangle, centring, a colour
// and a visible flag. Screens, tiles and mini-games embed it by value.
//
// An image loaded by file name (Load) belongs to the picture and is deleted
// by ReleaseImage and the destructor; an image given with SetImage belongs to
// someone else (ImageHolder). Copies and moves follow the holder: a copy
// never shares an owned image, a move hands it over.
#pragma once

#include "game/effects/ImageHolder.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <string>

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class Picture {
public:
    Picture() = default;

    // Releases the current image, stores the name and loads the file (name
    // without extension) into an image of its own; the image may be null.
    void Load(const std::string& fileName) { image.Load(fileName); }
    // Refers to the image; the picture does not own it.
    void SetImage(Korvo::MemoryImage* newImage) { image.Borrow(newImage); }
    // Deletes an owned image; the image becomes null and the name stays.
    void ReleaseImage() { image.Release(); }
    Korvo::MemoryImage* GetImage() const { return image.Get(); }

    // Draws the image (or its source rectangle) at the position. factor
    // (0..255) scales the alpha of the colour; a colour whose alpha is 255 is
    // never applied.
    void Draw(Korvo::Graphics& g, float factor);
    // The colour becomes white at the given alpha, so the picture is drawn
    // faded by it (an alpha of 255 draws it as it is).
    void SetWhiteAlpha(int alpha) { color = Korvo::Color(255, 255, 255, alpha); }

    // The position, moved by half the source rectangle when centred and a
    // source rectangle is set.
    float GetX() const;
    float GetY() const;

    float x = 0.0f;
    float y = 0.0f;
    bool centred = false;
    // Draw at float positions when the display runs with 3D acceleration.
    bool smooth = true;
    ImageHolder image;
    // A width of 0 means the whole image.
    Korvo::Rect srcRect;
    Korvo::Color color{0, 0, 0, 255};
    bool visible = true;
};
