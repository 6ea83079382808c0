/*
 * Draws one picture object and tests points against it. LoadImages and SetImage both end in
 * SetRects, which works the rectangles out from the position and the picture's size, so the
 * position has to be set first. HitTest then needs both that rectangle and a picture, while Draw
 * works from the position itself.
 */
#include "game/minigames/ISpy/Item.h"

#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

Item_t::~Item_t() = default;

bool Item_t::HitTest(int px, int py) const
{
    if (px < hitRect.mX || px >= hitRect.mX + hitRect.mWidth || py < hitRect.mY || py >= hitRect.mY + hitRect.mHeight)
        return false;
    if (image == nullptr)
        return false;
    const int col = px - hitRect.mX, row = py - hitRect.mY;
    // The rectangle is the picture's size, but a picture replaced since
    // (or one without bits) must not be read past its end.
    if (col >= image->GetWidth() || row >= image->GetHeight())
        return false;
    const uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    // Pixels are stored row by row with alpha in the top byte, so any nonzero alpha counts as a
    // hit. In a picture 10 wide, column 3 of row 2 is bits[23].
    return (bits[static_cast<size_t>(row) * static_cast<size_t>(image->GetWidth()) + static_cast<size_t>(col)] >> 24) != 0;
}

bool Item_t::InContainer(int px, int py) const
{
    return px >= containerRect.mX && px < containerRect.mX + containerRect.mWidth && py >= containerRect.mY &&
           py < containerRect.mY + containerRect.mHeight;
}

void Item_t::Draw(Korvo::Graphics& g)
{
    g.PushState();
    // The ready picture is centred on its point: 40 wide at containerX 100, it starts at 80.
    if (found && placed && readyImage != nullptr)
        g.DrawImage(readyImage.get(), static_cast<int>(containerX) - readyImage->GetWidth() / 2,
                    static_cast<int>(containerY) - readyImage->GetHeight() / 2);
    else if (image != nullptr)
        g.DrawImage(image.get(), static_cast<int>(x), static_cast<int>(y));
    g.PopState();
}

void Item_t::LoadImages(const std::string& folder)
{
    image.reset(effects::LoadImageFile(folder + imageName));
    readyImage.reset(readyImageName.empty() ? nullptr : effects::LoadImageFile(folder + readyImageName));
    SetRects();
}

void Item_t::SetImage(std::unique_ptr<Korvo::MemoryImage> picture)
{
    image = std::move(picture);
    SetRects();
}

void Item_t::SetRects()
{
    // Without a picture the size is 0 by 0, and the half-open bounds in HitTest then reject every
    // point.
    hitRect = Korvo::Rect(static_cast<int>(x), static_cast<int>(y), image != nullptr ? image->GetWidth() : 0,
                          image != nullptr ? image->GetHeight() : 0);
    if (containerW == 0 && containerH == 0)
        containerRect = Korvo::Rect(0, 0, 0, 0);
    else
        containerRect = Korvo::Rect(static_cast<int>(containerX), static_cast<int>(containerY),
                                    static_cast<int>(containerW), static_cast<int>(containerH));
}

void Item_t::SetPosition(int px, int py)
{
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

void Item_t::ReleaseImages()
{
    image.reset();
    readyImage.reset();
}
