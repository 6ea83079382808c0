// An image that a picture either owns or only refers to. Loaded by name
// (Load), the image belongs to the holder and is deleted with it; given with
// Borrow, it belongs to someone else (the resource manager, the sprite
// cache, a caller) and is never deleted here.
//
// Moving hands the image and its ownership over and leaves the source
// empty. Copying never shares an owned image: two owners would delete it
// twice, and a borrowing copy would be left pointing at a deleted image once
// the owner went away (vectors reallocate). So the copy of an owner is
// empty, without name or image, while the copy of a borrower refers to the
// same image.
#pragma once

#include <string>

namespace Korvo {
class MemoryImage;
}

class ImageHolder {
public:
    ImageHolder() = default;
    ~ImageHolder() { Release(); }
    ImageHolder(const ImageHolder& other) { CopyFrom(other); }
    ImageHolder& operator=(const ImageHolder& other);
    ImageHolder(ImageHolder&& other) noexcept { MoveFrom(other); }
    ImageHolder& operator=(ImageHolder&& other) noexcept;

    // Releases the current image, keeps the name and loads the file (name
    // without extension) into an image of its own; the image may be null
    // (no such file, or no application to load it).
    void Load(const std::string& fileName);
    // Takes over an image made elsewhere (the name tells where from).
    void Own(Korvo::MemoryImage* image, const std::string& name);
    // Refers to the image without owning it; a name held before is dropped
    // with its image.
    void Borrow(Korvo::MemoryImage* image);
    // Deletes an owned image; the image becomes null and the name stays, so
    // the holder still tells what it had loaded.
    void Release();

    Korvo::MemoryImage* Get() const { return mImage; }
    // The file the image was loaded from; empty for a borrowed image.
    const std::string& Name() const { return mName; }
    bool Owns() const { return mOwned; }

private:
    void CopyFrom(const ImageHolder& other);
    void MoveFrom(ImageHolder& other);

    std::string mName;
    Korvo::MemoryImage* mImage = nullptr;
    bool mOwned = false;
};
