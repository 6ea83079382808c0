#include "game/board/BoardFrames.h"

#include "framework/widgets/HyperlinkWidget.h"
#include "game/ui/WidgetAreas.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/ui/UIDescription.h"
#include "graphics/MemoryImage.h"

using namespace Korvo;

namespace {

void SetLabelText(HyperlinkWidget* label, const std::u16string& text)
{
    if (label == nullptr || label->mLabel == text)
        return;
    // Only the label's text is drawn again, not the board under it.
    ChangeMarkingDrawnBoxes(*label, [&] { label->mLabel = text; });
}

std::u16string Counted(const char* caption, int count)
{
    const std::string number = std::to_string(count);
    return GetText(caption) + u" " + std::u16string(number.begin(), number.end());
}

bool ImageFading(const AlphaStaticImage& image)
{
    return image.image.Get() != nullptr && image.alpha != image.target && image.delay <= 0 && image.step != 0.0f;
}

} // namespace

void BoardFrames::Attach(const UIDescription& ui)
{
    auto label = [&ui](const char* name) { return dynamic_cast<HyperlinkWidget*>(ui.GetWidget(name)); };
    mLevelName = label("LevelNameLbl");
    mGameType = label("GameTypeLbl");
    mMatches = label("MatchesLbl");
    mTilesRemaining = label("TilesRemainingLbl");
    for (const char* name : {"GameTypeLbl", "LevelNameLbl", "TimeLbl", "MatchesLbl", "TimeLblCap", "ShowFree1Lbl",
                             "ShowFree2Lbl", "TilesRemainingLbl"})
        mFadeGroup.push_back(label(name));
    mTop.SetImage(GetImageById(IMAGE_MAIN_TOP));
    mBottom.SetImage(GetImageById(IMAGE_MAIN_BOTTOM));
    mBottom.x = 0;
    if (MemoryImage* bottom = mBottom.image.Get())
        mBottom.y = static_cast<float>(768 - bottom->GetHeight());
    mTop.alpha = mBottom.alpha = 255.0f;
}

void BoardFrames::Update()
{
    mTop.Update();
    mBottom.Update();
}

void BoardFrames::Draw(Graphics& g)
{
    mTop.Draw(g, 255.0f);
    mBottom.Draw(g, 255.0f);
}

bool BoardFrames::Fading() const
{
    if (ImageFading(mTop) || ImageFading(mBottom))
        return true;
    // The labels fade with the frames; the board draws them.
    for (const HyperlinkWidget* label : mFadeGroup)
        if (label != nullptr && label->mAlphaStep != 0 && label->mAlpha != label->mTargetAlpha)
            return true;
    return false;
}

void BoardFrames::FadeIn(bool all, float ticks, float startAlpha)
{
    const float step = ticks > 0 ? (255.0f - startAlpha) / ticks : 255.0f;
    for (AlphaStaticImage* frame : {&mTop, &mBottom}) {
        frame->alpha = startAlpha;
        frame->target = 255.0f;
        frame->step = step;
    }
    for (HyperlinkWidget* label : mFadeGroup)
        if (label != nullptr && (all || (label != mLevelName && label != mGameType)))
            label->SetAlphaFade(startAlpha, 255.0f, step);
}

void BoardFrames::FadeOut(float ticks, float startAlpha)
{
    const float step = ticks > 0 ? -startAlpha / ticks : -startAlpha;
    for (AlphaStaticImage* frame : {&mTop, &mBottom}) {
        frame->alpha = startAlpha;
        frame->target = 1.0f;
        frame->step = step;
    }
    for (HyperlinkWidget* label : mFadeGroup)
        if (label != nullptr)
            label->SetAlphaFade(startAlpha, 1.0f, step);
}

void BoardFrames::HideNames()
{
    for (HyperlinkWidget* label : {mLevelName, mGameType})
        if (label != nullptr)
            label->SetAlphaFade(0, 0, 0);
}

void BoardFrames::ShowNames()
{
    for (HyperlinkWidget* label : {mLevelName, mGameType})
        if (label != nullptr)
            label->SetAlphaFade(0, 255, 5.1f);
}

void BoardFrames::WriteLevel(const std::u16string& name, const std::u16string& gameType)
{
    SetLabelText(mLevelName, name);
    SetLabelText(mGameType, gameType);
    WriteCaptions();
}

void BoardFrames::WriteCaptions()
{
    SetLabelText(mMatches, GetText("Matches"));
    SetLabelText(mTilesRemaining, GetText("TilesRemaining"));
}

void BoardFrames::WriteCounts(int pairs, int tilesLeft)
{
    SetLabelText(mMatches, Counted("Matches", pairs));
    SetLabelText(mTilesRemaining, Counted("TilesRemaining", tilesLeft));
}
