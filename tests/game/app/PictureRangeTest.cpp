// The tolerant comparison the campaign's window test holds its grabs to: a
// grab fits the range its reference frames span, give or take the
// tolerance, except in the regions left out; what does not fit is counted,
// bounded and painted red on the difference picture.
#include "tests/support/PictureRange.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::Box;
using testsupport::PictureRange;
using testsupport::Shot;

// The colour is 0xRRGGBB; its bytes are appended red, green, blue, pixel after pixel and row after
// row, the layout that PaintRangeTestPixel indexes into.
Shot RangeTestPicture(int width, int height, uint32_t rgb)
{
    Shot shot;
    shot.width = width;
    shot.height = height;
    for (int i = 0; i < width * height; ++i) {
        shot.rgb.push_back(uint8_t(rgb >> 16));
        shot.rgb.push_back(uint8_t(rgb >> 8));
        shot.rgb.push_back(uint8_t(rgb));
    }
    return shot;
}

// Overwrites one pixel in place. Nothing checks the position, so x and y must lie inside the
// picture: in one 20 wide, (5, 5) starts at byte (5 * 20 + 5) * 3 = 315.
void PaintRangeTestPixel(Shot& shot, int x, int y, uint32_t rgb)
{
    uint8_t* p = &shot.rgb[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
}

// Two frames 20 x 10: grey 100 everywhere, but a pixel that moves from grey
// 100 to 200 between them (a blinking caret).
PictureRange TwoFrameRange()
{
    PictureRange range;
    Shot first = RangeTestPicture(20, 10, 0x646464);
    Shot second = first;
    PaintRangeTestPixel(second, 5, 5, 0xC8C8C8);
    range.Add(first);
    range.Add(second);
    return range;
}

// One pixel painted on an otherwise fitting grab, and the outliers expected from it: 0 or 1, as no
// other pixel differs from the frames.
struct RangeCase {
    const char* what;
    int x, y;
    uint32_t rgb;
    long outliers;
};

class PictureRangeFit : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PictureRangeFit, CountsThePixelsOutsideTheRangeByMoreThanTheTolerance)
{
    const RangeCase c = GetParam();
    const PictureRange range = TwoFrameRange();
    Shot grab = RangeTestPicture(20, 10, 0x646464);
    PaintRangeTestPixel(grab, c.x, c.y, c.rgb);
    // With a tolerance of 8 a still pixel fits from 92 to 108 in each channel, and the moving one
    // at (5, 5) from 92 to 208.
    const testsupport::RangeFit fit = testsupport::FitRange(range, grab, 8);
    EXPECT_TRUE(fit.sizeMatches);
    EXPECT_EQ(fit.compared, 200);
    EXPECT_EQ(fit.outliers, c.outliers) << c.what;
    // The bounds are checked only when there is an outlier to enclose; with a single one they
    // shrink to that pixel.
    if (c.outliers > 0) {
        EXPECT_EQ(fit.bounds.x, c.x);
        EXPECT_EQ(fit.bounds.y, c.y);
        EXPECT_EQ(fit.bounds.width, 1);
    }
}

// The first two cases sit on either side of the limit: 0x6C is 108, just within 100 + 8, and 0x6D
// is 109, too far in green alone. For the moving pixel 0x96 is 150, between its two frames, while
// 0xE0 is 224, past 208.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureRangeFit,
    ::testing::Values(RangeCase{"a still pixel within the tolerance", 2, 2, 0x6C6C6C, 0},
                      RangeCase{"a still pixel past it in one channel only", 2, 2, 0x646D64, 1},
                      RangeCase{"a still pixel far below", 9, 1, 0x000000, 1},
                      RangeCase{"the moving pixel anywhere in its range", 5, 5, 0x969696, 0},
                      RangeCase{"the moving pixel past its range", 5, 5, 0xE0E0E0, 1}));

TEST(PictureRange, RegionsLeftOutAreNeitherComparedNorCounted)
{
    PictureRange range = TwoFrameRange();
    range.LeaveOut(Box{0, 0, 4, 10});
    range.LeaveOut(Box{18, 8, 10, 10}); // reaches past the picture's edge
    Shot grab = RangeTestPicture(20, 10, 0x646464);
    // Both red pixels lie in regions left out, one in each; compared, they would be outliers.
    PaintRangeTestPixel(grab, 1, 1, 0xFF0000);
    PaintRangeTestPixel(grab, 19, 9, 0xFF0000);
    const testsupport::RangeFit fit = testsupport::FitRange(range, grab, 8);
    // The first box takes 4 x 10 pixels; of the second only columns 18 and 19 of rows 8 and 9 are
    // in the picture.
    EXPECT_EQ(fit.compared, 200 - 40 - 4);
    EXPECT_EQ(fit.outliers, 0);
    EXPECT_TRUE(fit.Within(0));
}

TEST(PictureRange, AGrabOfAnotherSizeOrNoRangeAtAllNeverFits)
{
    const PictureRange range = TwoFrameRange();
    // An allowance of 1000 per thousand would let every pixel be an outlier, so the refusal here
    // comes from the size, and below from the range having no frames.
    EXPECT_FALSE(testsupport::FitRange(range, RangeTestPicture(10, 10, 0x646464), 8).Within(1000));
    EXPECT_FALSE(testsupport::FitRange(PictureRange(), RangeTestPicture(20, 10, 0x646464), 8).Within(1000));
    PictureRange refusing = TwoFrameRange();
    EXPECT_FALSE(refusing.Add(RangeTestPicture(10, 10, 0x646464)));
    // The refused frame is not counted.
    EXPECT_EQ(refusing.Frames(), 2);
}

TEST(PictureRange, TheShareOfOutliersAllowedIsPerThousandOfTheComparedPixels)
{
    const PictureRange range = TwoFrameRange();
    Shot grab = RangeTestPicture(20, 10, 0x646464);
    PaintRangeTestPixel(grab, 0, 0, 0xFFFFFF); // 1 of 200: 5 per thousand
    const testsupport::RangeFit fit = testsupport::FitRange(range, grab, 8);
    // A share equal to the allowance still fits.
    EXPECT_TRUE(fit.Within(5));
    EXPECT_FALSE(fit.Within(4));
}

TEST(PictureRange, TheDifferencePictureMarksOutliersRedAndRegionsLeftOutBlue)
{
    PictureRange range = TwoFrameRange();
    range.LeaveOut(Box{0, 0, 2, 2});
    Shot grab = RangeTestPicture(20, 10, 0x646464);
    PaintRangeTestPixel(grab, 10, 3, 0x000000);
    const Shot difference = testsupport::DifferencePicture(range, grab, 8);
    ASSERT_EQ(difference.width, 20);
    EXPECT_EQ(difference.At(10, 3), 0xFF0000u);
    // The grab is plain grey here, so more blue than red can only come from the marking.
    const uint32_t left = difference.At(1, 1);
    EXPECT_GT(left & 0xFF, (left >> 16) & 0xFF) << "blue over the grey";
    const uint32_t plain = difference.At(15, 8);
    EXPECT_EQ(plain & 0xFF, (plain >> 16) & 0xFF) << "grey";
    // That pixel moves by 100 between the frames, well over the 8 given: 1 * 1000 / 200 = 5.
    EXPECT_EQ(range.MovingPerMille(8), 5) << "the one moving pixel of 200";
}

} // namespace
