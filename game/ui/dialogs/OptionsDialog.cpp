/*
 * Lets the player set the volumes and the screen mode, which take effect at different times. A
 * slider's value goes at once to the current profile, the application and the sound group, while
 * the checkboxes are read together only when Ok is pressed, and the profile is saved then too. The
 * constructor fills the sliders from the profile, or from the application when there is no player,
 * and the boxes from the screen modes. Ticking a box may open a message box that runs the
 * application's loop.
 */
#include "game/ui/dialogs/OptionsDialog.h"

#include "audio/SoundLib.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/profile/ProfileManager.h"

using namespace Korvo;

namespace {

// Without an application it answers windowed, no 3D and nothing forced, and Apply does nothing.
class AppModes : public ScreenModes {
public:
    bool Is3D() override { return gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerated(); }
    bool Supports3D() override { return gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerationSupported(); }
    bool Recommends3D() override
    {
        return gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerationRecommended();
    }
    bool IsWindowed() override { return gKorvoAppBase == nullptr || gKorvoAppBase->mIsWindowed; }
    bool ForcesFullScreen() override { return gKorvoAppBase != nullptr && gKorvoAppBase->mForceFullscreen; }
    void Apply(bool windowed, bool is3D) override
    {
        if (gKorvoAppBase != nullptr)
            gKorvoAppBase->SwitchScreenMode(windowed, is3D, false);
    }
};

// The sound groups take whole percents of the application's volumes.
void SetGroupVolumesFromApp()
{
    if (gKorvoAppBase == nullptr)
        return;
    // The cast drops the fraction: a volume of 0.756 becomes 75.
    Sound::SetGroupVolume(gamesound::kEffectsGroup, static_cast<int>(gKorvoAppBase->GetSfxVolume() * 100));
    Sound::SetGroupVolume(gamesound::kMusicGroup, static_cast<int>(gKorvoAppBase->GetMusicVolume() * 100));
}

} // namespace

ScreenModes& AppScreenModes()
{
    // Built on the first call and kept until the program ends, so a dialog may hold the reference
    // for its whole life.
    static AppModes modes;
    return modes;
}

OptionsDialog::OptionsDialog(const std::string& uiFileName, ScreenModes& modes)
    : FlyWidget_t(uiFileName, 0, true), mModes(modes)
{
    mStillInPlace = true;
    // A control that the UI file lacks, or that has another type, leaves its pointer null, so each
    // use below tests it first.
    mMusicVolume = dynamic_cast<Slider*>(mUI->GetWidget("MusicVolume"));
    mEffectVolume = dynamic_cast<Slider*>(mUI->GetWidget("EffectVolume"));
    m3DMode = dynamic_cast<Checkbox*>(mUI->GetWidget("3DMode"));
    mFullScreen = dynamic_cast<Checkbox*>(mUI->GetWidget("FullScreen"));
    // Escape leaves as the one button does: the volumes kept, the player
    // saved, the screen mode as the boxes say.
    mEscapeId = kOk;
    mEnterId = kOk;

    double music = 0;
    double effects = 0;
    if (const UserProfile* player = ProfileManager::Instance().GetCurrentUser()) {
        music = player->musicVolume;
        effects = player->effectsVolume;
    } else if (gKorvoAppBase != nullptr) {
        music = gKorvoAppBase->GetMusicVolume();
        effects = gKorvoAppBase->GetSfxVolume();
    }
    if (mMusicVolume != nullptr)
        mMusicVolume->SetValue(music);
    if (mEffectVolume != nullptr)
        mEffectVolume->SetValue(effects);
    SetGroupVolumesFromApp();
    if (m3DMode != nullptr)
        m3DMode->SetChecked(mModes.Is3D(), false);
    if (mFullScreen != nullptr)
        mFullScreen->SetChecked(!mModes.IsWindowed(), false);
}

void OptionsDialog::PlayClick() { gamesound::PlayByName("MouseDown", true); }

void OptionsDialog::SliderVal(int id, double value)
{
    UserProfile* player = ProfileManager::Instance().GetCurrentUser();
    if (id == kMusicSlider) {
        if (player != nullptr)
            player->musicVolume = static_cast<float>(value);
        if (gKorvoAppBase != nullptr) {
            gKorvoAppBase->SetMusicVolume(value);
            // The percent comes from the volume read back from the application, so the group
            // follows what it holds after the set.
            Sound::SetGroupVolume(gamesound::kMusicGroup, static_cast<int>(gKorvoAppBase->GetMusicVolume() * 100));
        }
    } else if (id == kEffectsSlider) {
        if (player != nullptr)
            player->effectsVolume = static_cast<float>(value);
        if (gKorvoAppBase != nullptr) {
            gKorvoAppBase->SetSfxVolume(value);
            Sound::SetGroupVolume(gamesound::kEffectsGroup, static_cast<int>(gKorvoAppBase->GetSfxVolume() * 100));
        }
        // A click on the track or the end of a drag: the player hears the
        // new loudness; the drag itself stays quiet.
        if (mEffectVolume == nullptr || !mEffectVolume->mDragging)
            PlayClick();
    }
}

void OptionsDialog::ButtonDepress(int id)
{
    PlayClick();
    if (id != kOk)
        return;
    // A missing box has a fixed answer: no full-screen box means windowed, no 3D box means 3D off.
    // With only a ticked 3D box the call is Apply(true, true).
    const bool windowed = mFullScreen == nullptr || !mFullScreen->mChecked;
    const bool is3D = m3DMode != nullptr && m3DMode->mChecked;
    mModes.Apply(windowed, is3D);
    mPressedId = kOk;
    mState = kFlyingOut;
    // The volumes went into the profile as they changed; the file gets them
    // now.
    ProfileManager::Instance().SaveCurrentUser();
}

void OptionsDialog::CheckboxChecked(int id, bool checked)
{
    PlayClick();
    if (gGameServices == nullptr)
        return;
    // The question runs the application's loop, in which this dialog may be
    // killed: after it only the watch may be read.
    const std::shared_ptr<const bool> alive = mLife.Watch();
    // An unsupported mode is unticked before the message shows; one merely not recommended stays
    // ticked. Neither path touches a member after its message, so neither reads the watch.
    if (id == k3DBox && checked) {
        if (!mModes.Supports3D()) {
            if (m3DMode != nullptr)
                m3DMode->SetChecked(false, true);
            gGameServices->ShowMessageBox(kNo3DBox);
        } else if (!mModes.Recommends3D()) {
            gGameServices->ShowMessageBox(k3DNotAdvisedBox);
        }
    } else if (id == kFullScreenBox && !checked && mModes.ForcesFullScreen()) {
        gGameServices->ShowMessageBox(kNoWindowBox);
        // The flag is tested first because mFullScreen belongs to the dialog, which may be deleted
        // by now; the local shared pointer keeps the flag itself readable.
        if (!*alive || (gKorvoAppBase != nullptr && gKorvoAppBase->mShutdown))
            return;
        if (mFullScreen != nullptr)
            mFullScreen->SetChecked(true, true);
    }
}
