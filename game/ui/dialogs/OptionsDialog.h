// The options: music and effect volumes, changed live and kept in the
// current player's profile, and the two screen choices, 3D drawing and full
// screen, which take effect only with OK.
//
// On this platform "3D" chooses the display's 3D road (the device drawing
// through the window's renderer) over the plain 2D copies, and "full screen"
// is the SDL window's desktop full-screen mode; where either cannot be had
// the player is told with message box 5, 6 or 7 (platform/README.md).
#pragma once

#include "game/ui/FlyWidget.h"
#include "game/ui/dialogs/MessageDialog.h"

#include <string>

namespace Korvo {
class Checkbox;
class Slider;
} // namespace Korvo

// What the options ask of the display and window; the application answers
// (AppScreenModes), tests give their own.
class ScreenModes {
public:
    virtual ~ScreenModes() = default;
    virtual bool Is3D() = 0;
    // The display has a 3D road at all, and whether it is advised here.
    virtual bool Supports3D() = 0;
    virtual bool Recommends3D() = 0;
    virtual bool IsWindowed() = 0;
    // The game cannot run in a window on this desktop.
    virtual bool ForcesFullScreen() = 0;
    virtual void Apply(bool windowed, bool is3D) = 0;
};

// The running application's display and window.
ScreenModes& AppScreenModes();

class OptionsDialog : public FlyWidget_t {
public:
    // The ids of the file's sliders and check boxes, and of its OK button.
    static constexpr int kMusicSlider = 1;
    static constexpr int kEffectsSlider = 2;
    static constexpr int k3DBox = 1;
    static constexpr int kFullScreenBox = 2;
    static constexpr int kOk = 1;
    // The message boxes of the screen choices.
    static constexpr int kNo3DBox = 5;
    static constexpr int k3DNotAdvisedBox = 6;
    static constexpr int kNoWindowBox = 7;

    // The sliders take the player's volumes (the application's without a
    // player) and the boxes the current modes; the groups' volumes are set
    // from the application's.
    explicit OptionsDialog(const std::string& uiFileName, ScreenModes& modes = AppScreenModes());

    void SliderVal(int id, double value) override;
    void ButtonDepress(int id) override;
    void CheckboxChecked(int id, bool checked) override;

    Korvo::Slider* mMusicVolume = nullptr;
    Korvo::Slider* mEffectVolume = nullptr;
    Korvo::Checkbox* m3DMode = nullptr;
    Korvo::Checkbox* mFullScreen = nullptr;

protected:
    // Every click of the dialog sounds through here.
    virtual void PlayClick();

private:
    ScreenModes& mModes;
    LifeMark mLife;
};
