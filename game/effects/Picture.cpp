#include "game/effects/Picture.h"

#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <utility>

Picture::~Picture() { ReleaseImage(); }

Picture::Picture(const Picture& other) { CopyFrom(other); }

Picture& Picture::operator=(const Picture& other)
{
    if (this != &other) {
        ReleaseImage();
        CopyFrom(other);
    }
    return *this;
}

Picture::Picture(Picture&& other) noexcept { MoveFrom(other); }

Picture& Picture::operator=(Picture&& other) noexcept
{
    if (this != &other) {
        ReleaseImage();
        MoveFrom(other);
    }
    return *this;
}

void Picture::CopyFrom(const Picture& other)
{
    x = other.x;
    y = other.y;
    centred = other.centred;
    smooth = other.smooth;
    srcRect = other.srcRect;
    color = other.color;
    visible = other.visible;
    if (other.name.empty()) {
        name.clear();
        image = other.image;
    } else {
        // The image belongs to the other picture alone.
        name.clear();
        image = nullptr;
    }
}

void Picture::MoveFrom(Picture& other)
{
    x = other.x;
    y = other.y;
    centred = other.centred;
    smooth = other.smooth;
    srcRect = other.srcRect;
    color = other.color;
    visible = other.visible;
    name = std::move(other.name);
    image = other.image;
    other.name.clear();
    other.image = nullptr;
}

void Picture::Load(const std::string& fileName)
{
    ReleaseImage();
    name = fileName;
    image = effects::LoadImageFile(name);
}

void Picture::ReleaseImage()
{
    if (!name.empty() && image != nullptr)
        delete image;
    image = nullptr;
}

void Picture::Draw(Korvo::Graphics& g, float factor)
{
    if (image == nullptr || !visible)
        return;
    const bool oldColorize = g.GetColorizeImages();
    if (color.mAlpha != 255) {
        g.SetColorizeImages(true);
        Korvo::Color c = color;
        c.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * factor * (1.0f / 255.0f));
        g.SetColor(c);
    }
    effects::DrawPlacedImage(g, image, x, y, centred, smooth, srcRect);
    g.SetColorizeImages(oldColorize);
}

float Picture::GetX() const { return effects::PlacedCoord(x, centred, srcRect.mWidth); }

float Picture::GetY() const { return effects::PlacedCoord(y, centred, srcRect.mHeight); }
