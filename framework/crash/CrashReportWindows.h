// The windows a crash leaves the player with: the report, with "Close Now"
// and, when an upload host is set, "Send Report"; the details, where the
// player describes what happened, sees the report that would go and may
// leave the demo out; and the progress of the upload, with the box that
// offers a retry when the server could not be reached.
//
// Each is a small window of its own drawn with the toolkit's widgets in a
// widget manager of its own: at a crash the game's display and widget tree
// may be broken, so nothing of theirs is used. All run in one loop on the
// calling thread (the one that crashed).
//
// Nothing is sent unless an upload host is set and the player presses "Send
// Report" and then "Continue".
#pragma once

#include "framework/crash/CrashUpload.h"
#include "framework/widgets/Widget.h"
#include "graphics/Font.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class GlyphRaster;
class SmallWindow;
}

namespace Korvo {

class ButtonWidget;
class Font;
class KorvoAppBase;
class MemoryImage;
class WidgetManager;

struct CrashReportRequest {
    std::string mErrorTitle;
    // The report text, as written to the report file.
    std::string mReport;
    // The demo recording that goes with an upload; empty for none.
    std::string mDemoFileName;
    std::string mProductName;
    std::string mProductVersion;
    // The application's own form fields.
    std::map<std::string, std::string> mExtraFields;
    // Host (and ":port") of the crash-report server. Empty, the default, is
    // no upload: "Send Report" is not offered.
    std::string mUploadHost;
    bool mOfferUpload = true;
    // Without an application object the windows still show, but "Send
    // Report" and "Continue" are disabled.
    bool mHasApplication = true;
    // Put on the clipboard by the report window, which serves it to other
    // programs while the windows are open; empty for nothing.
    std::string mClipboardText;
};

// Opens the window a crash window is shown in, by its title, position and
// client size.
using CrashWindowOpener = std::function<std::unique_ptr<platform::SmallWindow>(
    const std::string& title, int x, int y, int clientWidth, int clientHeight)>;

// The text of the crash windows: an installed outline font drawn straight
// into the window's memory image, so that no display is needed. A face that
// is not installed falls back to the default family; with none installed
// text measures and draws nothing.
class CrashFont : public Font {
public:
    CrashFont(const std::string& face, int points, bool bold);
    ~CrashFont() override;

    int StringWidth(const std::u16string& text) override;
    int CharWidth(char16_t ch) override;
    int CharWidthKern(char16_t ch, char16_t prevCh) override;
    void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                    const Rect& clipRect) override;
    void DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                     const Rect& clipRect) override
    {
        DrawString(g, x, y, text, color, clipRect);
    }
    Font* Duplicate() override { return new CrashFont(mFace, mPoints, mBold); }

private:
    std::string mFace;
    int mPoints;
    bool mBold;
    std::unique_ptr<platform::GlyphRaster> mRaster;
};

// A multi-line text field of the crash windows: word-wrapped lines, an
// optional border and scroll bar, read-only or taking typed text at its end.
class CrashTextBox : public Widget {
public:
    CrashTextBox(Font* font, bool border, bool scrollBar, bool editable);

    void SetText(const std::string& text);
    const std::string& GetText() const { return mText; }
    // The wrapped lines as drawn.
    const std::vector<std::string>& GetLines();
    int GetTopLine() { GetLines(); return mTopLine; }
    int VisibleLineCount() const;
    void ScrollBy(int lines);

    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override { return mEditable; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char16_t c) override;
    void KeyDown(int key) override;
    void MouseWheel(int delta) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    // The most text an editable box takes.
    static constexpr size_t kMaxEditChars = 8191;

    Font* mFont;
    bool mBorder;
    bool mScrollBar;
    bool mEditable;
    bool mHasFocus = false;

private:
    void Rewrap();
    void ScrollToEnd();

    std::string mText;
    std::vector<std::string> mLines;
    bool mWrapped = false;
    // The view moves to the last line at the next wrap (after typing).
    bool mFollowEnd = false;
    int mTopLine = 0;
};

// A box with a label that the player ticks and unticks.
class CrashCheckBox : public Widget {
public:
    CrashCheckBox(Font* font, const std::string& label, bool checked);

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void KeyDown(int key) override;
    bool WantsFocus() override { return true; }

    Font* mFont;
    std::string mLabel;
    bool mChecked;
};

