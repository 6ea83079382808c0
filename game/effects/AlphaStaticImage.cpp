#include "game/effects/AlphaStaticImage.h"

#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <utility>

AlphaStaticImage::~AlphaStaticImage() { ReleaseImage(); }

AlphaStaticImage::AlphaStaticImage(const AlphaStaticImage& other) { CopyFrom(other); }

AlphaStaticImage& AlphaStaticImage::operator=(const AlphaStaticImage& other)
{
    if (this != &other) {
        ReleaseImage();
        CopyFrom(other);
    }
    return *this;
}

AlphaStaticImage::AlphaStaticImage(AlphaStaticImage&& other) noexcept { MoveFrom(other); }

AlphaStaticImage& AlphaStaticImage::operator=(AlphaStaticImage&& other) noexcept
{
    if (this != &other) {
        ReleaseImage();
        MoveFrom(other);
    }
    return *this;
}

void AlphaStaticImage::CopyFrom(const AlphaStaticImage& other)
{
    centred = other.centred;
    x = other.x;
    y = other.y;
    smooth = other.smooth;
    listener = other.listener;
    delay = other.delay;
    alpha = other.alpha;
    target = other.target;
    step = other.step;
    srcRect = other.srcRect;
    name.clear();
    // An owned image stays with the original alone (see Picture).
    image = other.name.empty() ? other.image : nullptr;
}

void AlphaStaticImage::MoveFrom(AlphaStaticImage& other)
{
    centred = other.centred;
    x = other.x;
    y = other.y;
    smooth = other.smooth;
    listener = other.listener;
    delay = other.delay;
    alpha = other.alpha;
    target = other.target;
    step = other.step;
    srcRect = other.srcRect;
    name = std::move(other.name);
    image = other.image;
    other.name.clear();
    other.image = nullptr;
}

void AlphaStaticImage::Load(const std::string& fileName)
{
    ReleaseImage();
    name = fileName;
    image = effects::LoadImageFile(name);
}

void AlphaStaticImage::ReleaseImage()
{
    if (!name.empty() && image != nullptr)
        delete image;
    image = nullptr;
}

bool AlphaStaticImage::Update()
{
    if (alpha == target)
        return true;
    if (delay >= 1) {
        --delay;
        if (delay == 0 && listener != nullptr)
            listener->OnDelayElapsed();
        return false;
    }
    alpha += step;
    if ((step > 0.0f && alpha >= target) || (step < 0.0f && alpha <= target))
        alpha = target;
    return alpha == target;
}

void AlphaStaticImage::Draw(Korvo::Graphics& g, float factor)
{
    if (image == nullptr || alpha <= 0.0f)
        return;
    const bool oldColorize = g.GetColorizeImages();
    if (alpha < 255.0f || factor < 255.0f) {
        g.SetColorizeImages(true);
        g.SetColor(Korvo::Color(255, 255, 255, static_cast<int>(factor * alpha * (1.0f / 255.0f))));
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

float AlphaStaticImage::GetX() const
{
    if (centred && srcRect.mWidth != 0)
        return x + static_cast<float>(srcRect.mWidth / 2);
    return x;
}

float AlphaStaticImage::GetY() const
{
    if (centred && srcRect.mHeight != 0)
        return y + static_cast<float>(srcRect.mHeight / 2);
    return y;
}

void AlphaFadeIn::Update()
{
    if (done)
        return;
    ++ticks;
    alpha += 3;
    if (alpha > 255)
        alpha = 255;
    done = alpha == 255;
}
