// Pop-ups that fly: built from a UI description file, a pop-up flies in from
// its begin point to its place, waits for a button, flies out to its end
// point and then tells its dialog listener which button sent it away, on
// every update until the listener removes it. FlyMessage shows one text and
// leaves by itself.
//
// The [Main] section of the file: "BeginX", "BeginY", "EndX", "EndY" (the
// centres it starts from and leaves to, 0 by default), "Speed" (pixels per
// update, 100), "Position" (its centre and size; 200,200,200,300 when the
// width is 0 or the key is missing), "Image" (its background), "ID" (its
// dialog id, 0), "Modal" (1 = modal), "Caption" and "Text" (header and body).
#pragma once

#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"

#include <memory>
#include <string>

class FlyWidget_t : public BaseDialogWidget {
public:
    enum State { kFlyingIn = 0, kShown = 1, kFlyingOut = 2, kGone = 3 };

    FlyWidget_t(const std::string& uiFileName, int dialogId, bool modal);

    UIDescription& GetUIDescription() { return *mUI; }

    // In the gone state with a result: the result is the pressed id again and
    // the listener hears it. Then, unless the application runs fractional
    // updates, one whole step of flight.
    void Update() override;
    // Flies by speed x step toward the shown point (flying in) or the end
    // point (flying out).
    void UpdateF(float step) override;
    // Escape presses the button mEscapeId and Enter the button mEnterId
    // (when there is one) until the pop-up flies out. F6 writes the widgets' places back into the UI file,
    // for a designer placing them in the running game; only while the
    // framework's debug keys are on.
    void KeyUp(int key) override;
    void MouseMove(int, int) override {}
    // Any button but -1 sends the pop-up away, also while it flies in.
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    int mSpeed = 100;
    float mBeginX = 0, mBeginY = 0;
    float mShownX = 0, mShownY = 0;
    float mEndX = 0, mEndY = 0;
    int mState = kFlyingIn;
    int mPressedId = 0;
    bool mFlyInSoundDue = true;
    bool mFlyOutSoundDue = true;
    // The button Escape stands for (Cancel, say); -1: Escape does nothing.
    int mEscapeId = -1;
    // The button Enter stands for, the pop-up's default (its OK, say); -1:
    // Enter does nothing.
    int mEnterId = -1;

protected:
    // Whether, in place, the pop-up changes only when one of its widgets
    // does (which marks it itself): then its drawing runs every frame on an
    // empty area, which draws nothing, and a still pop-up costs next to
    // nothing. Off unless a pop-up says so; flying, it is drawn whole.
    virtual bool StillInPlace() const { return mStillInPlace; }
    bool mStillInPlace = false;

    // Moves the centre one step toward the target; true on arrival (then
    // exactly on it).
    bool MoveToward(float targetX, float targetY, float step);

    std::unique_ptr<UIDescription> mUI;
};

class FlyMessage : public FlyWidget_t {
public:
    // Dialog id 555 and modal unless the file says otherwise; the text goes
    // into the widget "Label", and the message is modal whatever the file.
    FlyMessage(const std::string& uiFileName, const std::u16string& text);

    // After mLimit updates shown it flies out; once gone its result is 1000,
    // so that the next update tells the listener.
    void Update() override;
    // Escape sends it on its way at once, as its time running out does.
    void KeyUp(int key) override;

    int mShownUpdates = 0;
    int mLimit = 100;
};
