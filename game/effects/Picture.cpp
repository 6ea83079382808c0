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
    float px = x;
    float py = y;
    const bool hasSrc = srcRect.mWidth != 0;
    if (centred) {
        if (hasSrc) {
            px -= static_cast<float>(srcRect.mWidth / 2);
            py -= static_cast<float>(srcRect.mHeight / 2);
        } else {
            px -= static_cast<float>(image->GetWidth() / 2);
            py -= static_cast<float>(image->GetHeight() / 2);
        }
    }
    const bool useFloat = smooth && effects::Is3D();
    if (hasSrc) {
        if (useFloat)
            g.DrawImageF(image, px, py, srcRect);
        else
            g.DrawImage(image, static_cast<int>(px), static_cast<int>(py), srcRect);
    } else {
        if (useFloat)
            g.DrawImageF(image, px, py);
        else
            g.DrawImage(image, static_cast<int>(px), static_cast<int>(py));
    }
    g.SetColorizeImages(oldColorize);
}

float Picture::GetX() const
{
    if (centred && srcRect.mWidth != 0)
        return x + static_cast<float>(srcRect.mWidth / 2);
    return x;
}

float Picture::GetY() const
{
    if (centred && srcRect.mHeight != 0)
        return y + static_cast<float>(srcRect.mHeight / 2);
    return y;
}
