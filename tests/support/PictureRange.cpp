/*
 * Builds per-pixel colour bounds from reference frames and measures how far a grab strays outside
 * them. ShotOfFrame unpacks a frame into three bytes per pixel, and Add folds such shots into the
 * bounds that the measuring functions read. Boxes are left out only after the first frame has been
 * added, since that frame sizes and clears the mask. FitRange and DifferencePicture compare sizes
 * before they touch a pixel, because the bounds and the mask are indexed by the range's own width.
 */
#include "tests/support/PictureRange.h"

#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <filesystem>

namespace testsupport {

namespace {

int RangeChannel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

uint32_t RangeRgb(const Shot& shot, size_t index)
{
    // Rows follow each other without padding, so pixel 2 starts at byte 6.
    const uint8_t* p = &shot.rgb[index * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

} // namespace

Shot ShotOfFrame(const platform::HeadlessFrame& frame)
{
    Shot shot;
    shot.width = frame.width;
    shot.height = frame.height;
    shot.rgb.resize(frame.pixels.size() * 3);
    // Plain pointers: the tests are built unoptimised, and a frame is a
    // million pixels.
    const uint32_t* pixel = frame.pixels.data();
    const uint32_t* const end = pixel + frame.pixels.size();
    // The resize above made room for exactly three bytes per pixel, which is what the loop writes;
    // bits 24 to 31 of a pixel are dropped.
    uint8_t* out = shot.rgb.data();
    for (; pixel != end; ++pixel) {
        *out++ = uint8_t(*pixel >> 16);
        *out++ = uint8_t(*pixel >> 8);
        *out++ = uint8_t(*pixel);
    }
    return shot;
}

bool PictureRange::Add(const Shot& frame)
{
    // Refused before it could fix the size of the range as the first frame.
    if (frame.width == 0)
        return false;
    if (mFrames == 0) {
        mFirst = frame;
        const size_t pixels = size_t(frame.width) * size_t(frame.height);
        mLow.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            mLow[i] = RangeRgb(frame, i);
        // Both bounds start at the first frame, so the spread is zero until a second one differs.
        mHigh = mLow;
        mLeftOut.assign(pixels, 0);
        mFrames = 1;
        return true;
    }
    if (frame.width != mFirst.width || frame.height != mFirst.height)
        return false;
    // Each channel is bounded by itself, as comparing whole packed values would let red decide for
    // all three: 0x10FF00 and 0x200000 give low 0x100000 and high 0x20FF00, colours neither frame
    // showed.
    for (size_t i = 0; i < mLow.size(); ++i) {
        const uint32_t p = RangeRgb(frame, i);
        uint32_t low = 0, high = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            low |= uint32_t(std::min(RangeChannel(mLow[i], shift), RangeChannel(p, shift))) << shift;
            high |= uint32_t(std::max(RangeChannel(mHigh[i], shift), RangeChannel(p, shift))) << shift;
        }
        mLow[i] = low;
        mHigh[i] = high;
    }
    ++mFrames;
    return true;
}

void PictureRange::LeaveOut(const Box& box)
{
    // Clipped to the picture, so a box may hang over an edge: x -5 with width 10 marks columns 0
    // to 4.
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, mFirst.height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, mFirst.width); ++x)
            mLeftOut[Index(x, y)] = 1;
}

int PictureRange::Distance(const Shot& grab, int x, int y) const
{
    const size_t i = Index(x, y);
    const uint32_t p = grab.At(x, y);
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = RangeChannel(p, shift);
        // Low never exceeds high, so at most one difference is positive, and the starting 0 stands
        // for inside. With bounds 100 to 120, a channel of 130 gives -30 and 10, hence 10.
        worst = std::max({worst, RangeChannel(mLow[i], shift) - c, c - RangeChannel(mHigh[i], shift)});
    }
    return worst;
}

int PictureRange::MovingPerMille(int tolerance) const
{
    if (mLow.empty())
        return 0;
    long moving = 0;
    for (size_t i = 0; i < mLow.size(); ++i) {
        int spread = 0;
        for (int shift = 0; shift < 24; shift += 8)
            spread = std::max(spread, RangeChannel(mHigh[i], shift) - RangeChannel(mLow[i], shift));
        if (spread > tolerance)
            ++moving;
    }
    // Rounds down, so 3 moving pixels of 2000 give 1. Pixels left out are counted here too.
    return int(moving * 1000 / long(mLow.size()));
}

RangeFit FitRange(const PictureRange& range, const Shot& grab, int tolerance)
{
    RangeFit fit;
    // On a mismatch the counts stay zero, and it is this flag that keeps Within from taking zero
    // outliers for a fit.
    fit.sizeMatches = !range.Empty() && grab.width == range.Width() && grab.height == range.Height();
    if (!fit.sizeMatches)
        return fit;
    // Starts inside out, so the first outlier sets all four edges.
    int left = grab.width, top = grab.height, right = -1, bottom = -1;
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            if (range.LeftOut(x, y))
                continue;
            ++fit.compared;
            const int distance = range.Distance(grab, x, y);
            fit.largest = std::max(fit.largest, distance);
            if (distance <= tolerance)
                continue;
            ++fit.outliers;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    // Right and bottom are inclusive, hence the +1: a lone outlier at (5, 7) gives a box of 1 by
    // 1. Without outliers the starting edges would give a negative size.
    if (fit.outliers > 0)
        fit.bounds = Box{left, top, right - left + 1, bottom - top + 1};
    return fit;
}

Shot DifferencePicture(const PictureRange& range, const Shot& grab, int tolerance)
{
    Shot picture;
    if (range.Empty() || grab.width != range.Width() || grab.height != range.Height())
        return picture;
    picture.width = grab.width;
    picture.height = grab.height;
    picture.rgb.resize(grab.rgb.size());
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            const uint32_t p = grab.At(x, y);
            // A dim grey of the grab keeps the screen recognisable under the marks.
            const uint8_t grey =
                uint8_t((RangeChannel(p, 16) * 3 + RangeChannel(p, 8) * 6 + RangeChannel(p, 0)) / 10 / 3 + 40);
            uint8_t* out = &picture.rgb[(size_t(y) * size_t(grab.width) + size_t(x)) * 3];
            // The grey runs from 40 for black to 125 for white (255 / 3 + 40), well below the full
            // red of an outlier.
            out[0] = out[1] = out[2] = grey;
            // Tested before the distance, so a pixel left out is never painted red, just as
            // FitRange never counts it.
            if (range.LeftOut(x, y))
                out[2] = uint8_t(std::min(255, grey + 90));
            else if (range.Distance(grab, x, y) > tolerance) {
                out[0] = 255;
                out[1] = out[2] = 0;
            }
        }
    return picture;
}

std::string KeepComparison(const std::string& folder, const std::string& name, const PictureRange& range,
                           const Shot& grab, int tolerance)
{
    std::filesystem::create_directories(folder);
    KeepShot(folder, name + "-window.ppm", grab);
    KeepShot(folder, name + "-headless.ppm", range.First());
    KeepShot(folder, name + "-difference.ppm", DifferencePicture(range, grab, tolerance));
    // Resolved against the current folder of this moment, so the path still holds after a later
    // change of folder.
    return std::filesystem::absolute(folder).string();
}

} // namespace testsupport
