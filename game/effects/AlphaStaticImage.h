// A positioned image that waits a number of update ticks, tells its listener
// that the wait is over, and then fades its alpha towards a target. Also the
// small fade-in counter AlphaFadeIn.
//
// The image follows the same ownership rule as Picture: loaded by name it
// belongs to the object, given with SetImage it belongs to someone else.
#pragma once

#include "graphics/Rect.h"

#include <string>

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class AlphaStaticImageListener {
public:
    virtual ~AlphaStaticImageListener() = default;
    // The start delay has just run out.
    virtual void OnDelayElapsed() = 0;
};

class AlphaStaticImage {
public:
    AlphaStaticImage() = default;
    ~AlphaStaticImage();

    // As for Picture: a copy never takes over an image the original would
    // delete (the copy of an owner has neither name nor image); a move hands
    // image and ownership over.
    AlphaStaticImage(const AlphaStaticImage& other);
    AlphaStaticImage& operator=(const AlphaStaticImage& other);
    AlphaStaticImage(AlphaStaticImage&& other) noexcept;
    AlphaStaticImage& operator=(AlphaStaticImage&& other) noexcept;

    void Load(const std::string& fileName);
    void SetImage(Korvo::MemoryImage* newImage) { image = newImage; }
    void ReleaseImage();

    // One update tick: first the delay counts down, then the alpha moves by
    // step towards the target. True once the alpha equals the target.
    bool Update();
    // Nothing while the alpha is 0 or below; the image is modulated by white
    // at alpha x factor / 255.
    void Draw(Korvo::Graphics& g, float factor);

    float GetX() const;
    float GetY() const;

    bool centred = false;
    float x = 0.0f;
    float y = 0.0f;
    bool smooth = true;
    AlphaStaticImageListener* listener = nullptr;
    int delay = 0;
    std::string name;
    float alpha = 0.0f;
    float target = 255.0f;
    float step = 0.01f;
    Korvo::MemoryImage* image = nullptr;
    Korvo::Rect srcRect;

private:
    void CopyFrom(const AlphaStaticImage& other);
    void MoveFrom(AlphaStaticImage& other);
};

// An alpha that rises by 3 a tick from 0 and is done at 255.
struct AlphaFadeIn {
    void Update();

    bool done = false;
    int ticks = 0;
    int alpha = 0;
};
