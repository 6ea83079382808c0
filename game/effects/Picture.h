// A positioned image with an optional source rectangle, centring, a colour
// and a visible flag. Screens, tiles and mini-games embed it by value.
//
// Ownership follows the name: an image loaded by file name (Load) belongs to
// the picture and is deleted by ReleaseImage and the destructor; an image
// given with SetImage belongs to someone else. A picture that holds a name
// must therefore not be given a foreign image.
#pragma once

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
    ~Picture();

    // Copying never shares an image that either side would delete: the copy
    // of a picture that owns its image (a name is set) gets every field but
    // the name and the image, so it draws nothing until it is given an image
    // of its own. Copying a picture that only refers to an image copies the
    // reference. Two owners of one image would delete it twice, and a
    // non-owning copy of an owner would be left pointing at a deleted image
    // once the owner went away (vectors reallocate), so neither is allowed.
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    // Moving hands the image and its ownership over; the source is left
    // without image and name.
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;

    // Releases the current image, stores the name and loads the file (name
    // without extension) into an image of its own; the image may be null.
    void Load(const std::string& fileName);
    // Stores the pointer only; the picture does not own it.
    void SetImage(Korvo::MemoryImage* newImage) { image = newImage; }
    // Deletes the image when a name is stored; the image becomes null and the
    // name stays.
    void ReleaseImage();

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
    std::string name;
    Korvo::MemoryImage* image = nullptr;
    // A width of 0 means the whole image.
    Korvo::Rect srcRect;
    Korvo::Color color{0, 0, 0, 255};
    bool visible = true;

private:
    void CopyFrom(const Picture& other);
    void MoveFrom(Picture& other);
};
