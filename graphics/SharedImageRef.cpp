#include "graphics/SharedImageRef.h"

#include "graphics/MemoryImage.h"

namespace Korvo {

SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage)
{
    if (mSharedImage != nullptr)
        ++mSharedImage->mRefCount;
}

SharedImageRef::SharedImageRef(SharedImage* sharedImage) : mSharedImage(sharedImage)
{
    if (mSharedImage != nullptr)
        ++mSharedImage->mRefCount;
}

SharedImageRef::~SharedImageRef()
{
    Release();
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    // Count the new record before letting go of the old one, so that
    // assigning a handle to itself (or to another handle on the same record)
    // never lets the count touch 0 on the way.
    SharedImage* record = other.mSharedImage;
    if (record != nullptr)
        ++record->mRefCount;
    Release();
    mSharedImage = record;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* sharedImage)
{
    if (sharedImage != nullptr)
        ++sharedImage->mRefCount;
    Release();
    mSharedImage = sharedImage;
    return *this;
}

void SharedImageRef::Release()
{
    if (mOwnsUnshared && mUnsharedImage != nullptr)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    mOwnsUnshared = false;
    if (mSharedImage != nullptr) {
        if (--mSharedImage->mRefCount == 0 && gAppServices != nullptr)
            gAppServices->mPurgeSharedImages = true;
    }
    mSharedImage = nullptr;
}

MemoryImage* SharedImageRef::GetImage() const
{
    if (mUnsharedImage != nullptr)
        return mUnsharedImage;
    if (mSharedImage != nullptr)
        return mSharedImage->mImage;
    return nullptr;
}

MemoryImage* SharedImageRef::GetDDImage() const
{
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

} // namespace Korvo
