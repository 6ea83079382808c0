// The frame audit on small frames drawn here: a text with a picture drawn
// over it, under it, a text wider than its widget or cut by the clip, a
// text that does not stand out from its background (and a large one that
// needs less), and a text with its own shadow.
#include "tests/gallery/FrameAudit.h"

#include "framework/widgets/Widget.h"
#include "graphics/AppServices.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "graphics/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace frameaudittest {
namespace {

using frameaudit::Finding;
using frameaudit::FrameAudit;
using Korvo::Color;

// Draws small frames in memory and checks which findings the frame audit returns for them. The
// fixture makes a plain screen, hands it to an audit, and then draws texts and pictures on it in
// the order a game frame would, since that order decides what covers what. A text is drawn between
// the audit's calls for the label widget, a picture outside them. The tests then filter the
// audit's findings by reason, or ask that there be none. The app class here only satisfies the
// interface the fonts need, with empty answers and no 3D.
class QuietApp : public Korvo::AppServices {
public:
    void AddMemoryImage(Korvo::MemoryImage*) override {}
    void RemoveMemoryImage(Korvo::MemoryImage*) override {}
    void Remove3DData(Korvo::MemoryImage*) override {}
    bool Is3DAccelerated() override { return false; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    Korvo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool DownloadTexture(Korvo::MemoryImage*, uint32_t*) override { return false; }
    void PopupAnsi(const std::string&) override {}
};

// The pixel is alpha, red, green, blue from the top byte down, so 0xFF...... is opaque and
// 0x00FFFFFF wholly transparent. The name becomes the file name that the tests look for in a
// finding's detail; plain grounds go without one.
std::unique_ptr<Korvo::MemoryImage> Solid(int width, int height, uint32_t pixel, const std::string& name = "")
{
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    std::vector<uint32_t> bits(size_t(width) * size_t(height), pixel);
    image->SetBits(bits.data(), width, height);
    image->mFileName = name;
    return image;
}

class FrameAuditOnSmallFrames : public ::testing::Test {
protected:
    // A failed assertion here skips the test's body, but TearDown still runs; resetting an audit
    // that was never made does nothing.
    void SetUp() override
    {
        mFont = std::make_unique<Korvo::ImageFont>(&mApp, std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans16");
        mLarge = std::make_unique<Korvo::ImageFont>(&mApp, std::string(KORVO_PROGRAM_DIR) + "/fonts/Vostrel28");
        ASSERT_TRUE(mFont->mFontData->mInitialized);
        ASSERT_TRUE(mLarge->mFontData->mInitialized);
        mScreen = Solid(320, 120, 0xFF202040u);
        mAudit = std::make_unique<FrameAudit>(mScreen.get());
        mLabel.Resize(20, 20, 200, 40);
    }
    void TearDown() override { mAudit.reset(); }

    // A text of the label in the colour, its baseline 30 px into the label.
    void Write(const std::u16string& text, const Color& color, Korvo::ImageFont* font = nullptr, int dx = 0,
               int dy = 0)
    {
        // What is drawn up to WidgetEnds counts as the label's, so its box is the one the text is
        // held against.
        mAudit->WidgetBegins(mLabel);
        // A fresh Graphics for each text, so that no translation, font or clip is left over from
        // the one before.
        Korvo::Graphics g(mScreen.get());
        g.Translate(mLabel.mX, mLabel.mY);
        g.SetFont(font != nullptr ? font : mFont.get());
        g.SetColor(color);
        // With the label at (20, 20) and no offset, the text starts at x 24 on the screen with its
        // baseline at y 50; the tests place their pictures by these figures.
        g.DrawString(text, 4 + dx, 30 + dy);
        mAudit->WidgetEnds(mLabel);
    }
    void Picture(Korvo::Image* image, int x, int y)
    {
        Korvo::Graphics g(mScreen.get());
        g.DrawImage(image, x, y);
    }
    // Asks the audit anew on each call, so whatever was drawn since the last call is taken into
    // account.
    std::vector<Finding> Of(const std::string& reason) const
    {
        std::vector<Finding> found;
        for (const Finding& f : mAudit->Check())
            if (f.reason == reason)
                found.push_back(f);
        return found;
    }

    // Declared before the fonts, which were given its address, so that it is destroyed after them;
    // the screen likewise outlives the audit.
    QuietApp mApp;
    std::unique_ptr<Korvo::ImageFont> mFont, mLarge;
    std::unique_ptr<Korvo::MemoryImage> mScreen;
    std::unique_ptr<FrameAudit> mAudit;
    Korvo::Widget mLabel;
};

const Color kCream(255, 246, 222), kBlack(0, 0, 0);

TEST_F(FrameAuditOnSmallFrames, APictureDrawnOverATextCoversIt)
{
    Write(u"Tiles left", kCream);
    auto star = Solid(16, 16, 0xFFE0C060u, "images/star.png");
    // The star takes x 40 to 55 and y 36 to 51, across the letters that start at x 24 and stand on
    // y 50.
    Picture(star.get(), 40, 36);
    const std::vector<Finding> covered = Of("covered");
    ASSERT_EQ(covered.size(), 1u) << frameaudit::Describe(mAudit->Check());
    EXPECT_EQ(covered[0].text, "Tiles left");
    EXPECT_NE(covered[0].detail.find("images/star.png"), std::string::npos) << covered[0].detail;
}

TEST_F(FrameAuditOnSmallFrames, APictureUnderATextOrBesideItDoesNotCoverIt)
{
    auto panel = Solid(240, 60, 0xFF6A1020u, "images/panel.png");
    // The panel spans x 10 to 249 and y 10 to 69, so the whole label lies within it; drawn before
    // the text, it is only background.
    Picture(panel.get(), 10, 10);
    Write(u"Tiles left", kCream);
    auto star = Solid(16, 16, 0xFFE0C060u, "images/star.png");
    Picture(star.get(), 280, 10); // well away from the letters
    EXPECT_TRUE(Of("covered").empty()) << frameaudit::Describe(mAudit->Check());
    EXPECT_TRUE(mAudit->Check().empty()) << frameaudit::Describe(mAudit->Check());
}

TEST_F(FrameAuditOnSmallFrames, ATransparentPictureOverATextCoversNothing)
{
    Write(u"Tiles left", kCream);
    auto glass = Solid(200, 40, 0x00FFFFFFu, "images/glass.png");
    // Laid exactly over the label's box: only the zero alpha keeps it from counting as a cover.
    Picture(glass.get(), 20, 20);
    EXPECT_TRUE(Of("covered").empty()) << frameaudit::Describe(mAudit->Check());
}

TEST_F(FrameAuditOnSmallFrames, ALaterTextOverATextCoversIt)
{
    Write(u"Replay Level", kCream);
    // Starts at x 54 with its baseline at y 54, so it runs through the earlier text. Just the
    // earlier one may be reported.
    Write(u"Another", kCream, nullptr, 30, 4);
    const std::vector<Finding> covered = Of("covered");
    ASSERT_EQ(covered.size(), 1u) << frameaudit::Describe(mAudit->Check());
    EXPECT_EQ(covered[0].text, "Replay Level");
    EXPECT_NE(covered[0].detail.find("\"Another\""), std::string::npos) << covered[0].detail;
}

TEST_F(FrameAuditOnSmallFrames, ItsOwnShadowNeitherCoversATextNorIsChecked)
{
    // The shadow first, a pixel down and right, then the text: the black
    // shadow would not read on the dark ground, the text over it does.
    Write(u"Stage", kBlack, mLarge.get(), 1, 1);
    Write(u"Stage", kCream, mLarge.get());
    EXPECT_TRUE(mAudit->Check().empty()) << frameaudit::Describe(mAudit->Check());
}

TEST_F(FrameAuditOnSmallFrames, ATextWiderThanItsWidgetReachesOutsideItsBox)
{
    // From x 24 to the narrowed box's right edge at x 80 there are 56 px, too few for this text.
    mLabel.Resize(20, 20, 60, 40);
    Write(u"Another Level", kCream);
    const std::vector<Finding> outside = Of("outside its box");
    ASSERT_EQ(outside.size(), 1u) << frameaudit::Describe(mAudit->Check());
    EXPECT_EQ(outside[0].text, "Another Level");
}

TEST_F(FrameAuditOnSmallFrames, ATextCutByTheClipIsTold)
{
    mAudit->WidgetBegins(mLabel);
    Korvo::Graphics g(mScreen.get());
    g.Translate(mLabel.mX, mLabel.mY);
    // Rows 24 to 39 of the label stay, and the baseline is at row 30. Write cannot be used here,
    // as its own Graphics would have no clip.
    g.ClipRect(0, 24, 200, 16); // the upper half of the letters is cut away
    g.SetFont(mFont.get());
    g.SetColor(kCream);
    g.DrawString(u"Choose a player", 4, 30);
    mAudit->WidgetEnds(mLabel);
    const std::vector<Finding> cut = Of("cut");
    ASSERT_EQ(cut.size(), 1u) << frameaudit::Describe(mAudit->Check());
    EXPECT_EQ(cut[0].text, "Choose a player");
}

TEST_F(FrameAuditOnSmallFrames, ContrastIsReadAgainstWhatLiesBehindTheLetters)
{
    struct Case {
        uint32_t back;
        Color ink;
        bool large;
        bool fails;
    };
    // The last two cases share ground and ink and differ only in the font, so the size alone must
    // change the verdict.
    const Case cases[] = {
        {0xFFF2EAD6u, kCream, false, true},             // cream on a pale sky: about 1.1:1
        {0xFFF2EAD6u, Color(60, 30, 20), false, false}, // dark brown on it
        {0xFF5A1018u, Color(70, 30, 10), false, true},  // dark brown on dark red
        {0xFF808080u, kBlack, false, false},            // 5.3:1
        {0xFF606060u, kBlack, false, true},             // 3.6:1: too little for small text
        {0xFF606060u, kBlack, true, false},             // enough for a 28 px font
    };
    for (const Case& c : cases) {
        // The old audit goes before its screen, since it was given a bare pointer to the image
        // that the next line frees.
        mAudit.reset();
        mScreen = Solid(320, 120, c.back);
        mAudit = std::make_unique<FrameAudit>(mScreen.get());
        Write(u"The Lotus Pond", c.ink, c.large ? mLarge.get() : nullptr);
        const std::vector<Finding> low = Of("contrast");
        EXPECT_EQ(low.size(), c.fails ? 1u : 0u)
            << std::hex << c.back << " " << frameaudit::Describe(mAudit->Check());
    }
}

TEST_F(FrameAuditOnSmallFrames, AnOrnamentBehindPartOfATextSpoilsItsContrast)
{
    auto panel = Solid(320, 120, 0xFF7A1020u, "images/frame.png");
    Picture(panel.get(), 0, 0);
    // A pale star behind the first letters.
    auto star = Solid(30, 30, 0xFFF6E6C0u, "images/star.png");
    // Covers x 22 to 51 and y 30 to 59, under the start of the text only; the rest stands on dark
    // red, where cream reads well. The finding must name the star, not the panel.
    Picture(star.get(), 22, 30);
    Write(u"Tiles left", kCream);
    const std::vector<Finding> low = Of("contrast");
    ASSERT_EQ(low.size(), 1u) << frameaudit::Describe(mAudit->Check());
    EXPECT_NE(low[0].detail.find("images/star.png"), std::string::npos) << low[0].detail;
}

TEST_F(FrameAuditOnSmallFrames, AnOrnamentRightBesideTheLettersCrowdsThem)
{
    auto panel = Solid(320, 120, 0xFF7A1020u, "images/frame.png");
    Picture(panel.get(), 0, 0);
    Write(u"Time", kCream);
    // A copy, because the audit that measured it is dropped below. This first drawing serves only
    // to learn where the letters fall.
    const Korvo::Rect ink = mAudit->mTexts.back().ink;
    ASSERT_GT(ink.mWidth, 0);
    // A pale star drawn first, its edge a pixel right of the last letter:
    // nothing of it lies under a letter, all of it beside them.
    mAudit.reset();
    mScreen = Solid(320, 120, 0xFF7A1020u);
    mAudit = std::make_unique<FrameAudit>(mScreen.get());
    auto star = Solid(12, 12, 0xFFF6E6C0u, "images/star.png");
    // Ink at x 24, 30 wide, would end in column 53; the star would then start at 55, leaving
    // column 54 free.
    Picture(star.get(), ink.mX + ink.mWidth + 1, ink.mY);
    Write(u"Time", kCream);
    const std::vector<Finding> crowded = Of("crowded");
    ASSERT_EQ(crowded.size(), 1u) << frameaudit::Describe(mAudit->Check());
    EXPECT_NE(crowded[0].detail.find("images/star.png"), std::string::npos) << crowded[0].detail;
    // Four pixels away it leaves the text its room.
    mAudit.reset();
    mScreen = Solid(320, 120, 0xFF7A1020u);
    mAudit = std::make_unique<FrameAudit>(mScreen.get());
    // With the same figures the star starts at 58, leaving columns 54 to 57 free.
    Picture(star.get(), ink.mX + ink.mWidth + 4, ink.mY);
    Write(u"Time", kCream);
    EXPECT_TRUE(mAudit->Check().empty()) << frameaudit::Describe(mAudit->Check());
}

TEST_F(FrameAuditOnSmallFrames, ADisabledWidgetsTextNeedNotStandOutButMustNotBeCovered)
{
    mLabel.SetDisabled(true);
    auto grey = Solid(320, 120, 0xFFE8E4DCu);
    Picture(grey.get(), 0, 0);
    Write(u"Loading...", kCream);
    // Cream on pale grey would be a contrast fault for an enabled label. The same audit then goes
    // on, and the star drawn after this check must still be found.
    EXPECT_TRUE(mAudit->Check().empty()) << frameaudit::Describe(mAudit->Check());
    auto star = Solid(16, 16, 0xFF204020u, "images/star.png");
    Picture(star.get(), 40, 36);
    EXPECT_EQ(Of("covered").size(), 1u) << frameaudit::Describe(mAudit->Check());
}

TEST(FrameAuditContrast, FollowsTheWcagFigures)
{
    // White has luminance 1 and black 0, and (1 + 0.05) / (0 + 0.05) is 21, the largest ratio
    // there is.
    EXPECT_NEAR(frameaudit::Contrast(frameaudit::Luminance(0xFFFFFF), frameaudit::Luminance(0x000000)), 21.0, 1e-9);
    // The darker colour comes first here and the lighter one first above, so Contrast must not
    // depend on the order of its arguments.
    EXPECT_NEAR(frameaudit::Contrast(frameaudit::Luminance(0x767676), frameaudit::Luminance(0xFFFFFF)), 4.54, 0.01);
    EXPECT_NEAR(frameaudit::Contrast(frameaudit::Luminance(0x123456), frameaudit::Luminance(0x123456)), 1.0, 1e-9);
}

} // namespace
} // namespace frameaudittest
