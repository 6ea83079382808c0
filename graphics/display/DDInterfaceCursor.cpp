// The software cursor: an image the display paints itself, into every
// presented frame and straight onto the screen when the pointer moves between
// frames, with two 64 x 64 save areas holding the screen under it. Also the
// set of live DDImages.
#include "graphics/display/DDInterface.h"

#include "graphics/display/D3DInterface.h"

#include "graphics/Graphics.h"
#include "graphics/display/DDImage.h"
#include "platform/display/DDSurface.h"

namespace Korvo {

using namespace platform;

namespace {

DDRect ToDDRect(const Rect& r)
{
    return DDRect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

} // namespace

bool DDInterface::SetCursorImage(MemoryImage* image)
{
    CritSectLock lock(mCritSect);
    if (image == mCursorImage)
        return false;
    mCursorImage = image;
    return true;
}

void DDInterface::SetCursorPos(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
    // Redraw paints the cursor into the frame itself.
    if (mInRedraw)
        return;
    CritSectLock lock(mCritSect);
    if (mCursorAreaSaved) {
        MoveCursor(mPrimarySurface, true, x, y);
    } else {
        mCursorDrawnX = x;
        mCursorDrawnY = y;
        DrawCursor(mPrimarySurface, true);
    }
}

DDInterface::CursorRects DDInterface::MakeCursorRects(int x, int y, const Rect& clip, bool screenOffset) const
{
    const Rect area(x - mCursorAreaWidth / 2, y - mCursorAreaHeight / 2, mCursorAreaWidth, mCursorAreaHeight);
    CursorRects rects;
    rects.visible = area.Intersection(clip);
    const int ox = rects.visible.mX - area.mX;
    const int oy = rects.visible.mY - area.mY;
    // With the screen offset the target rectangle moves by the window's
    // client origin on the screen; the stand-in's primary is the client area
    // itself, so the origin is (0, 0).
    (void)screenOffset;
    rects.target = ToDDRect(rects.visible);
    rects.area = DDRect{ox, oy, ox + rects.visible.mWidth, oy + rects.visible.mHeight};
    return rects;
}

bool DDInterface::SaveCursorArea(DDSurface* area, DDSurface* target, const Rect& targetBounds, CursorRects& rects)
{
    if (area != nullptr && Blt(area, &rects.area, target, &rects.target) >= 0)
        return true;
    // Refused, most likely for reaching outside the target: cut the
    // rectangles to the target and try once more.
    const Rect cut = rects.visible.Intersection(targetBounds);
    const int ox = rects.area.left + (cut.mX - rects.visible.mX);
    const int oy = rects.area.top + (cut.mY - rects.visible.mY);
    rects.visible = cut;
    rects.target = ToDDRect(cut);
    rects.area = DDRect{ox, oy, ox + cut.mWidth, oy + cut.mHeight};
    return area != nullptr && Blt(area, &rects.area, target, &rects.target) >= 0;
}

bool DDInterface::PrimaryRect(Rect& rect)
{
    if (mPrimarySurface == nullptr)
        return false;
    DDSurfaceDesc desc;
    desc.flags = ddsd::kWidth | ddsd::kHeight;
    mPrimarySurface->GetSurfaceDesc(&desc);
    rect = Rect(0, 0, int(desc.width), int(desc.height));
    return true;
}

void DDInterface::PaintCursorInto(DDImage* image, int x, int y, const Rect* clip)
{
    if (image == nullptr || mCursorImage == nullptr)
        return;
    Graphics g(image);
    if (clip != nullptr)
        g.SetClipRect(*clip);
    g.DrawImage(mCursorImage, x, y);
}

void DDInterface::DrawCursor(DDSurface* target, bool screenOffset)
{
    CritSectLock lock(mCritSect);
    Rect screen;
    if (mCursorImage == nullptr || !PrimaryRect(screen)) {
        mCursorAreaSaved = false;
        return;
    }
    const int drawnX = mCursorDrawnX;
    const int drawnY = mCursorDrawnY;
    CursorRects rects = MakeCursorRects(drawnX, drawnY, mPresentationRect, screenOffset);
    mCursorAreaSaved = SaveCursorArea(mOldCursorArea, target, screen, rects);

    const int centreX = (mCursorAreaWidth - mCursorImage->mWidth) / 2;
    const int centreY = (mCursorAreaHeight - mCursorImage->mHeight) / 2;
    if (target == mDrawSurface && !mIs3D) {
        // Straight into the frame, cut to the area that RestoreCursorArea
        // puts back, so that no part of a large image stays behind.
        const Rect area(drawnX - mCursorAreaWidth / 2, drawnY - mCursorAreaHeight / 2, mCursorAreaWidth,
                        mCursorAreaHeight);
        PaintCursorInto(mScreenImage, drawnX - mCursorAreaWidth / 2 + centreX,
                        drawnY - mCursorAreaHeight / 2 + centreY, &area);
        return;
    }
    Blt(mNewCursorArea, &rects.area, mOldCursorArea, &rects.area);
    PaintCursorInto(mNewCursorAreaImage, centreX, centreY, nullptr);
    Blt(target, &rects.target, mNewCursorArea, &rects.area);
}

void DDInterface::MoveCursor(DDSurface* target, bool screenOffset, int x, int y)
{
    CritSectLock lock(mCritSect);
    Rect screen;
    if (mCursorImage == nullptr || !PrimaryRect(screen)) {
        mCursorAreaSaved = false;
        return;
    }
    const int drawnX = mCursorDrawnX;
    const int drawnY = mCursorDrawnY;
    const CursorRects oldRects = MakeCursorRects(drawnX, drawnY, mPresentationRect, screenOffset);
    CursorRects newRects = MakeCursorRects(x, y, mPresentationRect, screenOffset);

    SaveCursorArea(mNewCursorArea, target, screen, newRects);

    const int centreX = (mCursorAreaWidth - mCursorImage->mWidth) / 2;
    const int centreY = (mCursorAreaHeight - mCursorImage->mHeight) / 2;
    const int dx = x - drawnX;
    const int dy = y - drawnY;
    const Rect whole(0, 0, mCursorAreaWidth, mCursorAreaHeight);
    const Rect overlap = Rect(dx, dy, mCursorAreaWidth, mCursorAreaHeight).Intersection(whole);
    if (overlap.mWidth > 0 || overlap.mHeight > 0) {
        // Where the areas overlap the new save still shows the old cursor:
        // take clean content from the old save instead, and put the cursor at
        // its new place into the old save, so restoring it shows the cursor
        // there already.
        const DDRect from = ToDDRect(overlap);
        const DDRect to{from.left - dx, from.top - dy, from.right - dx, from.bottom - dy};
        Blt(mNewCursorArea, &to, mOldCursorArea, &from);
        PaintCursorInto(mOldCursorAreaImage, centreX + dx, centreY + dy, nullptr);
    }

    Blt(target, &oldRects.target, mOldCursorArea, &oldRects.area);
    const DDRect full = ToDDRect(whole);
    Blt(mOldCursorArea, &full, mNewCursorArea, &full);
    PaintCursorInto(mNewCursorAreaImage, centreX, centreY, nullptr);
    Blt(target, &newRects.target, mNewCursorArea, &newRects.area);

    mCursorDrawnX = x;
    mCursorDrawnY = y;
}

void DDInterface::RestoreCursorArea(DDSurface* target, bool screenOffset)
{
    CritSectLock lock(mCritSect);
    if (!mCursorAreaSaved || mPrimarySurface == nullptr)
        return;
    const CursorRects rects = MakeCursorRects(mCursorDrawnX, mCursorDrawnY, Rect(0, 0, mWidth, mHeight), screenOffset);
    Blt(target, &rects.target, mOldCursorArea, &rects.area);
    mCursorAreaSaved = false;
}

void DDInterface::AddImage(DDImage* image)
{
    CritSectLock lock(mCritSect);
    mImageSet.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    CritSectLock lock(mCritSect);
    mImageSet.erase(image);
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    // The texture data of an image belongs to the Direct3D layer.
    if (mD3DInterface != nullptr)
        mD3DInterface->RemoveImage(image);
}

} // namespace Korvo
