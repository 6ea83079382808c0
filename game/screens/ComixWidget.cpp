/*
 * Plays a comic of four panels, paced by its text pop-up. Reports arriving in OnElementDone and
 * OnAllElementsShown move mPhase through the panel phases 0 to 3 and on to kFadingPhase; Update
 * steps the panels of the current phase and Draw picks their order by it. In the fading phase
 * mFade darkens the screen, and once it is full the progress is saved and the map asked for.
 * Activate sets everything up for each showing, as Deactivate drops the images and the pop-up.
 */
#include "game/screens/ComixWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"
#include "platform/system/DebugOutput.h"

#include <memory>
#include <string>

using namespace Korvo;

ComixWidget::ComixWidget() : BaseDialogWidget(1, false)
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE | WIDGETFLAGS_MARK_DIRTY;
    mUI.Load(kUiFile, this);
    // Null when the layout has no such button, hence the checks before its use.
    mSkip = dynamic_cast<ButtonWidget*>(mUI.GetWidget("Skip"));
}

ComixWidget::~ComixWidget() = default;

void ComixWidget::Activate()
{
    for (int i = 0; i < kPanels; ++i) {
        AlphaStaticImage& panel = mPanels[static_cast<size_t>(i)];
        const std::string number = std::to_string(i + 1);
        panel.Load("images/comix/comix" + number);
        if (const Point* at = mUI.GetPoint("Comix" + number)) {
            panel.x = static_cast<float>(at->mX);
            panel.y = static_cast<float>(at->mY);
        }
        panel.centred = false;
        panel.smooth = false;
        panel.delay = 0;
        panel.alpha = 0.0f;
        panel.target = 255.0f;
        // From 0 to 255 in about 50 updates (255 / 5.1).
        panel.step = 5.1f;
    }
    mPopup = std::make_unique<PagedPopup>();
    mPopup->Load(kStoryFile, this);
    mPhase = 0;
    mFade = 0.0f;
    mLeft = false;
    if (mSkip != nullptr)
        mSkip->SetVisible(true);
}

void ComixWidget::Deactivate()
{
    for (AlphaStaticImage& panel : mPanels)
        panel.ReleaseImage();
    mPopup.reset();
}

void ComixWidget::Update()
{
    BaseDialogWidget::Update();
    // Not updated during the fade, so the story does not run on under the darkening screen.
    if (mPopup != nullptr && mPhase != kFadingPhase)
        mPopup->Update();
    auto step = [this](int index) { mPanels[static_cast<size_t>(index)].Update(); };
    switch (mPhase) {
    case 0:
        step(0);
        break;
    case 1:
        step(1);
        break;
    case 2:
        // Panel 2 comes in while panel 0, turned round by FadeOut, goes out.
        step(2);
        step(0);
        break;
    case 3:
        step(3);
        step(1);
        break;
    default:
        mFade += 2.0f;
        // After 127 steps mFade is 254; the 128th gives 256, which is clamped because Draw uses it
        // as an alpha.
        if (mFade > 255.0f) {
            mFade = 255.0f;
            // Once: the switch runs over the following updates.
            if (!mLeft && gGameServices != nullptr) {
                // Set together with the request, so while there are no game services the next
                // update tries again.
                mLeft = true;
                // The story has begun: from now on the adventure is one to
                // continue, and the menu offers to, rather than starting it
                // (and its comic) again.
                ProfileManager& profiles = ProfileManager::Instance();
                if (profiles.GetProgress() != nullptr) {
                    profiles.MarkGameStarted();
                    profiles.SaveCurrentUser();
                }
                platform::OutputDebugText("Comic: over, on to the map\n");
                gGameServices->SwitchScreen(ScreenCode::kComixToMap);
            }
        }
        break;
    }
    MarkDirty();
}

void ComixWidget::FadeOut(int index)
{
    AlphaStaticImage& panel = mPanels[static_cast<size_t>(index)];
    // Starts from full alpha even if the fade in was cut short, and takes about 30 updates (255 /
    // 8.5).
    panel.alpha = 255.0f;
    panel.target = 0.0f;
    panel.step = -8.5f;
}

void ComixWidget::StartFadingToBlack()
{
    if (mSkip != nullptr)
        mSkip->SetVisible(false);
    mPhase = kFadingPhase;
    mFade = 0.0f;
}

void ComixWidget::OnElementDone(int item)
{
    // A late report would set mPhase back to a panel phase and break off the fade.
    if (mPhase == kFadingPhase)
        return;
    switch (item) {
    case 4:
        mPhase = 1;
        break;
    case 9:
        FadeOut(0);
        mPhase = 2;
        break;
    case 11:
        FadeOut(1);
        mPhase = 3;
        break;
    case 16:
        mPhase = kFadingPhase;
        break;
    default:
        break;
    }
}

void ComixWidget::OnAllElementsShown()
{
    if (mPhase == kFadingPhase)
        return;
    StartFadingToBlack();
}

void ComixWidget::ButtonDepress(int id)
{
    // Starting again would put mFade back to 0 and lengthen the fade.
    if (id == 1 && mPhase != kFadingPhase)
        StartFadingToBlack();
}

void ComixWidget::MouseDownCount(int x, int y, int clickCount)
{
    BaseDialogWidget::MouseDownCount(x, y, clickCount);
    if (mPopup != nullptr)
        mPopup->SkipText();
}

void ComixWidget::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    auto draw = [this, g](int index) { mPanels[static_cast<size_t>(index)].Draw(*g, 255.0f); };
    switch (mPhase) {
    case 0:
        draw(0);
        break;
    case 1:
        draw(0);
        draw(1);
        break;
    case 2:
        draw(0);
        // Panel 1 is drawn last, over the incoming panel 2; from phase 3 on the order is by index.
        draw(2);
        draw(1);
        break;
    default:
        // After an early skip, panels whose turn never came still have the alpha 0 Activate gave
        // them.
        for (int i = 0; i < kPanels; ++i)
            draw(i);
        break;
    }
    if (mPopup != nullptr)
        mPopup->Draw(g);
    // Drawn last, so the black covers the texts as well as the panels.
    if (mPhase == kFadingPhase) {
        g->SetColor(Color(0, 0, 0, static_cast<int>(mFade)));
        g->FillRect(0, 0, mWidth, mHeight);
    }
}