class CrashReportWindows : public ButtonListener {
public:
    enum WindowKind { WINDOW_REPORT, WINDOW_DETAILS, WINDOW_PROGRESS, WINDOW_FAILED, NUM_WINDOWS };
    // Ids of the controls.
    enum {
        ID_SEND = 1,
        ID_CLOSE_NOW,
        ID_CONTINUE,
        ID_DETAILS_ABORT,
        ID_PROGRESS_ABORT,
        ID_RETRY,
        ID_CANCEL,
    };
    // How the windows ended.
    enum Outcome {
        OUTCOME_RUNNING = -1,
        OUTCOME_CLOSED = 0,  // closed without sending
        OUTCOME_SENT = 1,    // the server took the report
        OUTCOME_ABORTED = 2, // an upload was aborted or given up
    };
    // The progress window's polling and its status's pace.
    static constexpr uint32_t kPollMs = 20;
    static constexpr uint32_t kStatusStepMs = 1000;

    // Opens the report window. Without an opener, windows open on the
    // display. The random source is for the upload's boundary.
    explicit CrashReportWindows(const CrashReportRequest& request, CrashWindowOpener opener = {},
                                BoundaryRandom random = {});
    ~CrashReportWindows() override;
    CrashReportWindows(const CrashReportWindows&) = delete;
    CrashReportWindows& operator=(const CrashReportWindows&) = delete;

    // One turn of the loop at the time now: the shown windows' waiting
    // input, the progress window's timers, then a redraw.
    void Step(uint32_t nowMs);
    bool IsDone() const { return mOutcome != OUTCOME_RUNNING; }
    Outcome GetOutcome() const { return mOutcome; }
    // Steps every kPollMs until done; returns the outcome.
    Outcome Run();

    // What the windows show, for tests and for the loop.
    struct Window {
        std::string mTitle;
        int mX = 0, mY = 0, mWidth = 0, mHeight = 0;
        std::unique_ptr<platform::SmallWindow> mSurface;
        std::unique_ptr<MemoryImage> mScreen;
        // Goes before the screen it draws into.
        std::unique_ptr<WidgetManager> mManager;
        std::vector<Widget*> mControls; // owned
        bool mShown = false;
    };
    // Null until the window was first opened.
    Window* GetWindow(WindowKind kind) { return mWindows[kind].get(); }
    bool IsShown(WindowKind kind) const;
    // A control by id in a window; null when that window has none.
    ButtonWidget* GetButton(WindowKind kind, int id);

    CrashTextBox* mReportText = nullptr;
    CrashTextBox* mUserText = nullptr;
    CrashTextBox* mDetailsReport = nullptr;
    CrashCheckBox* mDemoCheck = nullptr;
    CrashTextBox* mStatusText = nullptr;
    CrashUploader& Uploader() { return mUploader; }
    // The form the last upload sent.
    const CrashUploadForm& LastForm() const { return mForm; }

    void ButtonDepress(int id) override;

private:
    Window* Open(WindowKind kind);
    void Show(WindowKind kind, bool shown);
    void HandleMessage(WindowKind kind, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void CloseRequested(WindowKind kind);
    void StartUpload();
    void PollUpload(uint32_t nowMs);
    void Finish(Outcome outcome);
    ButtonWidget* AddButton(Window* window, int id, const char* label, int x, int y, int width, int height,
                            Font* font);

    CrashReportRequest mRequest;
    CrashWindowOpener mOpener;
    BoundaryRandom mRandom;
    std::unique_ptr<Window> mWindows[NUM_WINDOWS];
    std::unique_ptr<Font> mTahoma8;
    std::unique_ptr<Font> mTahoma10Bold;
    std::unique_ptr<Font> mArial9Bold;
    std::unique_ptr<Font> mCourier8;
    CrashUploader mUploader;
    CrashUploadForm mForm;
    Outcome mOutcome = OUTCOME_RUNNING;
    bool mUploading = false;
    bool mStarted = false; // the timers' base is set
    uint32_t mLastPollMs = 0;
    uint32_t mLastStatusMs = 0;
    int mStatusCount = 0;
};

// A request with the application's product name, version and extra form
// fields; without an application (null) sending is disabled.
CrashReportRequest MakeCrashReportRequest(KorvoAppBase* app, const std::string& errorTitle, const std::string& report,
                                          const std::string& demoFileName, const std::string& uploadHost);

// Shows the crash windows and runs them until the player is done; returns
// the outcome. The crash catcher's one call.
int ShowCrashReportWindows(const CrashReportRequest& request);

} // namespace Korvo
