// A small window of its own beside the game's screen window, for what must
// still be shown when the game's display can no longer be trusted (a crash).
// It shows frames the caller draws and hands back the user's input as the
// screen window's messages (WindowMessages.h), in its own client pixels. It
// keeps no state of the game's host and needs none.
//
// Two kinds exist: one on the machine's display through SDL, and a headless
// one for tests, into which the test puts messages and from which it reads
// the shown frame.
#pragma once

#include "platform/host/Host.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SmallWindowMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class SmallWindow {
public:
    virtual ~SmallWindow() = default;
    // Shows the frame as the client area (its size is the window's).
    virtual void Present(const FrameView& frame) = 0;
    // The next input message waiting; false when none is.
    virtual bool NextMessage(SmallWindowMessage& out) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Puts the 8-bit text on the clipboard (as SetClipboardText of
    // Clipboard.h would) from the window's own thread, so that taking the
    // window's messages goes on serving it to other programs for as long as
    // the window is open. False when the clipboard cannot be taken.
    virtual bool OfferClipboardText(std::string_view latin1) = 0;
};

// A window on the display at x, y with the client size and the title; null
// when no window can be made (no display).
std::unique_ptr<SmallWindow> OpenDisplaySmallWindow(const std::string& title, int x, int y, int clientWidth,
                                                    int clientHeight, std::string* error = nullptr);

class HeadlessSmallWindow : public SmallWindow {
public:
    HeadlessSmallWindow(std::string title, int x, int y, int clientWidth, int clientHeight);

    void Present(const FrameView& frame) override;
    bool NextMessage(SmallWindowMessage& out) override;
    void SetVisible(bool visible) override { mVisible = visible; }
    bool OfferClipboardText(std::string_view latin1) override;

    // Queues a message as if the user made it.
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    std::string mTitle;
    int mX, mY, mClientWidth, mClientHeight;
    bool mVisible = false;
    int mPresentCount = 0;
    // The text last offered on the clipboard, in UTF-8.
    std::string mClipboard;
    // The last frame shown, as 0xFFRRGGBB words, row by row.
    std::vector<uint32_t> mFrame;
    int mFrameWidth = 0;
    int mFrameHeight = 0;

private:
    std::deque<SmallWindowMessage> mPending;
};

} // namespace platform
