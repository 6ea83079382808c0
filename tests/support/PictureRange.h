// A tolerant comparison of a window's grab with pictures of the same moment
// drawn elsewhere (the headless host's frames): per pixel and per channel the
// lowest and highest value the reference frames showed. Parts of a screen the
// design moves (drifting clouds, a glow that pulses, a blinking caret) spread
// their range over the frames, so a grab taken at any phase of them fits,
// while the still parts must agree within a small tolerance. Regions that
// cannot agree at all (a clock, a time bonus) are left out by hand.
//
// On a failed comparison the grab, a reference frame and a difference picture
// (the grab greyed, the pixels out of range in red, the regions left out in
// blue) are written as PPM files, to look at.
#pragma once

#include "tests/support/XServerSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct HeadlessFrame;
}

namespace testsupport {

// A headless frame's pixels as a shot.
Shot ShotOfFrame(const platform::HeadlessFrame& frame);

class PictureRange {
public:
    // Widens the range by the frame; the first frame sets the size, and a
    // frame of another size is refused (false).
    bool Add(const Shot& frame);
    // The box is not compared.
    void LeaveOut(const Box& box);

    bool Empty() const { return mFrames == 0; }
    int Frames() const { return mFrames; }
    int Width() const { return mFirst.width; }
    int Height() const { return mFirst.height; }
    // The first frame added, as the picture to show beside a grab.
    const Shot& First() const { return mFirst; }
    bool LeftOut(int x, int y) const { return mLeftOut[Index(x, y)] != 0; }
    // How far the channel of the grab lies outside the range (0 inside).
    int Distance(const Shot& grab, int x, int y) const;
    // The pixels whose range the frames spread by more than the tolerance:
    // what moved while they were taken (per thousand of the picture).
    int MovingPerMille(int tolerance) const;

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(mFirst.width) + size_t(x); }

    int mFrames = 0;
    Shot mFirst;
    std::vector<uint32_t> mLow, mHigh; // 0xRRGGBB, each channel its own bound
    std::vector<uint8_t> mLeftOut;
};

// How a grab fits a range.
struct RangeFit {
    long compared = 0;  // pixels not left out
    long outliers = 0;  // of them, a channel farther than the tolerance outside
    int largest = 0;    // the largest distance seen
    Box bounds;         // the outliers' bounding box
    bool sizeMatches = false;
    // At most perMille of the compared pixels are outliers.
    bool Within(int perMille) const { return sizeMatches && outliers * 1000 <= compared * long(perMille); }
};

RangeFit FitRange(const PictureRange& range, const Shot& grab, int tolerance);

// The difference picture: the grab's grey, the outliers red, the regions left
// out tinted blue.
Shot DifferencePicture(const PictureRange& range, const Shot& grab, int tolerance);

// Writes folder/<name>-window.ppm, <name>-headless.ppm and
// <name>-difference.ppm; the folder, for the failure message.
std::string KeepComparison(const std::string& folder, const std::string& name, const PictureRange& range,
                           const Shot& grab, int tolerance);

} // namespace testsupport
