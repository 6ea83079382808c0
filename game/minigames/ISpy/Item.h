// One object hidden in a room: its picture, where it stands, and whether it
// is to be found (active), may be clicked or hinted (listed) and has been
// found. Items come from the room's "Items.txt" and belong to their room.
#pragma once

#include "graphics/Rect.h"

#include <memory>
#include <string>

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class Item_t {
public:
    Item_t() = default;
    virtual ~Item_t();
    Item_t(const Item_t&) = delete;
    Item_t& operator=(const Item_t&) = delete;

    virtual bool IsActive() const { return active; }
    // True when the point lies on an opaque pixel of the picture at its
    // place: a transparent pixel inside the picture's rectangle misses.
    virtual bool HitTest(int px, int py) const;
    virtual bool InContainer(int px, int py) const;
    // The picture with its top-left corner at (x, y).
    virtual void Draw(Korvo::Graphics& g);
    virtual void Update() {}
    virtual void UpdateF(float) {}
    // Loads folder + imageName (and the ready picture when one is named) and
    // sets the hit rectangle from the position and the picture's size. A
    // picture that cannot be had leaves the item without one: it is neither
    // drawn nor hit.
    virtual void LoadImages(const std::string& folder);
    virtual void SetPosition(int px, int py);
    virtual Korvo::MemoryImage* GetImage() const { return image.get(); }
    virtual void ReleaseImages();

    // Gives the item a picture made elsewhere (tests, tools) and sets the hit
    // rectangle as LoadImages does.
    void SetImage(std::unique_ptr<Korvo::MemoryImage> picture);

    std::unique_ptr<Korvo::MemoryImage> image;
    std::unique_ptr<Korvo::MemoryImage> readyImage;
    float homeX = 0, homeY = 0;
    float containerX = 0, containerY = 0, containerW = 0, containerH = 0;
    Korvo::Rect containerRect;
    float x = 0, y = 0;
    std::string name;
    std::string imageName;
    std::string readyImageName;
    Korvo::Rect hitRect;
    bool found = false;
    bool active = true;
    bool listed = false;
    int index = 0;
    bool placed = false;
    bool dummy = false;

private:
    void SetRects();
};
