#include "game/screens/LogosScreen.h"

#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/TextTable.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

using namespace Korvo;

namespace {

// More splash pictures than this are not looked for.
constexpr int kMostLogos = 99;
constexpr int kDarkUpdates = 50;
constexpr int kSponsorLinkId = 777;

} // namespace

LogosScreen::LogosScreen(std::function<void()> finished, std::function<void()> skipped)
    : BaseDialogWidget(1, false), mFinished(std::move(finished)), mSkipped(std::move(skipped))
{
    // Drawn as it changes, not at every update: a logo that stands still
    // costs no frames.
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    for (int n = 1; n <= kMostLogos && gKorvoAppBase != nullptr; ++n) {
        const std::string base = "branding/splash" + std::to_string(n);
        if (gKorvoAppBase->FileExists(base + ".jpg"))
            mLogos.push_back(Logo{base + ".jpg"});
        else if (gKorvoAppBase->FileExists(base + ".png"))
            mLogos.push_back(Logo{base + ".png"});
        else
            break;
    }
    mUI.Load("UI/logos.txt", this);
}

void LogosScreen::NextLogo()
{
    ++mIndex;
    if (mIndex >= static_cast<int>(mLogos.size())) {
        mPicture.ReleaseImage();
        mState = kFinished;
        if (mFinished)
            mFinished();
        return;
    }
    mPicture.Load(mLogos[mIndex].fileName);
    mPicture.centred = true;
    const int width = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : mWidth;
    const int height = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : mHeight;
    mPicture.x = static_cast<float>(width / 2);
    mPicture.y = static_cast<float>(height / 2);
    mPicture.alpha = 0.0f;
    mPicture.target = 255.0f;
    mPicture.step = 2.55f;
    mState = kFadingIn;
    mCounter = 0;
}

LogosScreen::Shown LogosScreen::ShownNow() const
{
    // As AlphaStaticImage::Draw draws it (factor 255).
    if (mPicture.image.Get() == nullptr || mPicture.alpha <= 0.0f)
        return {};
    const int alpha = mPicture.alpha < 255.0f ? static_cast<int>(255.0f * mPicture.alpha * (1.0f / 255.0f)) : 255;
    return {mPicture.image.Get(), alpha};
}

void LogosScreen::Update()
{
    BaseDialogWidget::Update();
    StepLogos();
    const Shown now = ShownNow();
    if (!(now == mShown)) {
        // While one picture fades only its box changes, and loading behind
        // the logos has the time the black around it would take; another
        // picture, or none, redraws the whole screen.
        if (now.image != nullptr && now.image == mShown.image)
            MarkDirtyArea(PictureBox());
        else
            MarkDirty();
        mShown = now;
    }
}

Rect LogosScreen::PictureBox() const
{
    const Image* image = mPicture.image.Get();
    if (image == nullptr)
        return Rect();
    // Centred as the picture is placed, a pixel wider on each side for a
    // placement between pixels.
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const Rect box(static_cast<int>(mPicture.x) - width / 2 - 1, static_cast<int>(mPicture.y) - height / 2 - 1,
                   width + 2, height + 2);
    return box.Intersection(Rect(0, 0, mWidth, mHeight));
}

void LogosScreen::StepLogos()
{
    if (mState == kFinished)
        return;
    if (mState == kNotStarted) {
        NextLogo();
        if (mState == kFinished)
            return;
    }
    if (mPicture.Update()) {
        if (mState == kFadingIn) {
            mState = kShown;
            mCounter = 0;
        } else if (mState == kFadingOut) {
            mState = kDark;
            mCounter = 0;
        }
    }
    if (mState == kShown) {
        if (++mCounter == mLogos[mIndex].shownUpdates) {
            mPicture.alpha = 255.0f;
            mPicture.target = 0.0f;
            mPicture.step = -2.55f;
            mState = kFadingOut;
        }
    } else if (mState == kDark) {
        ++mCounter;
        if (mCounter >= kDarkUpdates || mIndex == static_cast<int>(mLogos.size()) - 1)
            NextLogo();
    }
}

void LogosScreen::MouseDownCount(int, int, int)
{
    if (mState == kFadingOut || mState == kFinished)
        return;
    mIndex = static_cast<int>(mLogos.size());
    if (mSkipped)
        mSkipped();
    if (mState == kDark)
        return; // nothing is shown: the pause runs out and the screen ends
    // A quick fade-out of what shows, from full alpha.
    mPicture.alpha = 255.0f;
    mPicture.target = 0.0f;
    mPicture.step = -5.1f;
    mState = kFadingOut;
}

void LogosScreen::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    mPicture.Draw(*g, 255.0f);
}

void LogosScreen::ButtonDepress(int id)
{
    if (id == kSponsorLinkId && gKorvoAppBase != nullptr)
        gKorvoAppBase->OpenURL(WStringToString(GetText("SponsorLink")), false);
}
