// The splash logos before the title: every "branding/splashN" picture (N =
// 1, 2, ... up to the first gap; .jpg before .png) fades in on black over
// 100 updates, stays 200, fades out over 100, and 50 dark updates pass
// before the next one. A click fades the current logo out at once and
// skips the rest. After the last the screen calls its finish callback.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"

#include <functional>
#include <string>
#include <vector>

class LogosScreen : public BaseDialogWidget {
public:
    enum State { kFadingIn = 0, kShown = 1, kFadingOut = 2, kDark = 3, kNotStarted = 4, kFinished = 5 };

    struct Logo {
        std::string fileName;
        int shownUpdates = 200;
    };

    // Finds the logos and reads "UI/logos.txt"; finished runs once, after
    // the last logo; skipped, when a click skips the rest (the start-up
    // record times a player's wait from it).
    explicit LogosScreen(std::function<void()> finished, std::function<void()> skipped = {});

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    // 777, the "SponsorLink" button a logos file may hold, opens the text
    // table's "SponsorLink" address.
    void ButtonDepress(int id) override;

    int mCounter = 0;
    int mState = kNotStarted;
    int mIndex = -1;
    std::vector<Logo> mLogos;
    AlphaStaticImage mPicture;
    UIDescription mUI;

private:
    void NextLogo();
    void StepLogos();
    // What the screen shows: the picture and the alpha it is drawn at (0
    // when it is not drawn). The screen is drawn again only when it changes.
    struct Shown {
        const void* image = nullptr;
        int alpha = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown ShownNow() const;
    // Where the picture is drawn, on the screen.
    Korvo::Rect PictureBox() const;
    Shown mShown{nullptr, -1}; // none yet: the first update draws

    std::function<void()> mFinished;
    std::function<void()> mSkipped;
};
