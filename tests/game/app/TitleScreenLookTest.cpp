// The title screen over the shipped pictures, as a player sees it once
// loading is done: the full bar stands out from its empty track, and the
// button reads "Continue", ready.
#include "tests/support/GameAppTestSupport.h"

#include "game/screens/TitleScreen.h"
#include "game/base/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "game/ui/ScreenSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace gametest {
namespace {

// The relative luminance of an sRGB pixel (0 black .. 1 white).
double Luminance(uint32_t argb)
{
    auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(argb >> 16 & 0xFF) + 0.7152 * linear(argb >> 8 & 0xFF) + 0.0722 * linear(argb & 0xFF);
}

// How far apart two luminances read (1 the same, 21 black on white).
double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The mean luminance of a picture's pixels in the rectangle.
double MeanLuminance(Korvo::MemoryImage& image, const Korvo::Rect& r)
{
    const uint32_t* bits = image.GetBits();
    double sum = 0;
    int count = 0;
    for (int y = std::max(r.mY, 0); y < std::min(r.mY + r.mHeight, image.GetHeight()); ++y)
        for (int x = std::max(r.mX, 0); x < std::min(r.mX + r.mWidth, image.GetWidth()); ++x, ++count)
            sum += Luminance(bits[size_t(y) * size_t(image.GetWidth()) + size_t(x)]);
    return count > 0 ? sum / count : 0;
}

TEST(TitleScreenLook, TheFullBarStandsOutAndContinueIsReady)
{
    const std::string program = KORVO_PROGRAM_DIR;
    if (!std::filesystem::exists(program + "/properties/resources.xml"))
        GTEST_SKIP() << "no assembled program folder at " << program;
    AppEnvironment env(WideHost());
    TestGameApp app(program);
    app.Init();
    app.OnLogosFinished(); // as the splash logos do at their end
    app.WaitForLoadingThread();
    TitleScreen* titleScreen = app.Screen<ScreenRole::Title>();
    ASSERT_NE(titleScreen, nullptr);
    Korvo::MemoryImage* title = GetImageById(IMAGE_TITLE_BACK);
    ASSERT_NE(title, nullptr);

    Korvo::MemoryImage screen(nullptr);
    screen.Create(titleScreen->mWidth, titleScreen->mHeight);
    // The title hands over to the main menu at once; without one it stays,
    // and its full bar can be judged.
    ASSERT_NE(app.Screens(), nullptr);
    app.Screens()->SetScreen(ScreenRole::MainMenu, nullptr);
    titleScreen->OnLoadingDone();
    {
        Korvo::Graphics g(&screen);
        titleScreen->Draw(&g);
    }
    const Korvo::Rect bar = titleScreen->mLastBarRect;
    ASSERT_EQ(titleScreen->mLastBarWidth, bar.mWidth);

    // The full bar against the empty track round it (the rows just above and
    // below the bar).
    const double filled = MeanLuminance(screen, Korvo::Rect(bar.mX + 10, bar.mY + 2, bar.mWidth - 20, bar.mHeight - 4));
    const double track = (MeanLuminance(*title, Korvo::Rect(bar.mX + 10, bar.mY - 5, bar.mWidth - 20, 4)) +
                          MeanLuminance(*title, Korvo::Rect(bar.mX + 10, bar.mY + bar.mHeight + 1, bar.mWidth - 20, 4))) / 2;
    EXPECT_GE(Contrast(filled, track), 4.0) << "bar " << filled << ", track " << track;

    // The button that read "Loading" reads "Continue" and can be pressed.
    ASSERT_NE(titleScreen->mContinue, nullptr);
    EXPECT_EQ(titleScreen->mContinue->mLabel, GetText("Continue"));
    EXPECT_FALSE(titleScreen->mContinue->mDisabled);
    EXPECT_TRUE(titleScreen->mContinue->mVisible);
}

} // namespace
} // namespace gametest
