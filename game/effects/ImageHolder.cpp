/*
 * Keeps the image pointer, its name and the ownership flag in step, so that an owned image has one
 * holder to delete it. Assignment and Borrow release the old image before the pointer is replaced.
 */
#include "game/effects/ImageHolder.h"

#include "game/effects/EffectsApp.h"
#include "graphics/MemoryImage.h"

#include <utility>

ImageHolder& ImageHolder::operator=(const ImageHolder& other)
{
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

ImageHolder& ImageHolder::operator=(ImageHolder&& other) noexcept
{
    // Without the self test, Release would delete the very image about to be moved.
    if (this != &other) {
        Release();
        MoveFrom(other);
    }
    return *this;
}

void ImageHolder::CopyFrom(const ImageHolder& other)
{
    mName.clear();
    mImage = other.mOwned ? nullptr : other.mImage;
    mOwned = false;
}

void ImageHolder::MoveFrom(ImageHolder& other)
{
    mName = std::move(other.mName);
    mImage = other.mImage;
    mOwned = other.mOwned;
    other.mName.clear();
    other.mImage = nullptr;
    // With the flag cleared, the source's destructor leaves the image alone.
    other.mOwned = false;
}

void ImageHolder::Load(const std::string& fileName)
{
    Own(effects::LoadImageFile(fileName), fileName);
}

void ImageHolder::Own(Korvo::MemoryImage* image, const std::string& name)
{
    // An image already owned here and given again must survive, so only its name changes.
    if (image != mImage || !mOwned)
        Release();
    mName = name;
    mImage = image;
    mOwned = true;
}

void ImageHolder::Borrow(Korvo::MemoryImage* image)
{
    Release();
    mName.clear();
    mImage = image;
    mOwned = false;
}

void ImageHolder::Release()
{
    if (mOwned)
        delete mImage;
    // Null makes a second Release harmless, as mOwned keeps its value.
    mImage = nullptr;
}
