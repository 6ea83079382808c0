// The numbered demo files of the recording rotation, and the two windows that
// choose where a playback resumes: "Marker List" and "Jump To Time".

#include "core/StringUtil.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/demo/DemoWindows.h"
#include "framework/widgets/EditWidget.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/MouseMessages.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Graphics.h"
#include "graphics/display/SysFont.h"
#include "platform/system/Clock.h"
#include "platform/files/Registry.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Korvo {

namespace wm = platform::wm;
namespace vk = platform::vk;

namespace {

// The ones of the window's classic look.
const Color kFaceColor(212, 208, 200);
// Outlines the window itself as well as the list and the edit box inside it.
const Color kFrameColor(64, 64, 64);
const Color kCaptionColor(10, 36, 106);
const Color kCaptionTextColor(255, 255, 255);

// The character a Control+V gives: a paste reads the clipboard, which a
// playback answers from the recording.
constexpr char16_t kCharPaste = 22;

// One pixel of frame colour and one of face colour: Draw fills the frame from 0, the face from 1,
// and starts the caption at 2.
constexpr int kBorder = 2;

// The settings key of the application, for the values read and written
// straight from the store, past the recording of a demo. Empty without a
// registry key.
std::string SettingsKeyPath(const std::string& regKey)
{
    if (regKey.empty())
        return std::string();
    std::string path = "SOFTWARE\\";
    path += regKey;
    // A key given with a trailing separator opens the same path as one without: "Foo\" gives
    // "SOFTWARE\Foo".
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

// The 8-bit form of a typed text; a character beyond it becomes '?'.
std::string ToBytes(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    // One byte for each UTF-16 unit, so the length stays that of the text; a character stored as a
    // surrogate pair becomes two '?'.
    for (char16_t c : text)
        out.push_back(c < 256 ? char(c) : '?');
    return out;
}

// A decimal number as the C library's atoi reads it, saturated rather than
// overflowing.
int64_t ReadDecimal(const std::u16string& text, size_t begin, size_t end)
{
    // Skips leading blanks, takes one optional sign, then reads digits up to the first other
    // character. Text without digits gives 0: " 42x" reads as 42, "abc" as 0.
    size_t i = begin;
    while (i < end && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(kMaxDemoJumpSeconds, value * 10 + (text[i] - u'0'));
    return negative ? -value : value;
}

int ClampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// --- Times and lines -----------------------------------------------------------------------------

int64_t ParseDemoJumpTime(const std::u16string& text)
{
    // Reads colon-separated fields from left to right, a further field multiplying what came
    // before by 60: "1:30" goes 1, then 1 * 60 + 30 = 90, and "1:02:03" gives 3723. An empty field
    // counts as 0, so "5:" is 300 and an empty text is 0. The sum is clamped after each field, so
    // a long row of fields cannot grow past the limit.
    int64_t seconds = 0;
    size_t begin = 0;
    for (;;) {
        size_t end = text.find(u':', begin);
        if (end == std::u16string::npos)
            end = text.size();
        seconds = std::clamp(seconds * 60 + ReadDecimal(text, begin, end), -kMaxDemoJumpSeconds, kMaxDemoJumpSeconds);
        if (end == text.size())
            return seconds;
        begin = end + 1;
    }
}

// The time counts back from the end of the demo, like the times in the marker lines. A time longer
// than the demo gives a negative target.
int DemoJumpTargetForTime(int demoEnd, int64_t seconds, int frameTime)
{
    seconds = std::clamp(seconds, -kMaxDemoJumpSeconds, kMaxDemoJumpSeconds);
    // The extra second makes up for DemoMarkerLine cutting its time to whole seconds. With a frame
    // time of 10 and an end of 10000, a marker at update 3950 has 60.5 seconds left and is listed
    // as 00:01:00; typing 1:00 gives 61 * 1000 / 10 = 6100 updates back, target 3900, which is
    // before the marker and not after it.
    const int64_t updates = (seconds + 1) * 1000 / std::max(1, frameTime);
    return ClampToInt(int64_t(demoEnd) - updates);
}

std::u16string DemoMarkerLine(const std::u16string& name, int markerUpdate, int demoEnd, int frameTime)
{
    // Time left from the marker to the end, not time since the start. Widened before the
    // subtraction and the product, since a long demo's milliseconds can exceed an int. Hours are
    // not wrapped, so more than 99 of them simply take more digits.
    const long long ms = (static_cast<long long>(demoEnd) - markerUpdate) * frameTime;
    std::u16string line = name;
    line += WidenString(StrFormat(" (%02lld:%02lld:%02lld)", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60));
    return line;
}

// --- The window ---------------------------------------------------------------------------------

DemoWindow::DemoWindow(KorvoAppBase* app, const std::u16string& title, int widthUnits, int heightUnits)
    : mTitle(title), mApp(app), mManager(std::make_unique<WidgetManager>(app))
{
    mFont = std::make_unique<SysFont>(app, "Tahoma", 8, ANSI_CHARSET);
    // The dialog base units of the font: its average character width and
    // its height.
    const int alphabetWidth = mFont->StringWidth(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (alphabetWidth > 0 && mFont->GetHeight() > 0) {
        // Half the width of an average letter pair, rounded: an alphabet 312 pixels wide gives 312
        // / 26 = 12, then (12 + 1) / 2 = 6. A font without measurements leaves both base units as
        // they were.
        mBaseUnitX = (alphabetWidth / 26 + 1) / 2;
        mBaseUnitY = mFont->GetHeight();
    }
    mCaptionHeight = std::max(mFont->GetHeight(), 12) + 6;

    // The same screen and the same mapping of the pointer as the game's.
    WidgetManager* gameManager = app->mWidgetManager;
    if (gameManager != nullptr) {
        // The window has a widget manager of its own, so input handed to it does not go to the
        // game's widgets; it borrows the game's rectangles and image and so works in the same
        // coordinates.
        mManager->Resize(gameManager->mMouseDestRect, gameManager->mMouseSourceRect);
        mManager->mImage = gameManager->mImage;
    }

    // The units measure the client area; caption and borders are added on top. With a base unit of
    // 6, 200 units are 300 pixels and the window is 304 wide.
    const int width = UnitsToPixelsX(widthUnits) + 2 * kBorder;
    const int height = UnitsToPixelsY(heightUnits) + mCaptionHeight + 2 * kBorder;
    int x = UnitsToPixelsX(10);
    int y = UnitsToPixelsY(10);
    // Pulls the window back onto the screen. One wider than the screen starts at 0, so that its
    // left edge stays visible.
    if (app->mWidth > 0)
        x = std::max(0, std::min(x, app->mWidth - width));
    if (app->mHeight > 0)
        y = std::max(0, std::min(y, app->mHeight - height));
    // The position must be set before any control is placed: GetClientRect and the close box work
    // from mX and mY.
    Resize(x, y, width, height);
    mManager->AddWidget(this);

    const int boxSize = mCaptionHeight - 6;
    mCloseBox = new ButtonWidget(ID_CLOSE_BOX, this);
    mCloseBox->mLabel.assign(1, u'x');
    mCloseBox->SetFont(mFont.get());
    // Controls are added to the manager beside the window, not inside it, so their positions
    // include the window's own x and y. The box is 6 pixels lower than the caption, which leaves 3
    // above and 3 below.
    mCloseBox->Resize(x + width - kBorder - 3 - boxSize, y + kBorder + 3, boxSize, boxSize);
    AddControl(mCloseBox);
}

// Controls go first, while the font and the manager they use still exist; those members are
// destroyed after this body. After a derived destructor has removed the controls, the first call
// finds an empty list.
DemoWindow::~DemoWindow()
{
    RemoveControls();
    mManager->RemoveWidget(this);
}

// Takes ownership: RemoveControls deletes what is added here, so a control must be allocated with
// new and not be deleted elsewhere.
void DemoWindow::AddControl(Widget* control)
{
    mControls.push_back(control);
    mManager->AddWidget(control);
}

void DemoWindow::RemoveControls()
{
    // Two passes, so that every control has left the manager before the first is deleted. Controls
    // may point at each other, as the marker list and its scrollbar do.
    for (Widget* control : mControls)
        mManager->RemoveWidget(control);
    for (Widget* control : mControls)
        delete control;
    mControls.clear();
    mCloseBox = nullptr;
}

// In the manager's coordinates, ready for placing controls; Draw, in contrast, counts from the
// window's own corner.
Rect DemoWindow::GetClientRect() const
{
    return Rect(mX + kBorder, mY + kBorder + mCaptionHeight, mWidth - 2 * kBorder,
                mHeight - 2 * kBorder - mCaptionHeight);
}

int DemoWindow::UnitsToPixelsX(int units) const
{
    // Four horizontal units make one base unit; adding 2 rounds to the nearest pixel. With a base
    // of 6, 10 units are 62 / 4 = 15.
    return (units * mBaseUnitX + 2) / 4;
}

int DemoWindow::UnitsToPixelsY(int units) const
{
    // Eight vertical units make one base unit, and 4 is the half for rounding: with a base of 13,
    // 10 units are 134 / 8 = 16.
    return (units * mBaseUnitY + 4) / 8;
}

void DemoWindow::Draw(Graphics* g)
{
    g->SetColor(kFrameColor);
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(kFaceColor);
    g->FillRect(1, 1, mWidth - 2, mHeight - 2);
    g->SetColor(kCaptionColor);
    g->FillRect(kBorder, kBorder, mWidth - 2 * kBorder, mCaptionHeight);
    g->SetFont(mFont.get());
    g->SetColor(kCaptionTextColor);
    // Centres the text for a y on the baseline: with a caption of 19, ascent 11 and descent 2 the
    // offset is 14, leaving 3 pixels above and 3 below.
    g->DrawString(mTitle, kBorder + 4, kBorder + (mCaptionHeight + mFont->GetAscent() - mFont->GetDescent()) / 2);
}

void DemoWindow::ButtonDepress(int id)
{
    if (id == ID_CLOSE_BOX)
        Close(RESULT_CLOSED);
}

// Only marks the window closed; RunModal leaves its loop on seeing it, so a control may call this
// from its own callback. The first result stands: a quit noticed after a jump was chosen does not
// turn RESULT_JUMP into RESULT_CLOSED.
void DemoWindow::Close(int result)
{
    if (!mOpen)
        return;
    mOpen = false;
    mResult = result;
}

// Returns true for a key the window used up; HandleMessage passes the others on to the widget with
// the focus through the manager.
bool DemoWindow::WindowKeyDown(int key)
{
    if (key == vk::kReturn) {
        DefaultAction();
        return true;
    }
    if (key == vk::kEscape) {
        Close(RESULT_CLOSED);
        return true;
    }
    return false;
}

// True means the message is done with. On false RunModal dispatches it to the application's window
// in the normal way, which is how painting or a close request still gets there.
bool DemoWindow::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WidgetManager* manager = mManager.get();
    switch (message) {
    case wm::kKeyDown:
    case wm::kSysKeyDown: {
        const int key = int(wParam);
        // Alt+F4 closes the window, not the program; other keys with Alt
        // are no Enter or Escape of the window.
        if (message == wm::kSysKeyDown && key == vk::kF4)
            Close(RESULT_CLOSED);
        else if ((message == wm::kSysKeyDown || !WindowKeyDown(key)) && key >= 0 && key < 255)
            manager->KeyDown(key);
        return true;
    }
    case wm::kKeyUp:
    case wm::kSysKeyUp:
        if (int(wParam) >= 0 && int(wParam) < 255)
            manager->KeyUp(int(wParam));
        return true;
    case wm::kChar: {
        const char16_t c = char16_t(wParam);
        // Enter and Escape acted as keys already.
        if (c == u'\r' || c == u'\n' || c == 0x1B)
            return true;
        if (c == kCharPaste && mApp->mPlayingDemoBuffer)
            return true;
        manager->KeyChar(c);
        return true;
    }
    // Swallowed, so that Alt with a letter does not reach the system's menu handling.
    case wm::kSysChar:
        return true;
    case wm::kMouseWheel:
        manager->MouseWheel(platform::WheelParamDelta(wParam) / 120);
        return true;
    default:
        break;
    }
    if (!IsMouseMessage(message))
        return false;

    int x = platform::PointParamX(lParam);
    int y = platform::PointParamY(lParam);
    manager->RemapMouse(x, y);
    // The position goes in before the button, so the manager knows what lies under the pointer
    // when the press arrives.
    manager->MousePosition(x, y);
    PassMouseButton(*manager, mApp->mHWnd, message, x, y, true);
    return true;
}

void DemoWindow::DrawOverGame()
{
    WidgetManager* gameManager = mApp->mWidgetManager;
    if (gameManager == nullptr || gameManager->mImage == nullptr)
        return;
    // A display that was set up again has a new screen.
    mManager->mImage = gameManager->mImage;
    mApp->mIsDrawing = true;
    // The game is drawn first and the window over it, into the same image. Since the game's pass
    // may have painted over the window, everything in the window is marked dirty before its own
    // pass.
    gameManager->DrawScreen();
    mManager->MarkAllDirty();
    mManager->DrawScreen();
    mApp->mIsDrawing = false;
    mApp->Redraw(nullptr);
}

// Runs a message loop of its own until the window is closed, and returns how it was closed. The
// game's widgets are drawn but this loop does not update them.
int DemoWindow::RunModal()
{
    KorvoAppBase* app = mApp;
    const int cursor = app->GetCursor();
    app->mDemoWindowShown = true;

    // A close request dispatched to the application shows up as its last deferred message. It is
    // only looked at and stays queued, so the application can still act on it after the window is
    // gone.
    auto closeQueued = [app] {
        return !app->mDeferredMessages.empty() && app->mDeferredMessages.back().mMessage == wm::kClose;
    };
    for (;;) {
        if (app->mShutdown || closeQueued())
            Close(RESULT_CLOSED);
        if (!mOpen)
            break;
        // Shown before the first message is looked at.
        mManager->UpdateFrame();
        DrawOverGame();
        // Paces the loop at about one round per frame; the minimum of 1 keeps a frame time of 0
        // from spinning.
        platform::SleepMs(uint32_t(std::max(1, app->mFrameTime)));

        platform::AppMessage message;
        // Checks mOpen before taking a message, so that those behind the one that closed the
        // window stay in the queue for the application.
        while (mOpen && !app->mShutdown && platform::PeekAppMessage(message)) {
            platform::TranslateAppMessage(message);
            if (message.window == app->mHWnd && HandleMessage(message.message, message.wParam, message.lParam))
                continue;
            platform::DispatchAppMessage(message);
            if (closeQueued())
                Close(RESULT_CLOSED);
        }
    }

    // The capture is given up unless the game's manager still counts a button as down, in which
    // case it is still needed there.
    if (platform::MouseCaptureWindow() == app->mHWnd && app->mWidgetManager != nullptr &&
        app->mWidgetManager->mDownButtons == 0)
        platform::ReleaseMouseCapture();
    app->mDemoWindowShown = false;
    app->SetCursor(cursor);
    // What lay under the window is drawn again with the next frame.
    if (app->mWidgetManager != nullptr)
        app->mWidgetManager->MarkAllDirty();
    return mResult;
}

// --- Marker List ---------------------------------------------------------------------------------

DemoMarkerListWindow::DemoMarkerListWindow(KorvoAppBase* app) : DemoWindow(app, u"Marker List", 200, 200)
{
    const Rect client = GetClientRect();
    constexpr int kInset = 10;
    constexpr int kBarWidth = 16;
    mList = new ListWidget(ID_LIST, mFont.get(), this);
    mList->mHandCursor = false;
    mList->SetColor(ListWidget::COLOR_OUTLINE, kFrameColor);
    mList->SetColor(ListWidget::COLOR_HILITE, Color(0, 0, 0));
    mList->SetColor(ListWidget::COLOR_SELECT, kCaptionColor);
    // Leaves room for the scrollbar inside the right inset: a client width of 300 gives 300 - 20 -
    // 16 = 264. The minimum of 1 covers a client area too small for the insets.
    const int listWidth = std::max(1, client.mWidth - 2 * kInset - kBarWidth);
    const int listHeight = std::max(1, client.mHeight - 2 * kInset);
    mList->Resize(client.mX + kInset, client.mY + kInset, listWidth, listHeight);
    mScrollbar = new ScrollbarWidget(ID_SCROLLBAR, mList);
    mScrollbar->ResizeScrollbar(client.mX + kInset + listWidth, client.mY + kInset, kBarWidth, listHeight);
    // The two are tied both ways: the scrollbar reports to the list, and the list knows its
    // scrollbar.
    mList->mScrollbar = mScrollbar;
    AddControl(mList);
    AddControl(mScrollbar);

    for (const DemoMarker& marker : app->mDemoMarkerList) {
        if (marker.mUpdateCnt <= app->mUpdateCount)
            continue;
        mList->AddLine(DemoMarkerLine(marker.mName, marker.mUpdateCnt, app->mDemoLength, app->mFrameTime), false);
        // Entry n belongs to line n of the list. Passed markers are skipped for both, so a line
        // index is not an index into mDemoMarkerList.
        mLineUpdates.push_back(marker.mUpdateCnt);
    }
    mScrollbar->SetPageSize(mList->mPageSize);
    GetWindowManager()->SetFocus(mList);
}

DemoMarkerListWindow::~DemoMarkerListWindow()
{
    // Done here and not left to the base class: the list reports to this object, so it has to go
    // while the derived part still exists.
    RemoveControls();
}

void DemoMarkerListWindow::ListClicked(int, int lineIndex, int clickCount)
{
    // Left clicks only, as a list box of the system takes them.
    if (clickCount != 1 && clickCount != 2)
        return;
    // A double click selects its line first, so ChooseSelected acts on the line under the pointer.
    SelectLine(lineIndex);
    if (clickCount == 2)
        ChooseSelected();
}

void DemoMarkerListWindow::ChooseSelected()
{
    const int line = mList->mSelectIdx;
    // Nothing selected, as in an empty list: the window stays open.
    if (line < 0 || size_t(line) >= mLineUpdates.size())
        return;
    const int update = mLineUpdates[size_t(line)];
    // A marker playback has already passed stays in the list, but is no
    // place to go.
    if (update <= mApp->mUpdateCount)
        return;
    // Records the target only; the fast forward itself is not started here.
    mApp->mFastForwardToUpdateNum = update;
    Close(RESULT_JUMP);
}

void DemoMarkerListWindow::SelectLine(int line)
{
    const int count = mList->GetLineCount();
    if (count == 0)
        return;
    line = std::clamp(line, 0, count - 1);
    mList->SetSelect(line);
    // The selection stays in view.
    const int page = std::max(1, int(mList->mPageSize));
    if (line < int(mScrollbar->mValue))
        mScrollbar->SetValue(line);
    else if (line >= int(mScrollbar->mValue) + page)
        mScrollbar->SetValue(line - page + 1);
}

bool DemoMarkerListWindow::WindowKeyDown(int key)
{
    // Negative without a selection; Down then goes to the first line, as -1 + 1 = 0. The keys
    // handled here do not reach the list widget itself.
    const int selected = mList->mSelectIdx;
    const int page = std::max(1, int(mList->mPageSize));
    switch (key) {
    case vk::kUp:
        SelectLine(selected < 0 ? 0 : selected - 1);
        return true;
    case vk::kDown:
        SelectLine(selected + 1);
        return true;
    case vk::kPrior:
        SelectLine(selected - page);
        return true;
    case vk::kNext:
        SelectLine(selected + page);
        return true;
    case vk::kHome:
        SelectLine(0);
        return true;
    case vk::kEnd:
        SelectLine(mList->GetLineCount() - 1);
        return true;
    default:
        return DemoWindow::WindowKeyDown(key);
    }
}

// --- Jump To Time --------------------------------------------------------------------------------

DemoJumpToTimeWindow::DemoJumpToTimeWindow(KorvoAppBase* app) : DemoWindow(app, u"Jump To Time", 200, 50)
{
    const Rect client = GetClientRect();
    mEdit = new EditWidget(ID_EDIT, this);
    mEdit->SetFont(mFont.get());
    mEdit->SetColor(EditWidget::COLOR_OUTLINE, kFrameColor);
    mEdit->SetColor(EditWidget::COLOR_HILITE, kCaptionColor);
    mEdit->Resize(client.mX + UnitsToPixelsX(5), client.mY + UnitsToPixelsY(5), UnitsToPixelsX(190),
                  UnitsToPixelsY(15));
    mOkButton = new ButtonWidget(ID_OK, this);
    mOkButton->mLabel = u"Ok";
    mOkButton->SetFont(mFont.get());
    mOkButton->Resize(client.mX + UnitsToPixelsX(30), client.mY + UnitsToPixelsY(25), UnitsToPixelsX(60),
                      UnitsToPixelsY(15));
    mCancelButton = new ButtonWidget(ID_CANCEL, this);
    mCancelButton->mLabel = u"Cancel";
    mCancelButton->SetFont(mFont.get());
    mCancelButton->Resize(client.mX + UnitsToPixelsX(100), client.mY + UnitsToPixelsY(25), UnitsToPixelsX(60),
                          UnitsToPixelsY(15));
    AddControl(mEdit);
    AddControl(mOkButton);
    AddControl(mCancelButton);

    // The time entered last, read from the store itself: a playback must
    // not take it from the recording.
    const std::string keyPath = SettingsKeyPath(app->mRegKey);
    if (!keyPath.empty()) {
        if (platform::RegistryKey* key = platform::OpenRegistryKey(keyPath, false)) {
            char bytes[kMaxStoredBytes] = {};
            uint32_t length = kMaxStoredBytes;
            if (platform::QueryRegistryValue(key, "DemoJumpTime", nullptr, bytes, &length)) {
                // The reported length is capped at the buffer before it is used as a count.
                std::string kept(bytes, std::min(length, kMaxStoredBytes));
                // Cuts at the first zero byte, since the stored length counts the terminator:
                // "1:30" is stored as 5 bytes and must come back as 4 characters.
                kept.resize(std::strlen(kept.c_str()));
                mEdit->SetText(WidenString(kept));
            }
            platform::CloseRegistryKey(key);
        }
    }
    GetWindowManager()->SetFocus(mEdit);
}

DemoJumpToTimeWindow::~DemoJumpToTimeWindow()
{
    RemoveControls();
}

void DemoJumpToTimeWindow::Accept()
{
    // Shortened once, before both uses, so the text kept for next time is the one the jump is
    // computed from.
    const std::u16string text = mEdit->mString.substr(0, kMaxTextLength);
    const std::string keyPath = SettingsKeyPath(mApp->mRegKey);
    if (!keyPath.empty()) {
        // Only into a key that is there: the store is not made for this.
        if (platform::RegistryKey* key = platform::OpenRegistryKey(keyPath, true)) {
            const std::string bytes = ToBytes(text);
            // The size includes the terminating zero, as a string value of the registry expects.
            platform::SetRegistryValue(key, "DemoJumpTime", platform::reg::kString, bytes.c_str(),
                                       uint32_t(bytes.size() + 1));
            platform::CloseRegistryKey(key);
        }
    }
    // Done whether or not the text could be stored. An empty box counts as 0 seconds: with a frame
    // time of 10 the target lies 100 updates before the end.
    mApp->mFastForwardToUpdateNum = DemoJumpTargetForTime(mApp->mDemoLength, ParseDemoJumpTime(text), mApp->mFrameTime);
    Close(RESULT_JUMP);
}

void DemoJumpToTimeWindow::ButtonDepress(int id)
{
    // Ids other than these two go to the base class, which handles the close box.
    if (id == ID_OK)
        Accept();
    else if (id == ID_CANCEL)
        Close(RESULT_CLOSED);
    else
        DemoWindow::ButtonDepress(id);
}

void DemoJumpToTimeWindow::EditWidgetText(int, const std::u16string&)
{
    // Enter in the box.
    Accept();
}

// --- The application's side ------------------------------------------------------------------------

bool KorvoAppBase::CanShowDemoWindow()
{
    // One window at a time: RunModal still dispatches messages, and one of them could ask for
    // another window. The image is required because DrawOverGame shows nothing without it.
    return !mShutdown && !mDemoWindowShown && mWidgetManager != nullptr && mWidgetManager->mImage != nullptr;
}

int KorvoAppBase::ShowDemoMarkerList()
{
    if (!CanShowDemoWindow())
        return DemoWindow::RESULT_NOT_SHOWN;
    int result;
    {
        // The inner block destroys the window before the timing restarts, so the time its removal
        // takes is left out as well.
        DemoMarkerListWindow window(this);
        result = window.RunModal();
    }
    // The time the window was open is not caught up with updates.
    RestartFrameTiming();
    return result;
}

int KorvoAppBase::ShowDemoJumpToTime()
{
    // A refusal returns early and leaves the frame timing untouched.
    if (!CanShowDemoWindow())
        return DemoWindow::RESULT_NOT_SHOWN;
    int result;
    {
        DemoJumpToTimeWindow window(this);
        result = window.RunModal();
    }
    RestartFrameTiming();
    return result;
}

} // namespace Korvo
