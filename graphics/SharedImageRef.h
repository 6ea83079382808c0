// A counted handle on an image shared by file name, or on an image of its
// own that it may own.
#pragma once

#include "graphics/AppServices.h"

namespace Korvo {

class MemoryImage;

class SharedImageRef {
public:
    SharedImageRef() = default;
    // Takes the other's record (count + 1) and its unshared image, but not
    // the ownership of that image.
    SharedImageRef(const SharedImageRef& other);
    // Takes the record, count + 1 when not null.
    SharedImageRef(SharedImage* sharedImage);
    ~SharedImageRef();

    // Release, then the other's record (count + 1); the unshared image is
    // not taken.
    SharedImageRef& operator=(const SharedImageRef& other);
    SharedImageRef& operator=(SharedImage* sharedImage);

    // Deletes an owned unshared image and lets go of the record; when its
    // count reaches 0 the application is told to purge shared images.
    void Release();

    // The unshared image, else the record's image, else null.
    MemoryImage* GetImage() const;
    // The record's image, or null without a record.
    MemoryImage* GetDDImage() const;

    SharedImage* mSharedImage = nullptr;
    MemoryImage* mUnsharedImage = nullptr;
    bool mOwnsUnshared = false;
};

} // namespace Korvo
