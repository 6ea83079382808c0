/*
 * Runs a chain of small windows that show a report, take the player's description and can upload
 * both, all on the calling thread. Run calls Step until an outcome is set: Step passes waiting
 * messages to each window's widget manager, lets PollUpload move the transfer and the status text
 * on, then redraws. Button presses come back through ButtonDepress, which swaps windows or starts
 * the upload. Open builds a window at its first showing and keeps it, so typed text is still there
 * when StartUpload fills the form, also on a retry. Finish ends the loop, and its first outcome
 * stands.
 */
#include "framework/crash/CrashReportWindows.h"

#include "core/StringUtil.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/net/HTTPTransfer.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/Clock.h"
#include "platform/fonts/GlyphRaster.h"
#include "platform/fonts/SystemFont.h"
#include "platform/window/SmallWindow.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>

namespace Korvo {

namespace wm = platform::wm;
namespace vk = platform::vk;

namespace {

const Color kFaceColor(212, 208, 200);
const Color kFieldColor(255, 255, 255);
const Color kTextColor(0, 0, 0);
const Color kFrameDark(128, 128, 128);
const Color kTrackColor(232, 230, 226);
const Color kThumbColor(180, 176, 168);

// Taken off the text's width in Rewrap, drawn in Draw and tested for clicks in MouseDown, so the
// three must agree on it.
constexpr int kScrollBarWidth = 16;
constexpr int kTextInset = 3;

// One row of kLayouts. Open picks the row by WindowKind, so the rows must keep the order of that
// enum.
struct WindowLayout {
    const char* mTitle;
    int mX, mY, mWidth, mHeight;
};

// Titles, positions and client sizes. The details window is taller than the
// report window: below the player's description it shows the report that
// goes and the choice of the demo.
const WindowLayout kLayouts[CrashReportWindows::NUM_WINDOWS] = {
    {"Fatal Error!", 64, 64, 400, 300},
    {"Error Details", 80, 80, 400, 440},
    {"Submitting Report", 64, 64, 240, 64},
    {"Connection Failed", 96, 96, 300, 96},
};

// The opener used when the constructor is given none.
std::unique_ptr<platform::SmallWindow> OpenOnDisplay(const std::string& title, int x, int y, int width, int height)
{
    return platform::OpenDisplaySmallWindow(title, x, y, width, height);
}

// Never less than 1, because VisibleLineCount divides by it. The 13 stands in only for a null
// font; a CrashFont that found no face is not null and answers for itself.
int LineHeight(Font* font)
{
    return font != nullptr ? std::max(1, font->GetHeight()) : 13;
}

// Goes through unsigned char first: where char is signed, a byte such as 0xE9 would otherwise
// widen to 0xFFE9 instead of 0x00E9.
int CharWidth(Font* font, char c)
{
    return font != nullptr ? font->CharWidth(char16_t(static_cast<unsigned char>(c))) : 7;
}

int TextWidth(Font* font, const std::string& text)
{
    return font != nullptr ? font->StringWidth(WidenString(text)) : int(text.size()) * 7;
}

} // namespace

// --- Font ----------------------------------------------------------------------------------------

CrashFont::CrashFont(const std::string& face, int points, bool bold)
    : mFace(face), mPoints(points), mBold(bold), mRaster(std::make_unique<platform::GlyphRaster>())
{
    // Rounded to the nearest pixel by adding half of 72: 8 points give (768 + 36) / 72 = 11, and
    // 10 points give 996 / 72 = 13.
    const platform::FaceChoice choice = platform::ChooseFace(face, bold, false);
    // Points at 96 dots per inch.
    const int pixels = std::max(1, (points * 96 + 36) / 72);
    // On failure the raster is dropped. A null mRaster is the sign the other methods test for, so
    // the font stays usable but measures zero and draws nothing.
    if (choice.file.empty() || !mRaster->Open(choice.file) || !mRaster->SetPixelSize(pixels)) {
        mRaster.reset();
        return;
    }
    mRaster->SetSynthesis(choice.emboldened, false);
    mAscent = mRaster->Ascender();
    // The descender is added, so it counts as a positive distance below the baseline.
    mHeight = mRaster->Ascender() + mRaster->Descender();
}

// Defined here, where GlyphRaster is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
CrashFont::~CrashFont() = default;

int CrashFont::CharWidth(char16_t ch)
{
    int advance = 0;
    if (mRaster == nullptr || !mRaster->Advance(char32_t(ch), advance))
        return 0;
    return advance;
}

// A prevCh of 0 means there is no character before this one, so no kerning is added.
int CrashFont::CharWidthKern(char16_t ch, char16_t prevCh)
{
    const int width = CharWidth(ch);
    return mRaster != nullptr && prevCh != 0 ? width + mRaster->Kerning(char32_t(prevCh), char32_t(ch)) : width;
}

// Kerns each pair as DrawString does, so that the wrapping and the caret, which rely on this
// width, match where the glyphs land.
int CrashFont::StringWidth(const std::u16string& text)
{
    int width = 0;
    char16_t previous = 0;
    for (char16_t c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return width;
}

// Blends the glyphs straight into the pixels of the target image. Here y is the baseline, not the
// top of the text. A target that is not a MemoryImage, or one without pixels, is left untouched.
void CrashFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                           const Rect& clipRect)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(g->mDestination);
    if (mRaster == nullptr || image == nullptr)
        return;
    uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return;
    const int width = image->GetWidth();
    // Cut to the image as well, since the loops below index the pixels directly and rely on this
    // clip alone to stay inside the buffer. The clip is compared with translated positions, so it
    // is in image coordinates.
    const Rect clip = clipRect.Intersection(Rect(0, 0, width, image->GetHeight()));
    int penX = int(float(x) + g->mTranslateX);
    const int baseline = int(float(y) + g->mTranslateY);
    char16_t previous = 0;
    platform::GlyphBitmap glyph;
    for (char16_t c : text) {
        if (previous != 0)
            penX += mRaster->Kerning(char32_t(previous), char32_t(c));
        // Set before the glyph is rendered, so a character that fails to render still counts as
        // the left side of the next kerning pair, though the pen does not advance for it.
        previous = c;
        if (!mRaster->RenderChar(char32_t(c), glyph))
            continue;
        for (int row = 0; row < glyph.height; ++row) {
            const int py = baseline - glyph.bearingY + row;
            if (py < clip.mY || py >= clip.mY + clip.mHeight)
                continue;
            for (int col = 0; col < glyph.width; ++col) {
                const int px = penX + glyph.bearingX + col;
                if (px < clip.mX || px >= clip.mX + clip.mWidth)
                    continue;
                // Scales the glyph's coverage by the colour's alpha, so 255 replaces the pixel and
                // 0 leaves it alone.
                const int cover = glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(col)] * color.mAlpha / 255;
                if (cover == 0)
                    continue;
                uint32_t& pixel = bits[size_t(py) * size_t(width) + size_t(px)];
                // Weighted mean of the old and new channel: black (0) over white (255) at a cover
                // of 128 gives 255 * 127 / 255 = 127.
                auto mix = [cover](uint32_t under, int over) {
                    return uint32_t((int(under) * (255 - cover) + over * cover) / 255);
                };
                // The top byte is forced to 0xFF, so a drawn pixel is opaque whatever was under
                // it.
                pixel = 0xFF000000u | mix((pixel >> 16) & 0xFF, color.mRed) << 16 |
                        mix((pixel >> 8) & 0xFF, color.mGreen) << 8 | mix(pixel & 0xFF, color.mBlue);
            }
        }
        penX += glyph.advance;
    }
    // The pixels were written behind the image's back, so it has to be told that they changed.
    image->BitsChanged();
}

// --- Text box ------------------------------------------------------------------------------------

CrashTextBox::CrashTextBox(Font* font, bool border, bool scrollBar, bool editable)
    : mFont(font), mBorder(border), mScrollBar(scrollBar), mEditable(editable)
{
}

// Goes back to the top and leaves the wrapping to the next GetLines. Only an editable box cuts its
// text, so a long report in a read-only box is kept whole.
void CrashTextBox::SetText(const std::string& text)
{
    mText = text;
    if (mEditable && mText.size() > kMaxEditChars)
        mText.resize(kMaxEditChars);
    mWrapped = false;
    mTopLine = 0;
    MarkDirty();
}

void CrashTextBox::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    mWrapped = false;
}

// Wraps only when the text or the size has changed, and settles a pending jump to the end. That
// jump waits until here because the last line is not known before wrapping. Read mTopLine only
// after this call.
const std::vector<std::string>& CrashTextBox::GetLines()
{
    if (!mWrapped)
        Rewrap();
    if (mFollowEnd) {
        mFollowEnd = false;
        mTopLine = std::max(0, int(mLines.size()) - VisibleLineCount());
    }
    return mLines;
}

// Splits the text at line feeds, drops a carriage return before each, and fills lines word by
// word. Every paragraph yields at least one line, so even an empty text gives one empty line, on
// which the caret can stand.
void CrashTextBox::Rewrap()
{
    mLines.clear();
    mWrapped = true;
    // Width left for text: a box 384 wide with a scroll bar has 384 - 6 - 16 = 362 pixels. At
    // least 1, so a tiny box still has a width to compare with.
    const int room = std::max(1, mWidth - 2 * kTextInset - (mScrollBar ? kScrollBarWidth : 0));
    size_t start = 0;
    for (;;) {
        size_t end = mText.find('\n', start);
        const bool last = end == std::string::npos;
        std::string paragraph = mText.substr(start, last ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        // Words go on the line while they fit; a word wider than the line
        // is cut where it no longer fits.
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t wordEnd = paragraph.find(' ', i);
            // A space stays with the word before it, so its width counts towards the line and the
            // next word starts at a letter or at another space.
            wordEnd = wordEnd == std::string::npos ? paragraph.size() : wordEnd + 1;
            std::string word = paragraph.substr(i, wordEnd - i);
            if (TextWidth(mFont, line + word) <= room || (line.empty() && TextWidth(mFont, word) <= room)) {
                line += word;
                i = wordEnd;
                continue;
            }
            // The word did not fit after the text already on the line. The line is closed and i
            // stays where it is, so the same word is tried again on an empty line.
            if (!line.empty()) {
                mLines.push_back(line);
                line.clear();
                continue;
            }
            // Takes at least one character even when that is wider than the room; otherwise i
            // would not advance and the loop would never end.
            size_t fit = 1;
            int width = CharWidth(mFont, word[0]);
            while (fit < word.size() && (width += CharWidth(mFont, word[fit])) <= room)
                ++fit;
            mLines.push_back(word.substr(0, fit));
            i += fit;
        }
        mLines.push_back(line);
        if (last)
            break;
        start = end + 1;
    }
}

int CrashTextBox::VisibleLineCount() const
{
    return std::max(1, (mHeight - 2 * kTextInset) / LineHeight(mFont));
}

// Calls GetLines first, so a pending jump to the end is applied before the step and not after it.
// The upper limit is held at 0 or more because std::clamp needs its bounds in order.
void CrashTextBox::ScrollBy(int lines)
{
    const int count = int(GetLines().size());
    const int top = std::clamp(mTopLine + lines, 0, std::max(0, count - VisibleLineCount()));
    if (top != mTopLine) {
        mTopLine = top;
        MarkDirty();
    }
}

// Only leaves a note; the next GetLines moves the view once the new text has been wrapped.
void CrashTextBox::ScrollToEnd()
{
    mFollowEnd = true;
}

void CrashTextBox::Draw(Graphics* g)
{
    const std::vector<std::string>& lines = GetLines();
    if (mBorder) {
        // The frame is a full dark rectangle with a lighter one laid over it, one pixel smaller on
        // each side.
        g->SetColor(kFrameDark);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(kFieldColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
    }
    const int textRight = mWidth - (mScrollBar ? kScrollBarWidth : 0);
    if (mScrollBar) {
        const int barX = mWidth - kScrollBarWidth;
        g->SetColor(kTrackColor);
        g->FillRect(barX, 1, kScrollBarWidth - 1, mHeight - 2);
        const int count = std::max(1, int(lines.size()));
        const int visible = std::min(count, VisibleLineCount());
        const int track = mHeight - 2;
        // The thumb's share of the track is the visible share of the lines, but at least 8 pixels.
        // In a box 168 high the track is 166, so 12 visible lines of 48 give a thumb of 166 * 12 /
        // 48 = 41.
        const int thumb = std::max(8, track * visible / count);
        // Spreads the scroll range over the track left beside the thumb. With a thumb of 41 on a
        // track of 166 and the last of 36 steps reached, it starts at 1 + 125 = 126 and ends at
        // the track's end. When all lines fit it stays at the top, which also avoids dividing by
        // zero.
        const int thumbY = 1 + (count > visible ? (track - thumb) * mTopLine / (count - visible) : 0);
        g->SetColor(kThumbColor);
        g->FillRect(barX + 2, thumbY, kScrollBarWidth - 5, thumb);
    }
    if (mFont == nullptr)
        return;
    // Works on a copy, so the narrower clip, font and colour stay out of the caller's Graphics.
    Graphics text(*g);
    text.ClipRect(kTextInset, kTextInset, std::max(0, textRight - 2 * kTextInset), mHeight - 2 * kTextInset);
    text.SetFont(mFont);
    text.SetColor(kTextColor);
    const int height = LineHeight(mFont);
    const int visible = VisibleLineCount();
    for (int i = 0; i < visible && mTopLine + i < int(lines.size()); ++i)
        text.DrawString(WidenString(lines[size_t(mTopLine + i)]), kTextInset,
                        kTextInset + i * height + mFont->GetAscent());
    if (mEditable && mHasFocus && !lines.empty()) {
        // The caret stands after the text's last character.
        const int lastLine = int(lines.size()) - 1;
        // Nothing is drawn for the caret while its line is scrolled out of view.
        if (lastLine >= mTopLine && lastLine < mTopLine + visible) {
            const int x = kTextInset + TextWidth(mFont, lines.back());
            text.FillRect(x, kTextInset + (lastLine - mTopLine) * height, 1, height);
        }
    }
}

void CrashTextBox::GotFocus()
{
    mHasFocus = true;
    MarkDirty();
}

void CrashTextBox::LostFocus()
{
    mHasFocus = false;
    MarkDirty();
}

// Control characters are refused because Return and Backspace arrive through KeyDown. Values above
// 255 are refused because the text holds one byte per character.
void CrashTextBox::KeyChar(char16_t c)
{
    if (!mEditable || c < 32 || c > 255 || mText.size() >= kMaxEditChars)
        return;
    mText.push_back(char(c));
    mWrapped = false;
    ScrollToEnd();
    MarkDirty();
}

void CrashTextBox::KeyDown(int key)
{
    switch (key) {
    case vk::kBack:
        if (mEditable && !mText.empty()) {
            // A line end goes as one.
            if (mText.size() >= 2 && mText.compare(mText.size() - 2, 2, "\r\n") == 0)
                mText.resize(mText.size() - 2);
            else
                mText.pop_back();
            mWrapped = false;
            ScrollToEnd();
            MarkDirty();
        }
        return;
    case vk::kReturn:
        // A line end takes two characters, so it needs room for both: at 8190 characters Return is
        // refused, while one more plain character still fits.
        if (mEditable && mText.size() + 2 <= kMaxEditChars) {
            mText += "\r\n";
            mWrapped = false;
            ScrollToEnd();
            MarkDirty();
        }
        return;
    case vk::kUp: ScrollBy(-1); return;
    case vk::kDown: ScrollBy(1); return;
    case vk::kPrior: ScrollBy(-VisibleLineCount()); return;
    case vk::kNext: ScrollBy(VisibleLineCount()); return;
    default: return;
    }
}

// A positive delta moves the view up, three lines for each unit: 2 gives ScrollBy(-6).
void CrashTextBox::MouseWheel(int delta)
{
    ScrollBy(-3 * delta);
}

void CrashTextBox::MouseDown(int x, int y, int button, int clickCount)
{
    (void)clickCount;
    if (button != 0 || !mScrollBar || x < mWidth - kScrollBarWidth)
        return;
    // A click on the bar pages towards it.
    const int count = int(GetLines().size());
    const int visible = VisibleLineCount();
    // Nothing to scroll; it also keeps the divisor count - visible above zero.
    if (count <= visible)
        return;
    const int track = mHeight - 2;
    // Thumb size and position must be worked out as in Draw, or clicks would not match what the
    // player sees. A click on the thumb itself does nothing.
    const int thumb = std::max(8, track * visible / count);
    const int thumbY = 1 + (track - thumb) * mTopLine / (count - visible);
    if (y < thumbY)
        ScrollBy(-visible);
    else if (y >= thumbY + thumb)
        ScrollBy(visible);
}

// --- Check box -----------------------------------------------------------------------------------

CrashCheckBox::CrashCheckBox(Font* font, const std::string& label, bool checked)
    : mFont(font), mLabel(label), mChecked(checked)
{
}

void CrashCheckBox::Draw(Graphics* g)
{
    const int box = 13;
    // Centres the box in the height: in a control 20 high it starts at (20 - 13) / 2 = 3.
    const int top = std::max(0, (mHeight - box) / 2);
    g->SetColor(kFrameDark);
    g->FillRect(0, top, box, box);
    g->SetColor(kFieldColor);
    g->FillRect(1, top + 1, box - 2, box - 2);
    if (mChecked) {
        g->SetColor(kTextColor);
        g->FillRect(3, top + 3, box - 6, box - 6);
    }
    if (mFont == nullptr)
        return;
    g->SetFont(mFont);
    g->SetColor(mDisabled ? kFrameDark : kTextColor);
    // Puts the baseline where ascent and descent together are centred: a height of 20, an ascent
    // of 11 and a descent of 2 give 29 / 2 = 14.
    g->DrawString(WidenString(mLabel), box + 6, (mHeight + mFont->GetAscent() - mFont->GetDescent()) / 2);
}

void CrashCheckBox::MouseDown(int x, int y, int button, int clickCount)
{
    (void)x;
    (void)y;
    (void)clickCount;
    if (button != 0 || mDisabled)
        return;
    mChecked = !mChecked;
    MarkDirty();
}

void CrashCheckBox::KeyDown(int key)
{
    if (key == vk::kSpace && !mDisabled) {
        mChecked = !mChecked;
        MarkDirty();
    }
}

// --- The windows ---------------------------------------------------------------------------------

namespace {

// The face of a window under its controls.
class WindowFace : public Widget {
public:
    void Draw(Graphics* g) override
    {
        g->SetColor(kFaceColor);
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

} // namespace

// Shows the report window at once, so when this returns the object may already be done, if that
// window could not be opened.
CrashReportWindows::CrashReportWindows(const CrashReportRequest& request, CrashWindowOpener opener,
                                       BoundaryRandom random)
    : mRequest(request), mOpener(std::move(opener)), mRandom(std::move(random))
{
    if (!mOpener)
        mOpener = OpenOnDisplay;
    // The fonts are made before Show, because Open hands their raw pointers to the controls. They
    // must live as long as the controls do.
    mTahoma8 = std::make_unique<CrashFont>("Tahoma", 8, false);
    mTahoma10Bold = std::make_unique<CrashFont>("Tahoma", 10, true);
    mArial9Bold = std::make_unique<CrashFont>("Arial", 9, true);
    mCourier8 = std::make_unique<CrashFont>("Courier New", 8, false);
    Show(WINDOW_REPORT, true);
    Window* report = mWindows[WINDOW_REPORT].get();
    if (!mRequest.mClipboardText.empty() && report != nullptr && report->mSurface)
        report->mSurface->OfferClipboardText(mRequest.mClipboardText);
}

// The controls are deleted here by hand because the windows hold them as raw pointers, and while
// the fonts they point to still exist.
CrashReportWindows::~CrashReportWindows()
{
    // A transfer still running is stopped before the windows go.
    mUploader.Abort();
    mUploader.Reset();
    for (std::unique_ptr<Window>& window : mWindows) {
        if (!window)
            continue;
        // All controls leave the manager before the first is deleted, so it is never left holding
        // a dead pointer.
        for (Widget* control : window->mControls)
            window->mManager->RemoveWidget(control);
        for (Widget* control : window->mControls)
            delete control;
        window->mControls.clear();
        if (window->mSurface)
            window->mSurface->SetVisible(false);
    }
}

bool CrashReportWindows::IsShown(WindowKind kind) const
{
    return mWindows[kind] != nullptr && mWindows[kind]->mShown;
}

ButtonWidget* CrashReportWindows::GetButton(WindowKind kind, int id)
{
    Window* window = mWindows[kind].get();
    if (window == nullptr)
        return nullptr;
    for (Widget* control : window->mControls) {
        ButtonWidget* button = dynamic_cast<ButtonWidget*>(control);
        if (button != nullptr && button->mId == id)
            return button;
    }
    return nullptr;
}

// The button reports to this object, so its id must be one that ButtonDepress handles. The
// window's control list owns the button; the manager only refers to it.
ButtonWidget* CrashReportWindows::AddButton(Window* window, int id, const char* label, int x, int y, int width,
                                            int height, Font* font)
{
    ButtonWidget* button = new ButtonWidget(id, this);
    button->mLabel = WidenString(label);
    button->SetFont(font);
    button->Resize(x, y, width, height);
    window->mControls.push_back(button);
    window->mManager->AddWidget(button);
    return button;
}

// Builds a window with its screen, manager and controls, but does not show it. A second call
// returns the same window with its contents as they were.
CrashReportWindows::Window* CrashReportWindows::Open(WindowKind kind)
{
    if (mWindows[kind])
        return mWindows[kind].get();
    const WindowLayout& layout = kLayouts[kind];
    auto window = std::make_unique<Window>();
    Window* w = window.get();
    w->mTitle = layout.mTitle;
    w->mX = layout.mX;
    w->mY = layout.mY;
    w->mWidth = layout.mWidth;
    w->mHeight = layout.mHeight;
    // The opener may return null. The controls are built all the same, and Show then ends the run.
    w->mSurface = mOpener(w->mTitle, w->mX, w->mY, w->mWidth, w->mHeight);
    w->mManager = std::make_unique<WidgetManager>(nullptr);
    // Registered nowhere: the application's image set is kept under the
    // display lock, which the crashed thread may hold.
    w->mScreen = std::make_unique<MemoryImage>(static_cast<AppServices*>(nullptr));
    w->mScreen->Create(w->mWidth, w->mHeight);
    w->mManager->mImage = w->mScreen.get();
    const Rect client(0, 0, w->mWidth, w->mHeight);
    w->mManager->Resize(client, client);

    auto add = [w](Widget* control, int x, int y, int width, int height) {
        control->Resize(x, y, width, height);
        w->mControls.push_back(control);
        w->mManager->AddWidget(control);
    };
    WindowFace* face = new WindowFace();
    // Added first, so that it lies under the controls that follow.
    add(face, 0, 0, w->mWidth, w->mHeight);

    switch (kind) {
    case WINDOW_REPORT: {
        CrashTextBox* intro = new CrashTextBox(mArial9Bold.get(), false, false, false);
        intro->SetText("An unexpected error has occured!");
        add(intro, 8, 8, 384, 84);
        mReportText = new CrashTextBox(mCourier8.get(), true, true, false);
        mReportText->SetText(mRequest.mReport);
        add(mReportText, 8, 92, 384, 168);
        // Decided once: "Send Report" only with an upload host, and then
        // the two buttons share the row.
        const bool offer = mRequest.mOfferUpload && !mRequest.mUploadHost.empty();
        if (offer) {
            // Two buttons of 188 with a gap of 8 fill the same 384 pixels as the single one: 8 +
            // 188 = 196, then 204 + 188 = 392.
            ButtonWidget* send = AddButton(w, ID_SEND, "Send Report", 8, 268, 188, 24, mArial9Bold.get());
            send->SetDisabled(!mRequest.mHasApplication);
            AddButton(w, ID_CLOSE_NOW, "Close Now", 204, 268, 188, 24, mArial9Bold.get());
        } else {
            AddButton(w, ID_CLOSE_NOW, "Close Now", 8, 268, 384, 24, mArial9Bold.get());
        }
        break;
    }
    case WINDOW_DETAILS: {
        CrashTextBox* intro = new CrashTextBox(mArial9Bold.get(), false, false, false);
        intro->SetText("Please help out by providing as much information as you can about this crash.");
        add(intro, 8, 8, 384, 84);
        mUserText = new CrashTextBox(mTahoma8.get(), true, true, true);
        add(mUserText, 8, 92, 384, 168);
        mDetailsReport = new CrashTextBox(mCourier8.get(), true, true, false);
        mDetailsReport->SetText(mRequest.mReport);
        add(mDetailsReport, 8, 268, 384, 112);
        // Without a demo mDemoCheck stays null, which StartUpload takes as no demo. With one the
        // box starts ticked, so the demo goes unless the player unticks it.
        if (!mRequest.mDemoFileName.empty()) {
            std::string label = "Send the demo recording (";
            label += mRequest.mDemoFileName;
            label += ")";
            mDemoCheck = new CrashCheckBox(mTahoma8.get(), label, true);
            add(mDemoCheck, 8, 386, 384, 20);
        }
        ButtonWidget* go = AddButton(w, ID_CONTINUE, "Continue", 8, 412, 188, 24, mArial9Bold.get());
        go->SetDisabled(!mRequest.mHasApplication);
        AddButton(w, ID_DETAILS_ABORT, "Abort", 204, 412, 188, 24, mArial9Bold.get());
        // Typing goes to the description at once, without a click first.
        w->mManager->SetFocus(mUserText);
        break;
    }
    case WINDOW_PROGRESS:
        mStatusText = new CrashTextBox(mTahoma10Bold.get(), false, false, false);
        mStatusText->SetText("Please Wait");
        add(mStatusText, 24, 10, 224, 24);
        AddButton(w, ID_PROGRESS_ABORT, "Abort", 72, 36, 96, 22, mTahoma8.get());
        break;
    case WINDOW_FAILED: {
        CrashTextBox* text = new CrashTextBox(mTahoma8.get(), false, false, false);
        text->SetText("Failed to connect to server.");
        add(text, 16, 16, 268, 32);
        AddButton(w, ID_RETRY, "Retry", 62, 60, 80, 24, mTahoma8.get());
        AddButton(w, ID_CANCEL, "Cancel", 158, 60, 80, 24, mTahoma8.get());
        break;
    }
    default:
        break;
    }
    // Stored only when complete; until here mWindows[kind] is null.
    mWindows[kind] = std::move(window);
    return w;
}

// Opens a window only when it is to be shown, so hiding one that was never opened does nothing.
// Asking for the state it already has does nothing either.
void CrashReportWindows::Show(WindowKind kind, bool shown)
{
    Window* window = shown ? Open(kind) : mWindows[kind].get();
    if (window == nullptr || window->mShown == shown)
        return;
    window->mShown = shown;
    // A window that cannot be shown leaves no one to ask: the end, and
    // nothing is sent.
    if (shown && !window->mSurface)
        Finish(OUTCOME_CLOSED);
    if (window->mSurface)
        window->mSurface->SetVisible(shown);
    // Everything is marked for redrawing, so the next Step presents a full picture and not only
    // what changed while it was hidden.
    if (shown)
        window->mManager->MarkAllDirty();
}

// Only the first outcome counts; later calls change nothing. Setting it is what makes IsDone true
// and stops Run.
void CrashReportWindows::Finish(Outcome outcome)
{
    if (mOutcome == OUTCOME_RUNNING)
        mOutcome = outcome;
}

// The close button and Escape both end up here. Closing before the upload counts as closed, while
// closing the failure box counts as giving up, like Cancel.
void CrashReportWindows::CloseRequested(WindowKind kind)
{
    switch (kind) {
    case WINDOW_REPORT:
    case WINDOW_DETAILS:
        Finish(OUTCOME_CLOSED);
        break;
    case WINDOW_PROGRESS:
        // The window stays until the transfer reports the abort.
        mUploader.Abort();
        break;
    case WINDOW_FAILED:
        Finish(OUTCOME_ABORTED);
        break;
    default:
        break;
    }
}

void CrashReportWindows::ButtonDepress(int id)
{
    // Once an outcome is set, a late press must not open another window or start a transfer.
    if (IsDone())
        return;
    switch (id) {
    case ID_SEND:
        if (!mRequest.mHasApplication)
            return;
        Show(WINDOW_REPORT, false);
        Show(WINDOW_DETAILS, true);
        break;
    case ID_CLOSE_NOW:
        Finish(OUTCOME_CLOSED);
        break;
    case ID_CONTINUE:
        if (!mRequest.mHasApplication)
            return;
        Show(WINDOW_DETAILS, false);
        Show(WINDOW_PROGRESS, true);
        StartUpload();
        break;
    case ID_DETAILS_ABORT:
        Finish(OUTCOME_CLOSED);
        break;
    case ID_PROGRESS_ABORT:
        // Sets no outcome itself: PollUpload does that when the transfer reports the abort.
        mUploader.Abort();
        break;
    case ID_RETRY:
        // The progress window was left showing under the failure box, so hiding the box is enough
        // for PollUpload to go on.
        Show(WINDOW_FAILED, false);
        StartUpload();
        break;
    case ID_CANCEL:
        Show(WINDOW_FAILED, false);
        Finish(OUTCOME_ABORTED);
        break;
    default:
        break;
    }
}

void CrashReportWindows::StartUpload()
{
    // Nothing goes anywhere without a host and the player's word.
    if (!mRequest.mOfferUpload || mRequest.mUploadHost.empty() || !mRequest.mHasApplication)
        return;
    // Starts from an empty form at every attempt, so nothing is left over from a failed one. The
    // player's text is read from the details box, which is hidden by now but still exists.
    mForm = CrashUploadForm();
    mForm.mExtraFields = mRequest.mExtraFields;
    mForm.mProduct = mRequest.mProductName;
    mForm.mVersion = mRequest.mProductVersion;
    mForm.mUserText = mUserText != nullptr ? mUserText->GetText() : std::string();
    mForm.mErrorTitle = mRequest.mErrorTitle;
    mForm.mErrorText = mRequest.mReport;
    mForm.mHasDemo = !mRequest.mDemoFileName.empty() && mDemoCheck != nullptr && mDemoCheck->mChecked;
    // The file name is passed only when the demo goes along; otherwise it is empty.
    mUploader.Start(mRequest.mUploadHost, mForm, mForm.mHasDemo ? mRequest.mDemoFileName : std::string(), mRandom);
    mUploading = true;
}

void CrashReportWindows::PollUpload(uint32_t nowMs)
{
    // The first call sets the base of both timers, whatever the clock reads. It comes before the
    // check for the progress window, so the base dates from the first turn of the loop.
    if (!mStarted) {
        mStarted = true;
        mLastPollMs = nowMs;
        mLastStatusMs = nowMs;
    }
    if (!IsShown(WINDOW_PROGRESS))
        return;
    // Adds whole steps instead of jumping to the present, so the pace does not drift: 2300 ms
    // after the base it takes two steps and carries 300 ms over. The unsigned difference also
    // stays right when the millisecond counter wraps.
    while (nowMs - mLastStatusMs >= kStatusStepMs) {
        mLastStatusMs += kStatusStepMs;
        ++mStatusCount;
        std::string status = "Please Wait";
        // Shows none to nine dots and then starts again: a count of 13 gives three.
        for (int i = 0; i < mStatusCount % 10; ++i)
            status += " .";
        if (mStatusText != nullptr)
            mStatusText->SetText(status);
    }
    // No polling after a result or while the failure box waits for an answer, and otherwise at
    // most once every kPollMs.
    if (!mUploading || IsShown(WINDOW_FAILED) || nowMs - mLastPollMs < kPollMs)
        return;
    mLastPollMs = nowMs;
    const int result = mUploader.Poll();
    switch (result) {
    case HTTPTransfer::RESULT_NOT_STARTED:
    case HTTPTransfer::RESULT_NOT_COMPLETED:
        break;
    case HTTPTransfer::RESULT_DONE:
        mUploading = false;
        Finish(OUTCOME_SENT);
        break;
    case HTTPTransfer::RESULT_ABORTED:
        mUploading = false;
        Finish(OUTCOME_ABORTED);
        break;
    default:
        // A failure: offered again for as long as the player wants.
        mUploading = false;
        // Clears the failed transfer, so that Retry can start a new one on the same uploader.
        mUploader.Reset();
        Show(WINDOW_FAILED, true);
        break;
    }
}

void CrashReportWindows::HandleMessage(WindowKind kind, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WidgetManager* manager = mWindows[kind]->mManager.get();
    switch (message) {
    case wm::kClose:
        CloseRequested(kind);
        return;
    case wm::kKeyDown:
        // Escape closes the window and is not passed on to the focused control.
        if (int(wParam) == vk::kEscape) {
            CloseRequested(kind);
            return;
        }
        if (int(wParam) >= 0 && int(wParam) < 255)
            manager->KeyDown(int(wParam));
        return;
    case wm::kKeyUp:
        if (int(wParam) >= 0 && int(wParam) < 255)
            manager->KeyUp(int(wParam));
        return;
    case wm::kChar:
        // Return and Backspace also send characters below 32; they are dropped here because the
        // boxes act on their key-down.
        if (char16_t(wParam) >= 32)
            manager->KeyChar(char16_t(wParam));
        return;
    case wm::kMouseWheel:
        // One wheel notch is 120 units, so a turn of 240 arrives at the widget as 2.
        manager->MouseWheel(platform::WheelParamDelta(wParam) / 120);
        return;
    default:
        break;
    }
    const int x = platform::PointParamX(lParam);
    const int y = platform::PointParamY(lParam);
    switch (message) {
    case wm::kMouseMove: manager->MousePosition(x, y); break;
    // The position goes first, so the manager knows which control is under the pointer before the
    // press reaches it.
    case wm::kLButtonDown: manager->MousePosition(x, y); manager->MouseDown(x, y, 1); break;
    case wm::kLButtonDblClk: manager->MousePosition(x, y); manager->MouseDown(x, y, 2); break;
    case wm::kLButtonUp: manager->MousePosition(x, y); manager->MouseUp(x, y, 1); break;
    default: break;
    }
}

// The order matters: input first, so that an abort pressed in this turn comes before the poll, and
// drawing last, so that the frame shows the result of both.
void CrashReportWindows::Step(uint32_t nowMs)
{
    for (int kind = 0; kind < NUM_WINDOWS && !IsDone(); ++kind) {
        Window* window = mWindows[kind].get();
        if (window == nullptr || !window->mSurface)
            continue;
        platform::SmallWindowMessage message;
        // A hidden window's input is dropped; the failure box holds the
        // progress window's input while it is up.
        while (!IsDone() && window->mSurface->NextMessage(message)) {
            if (!window->mShown || (kind == WINDOW_PROGRESS && IsShown(WINDOW_FAILED)))
                continue;
            // May set the outcome or open another window, which is why both loops test IsDone
            // again before they go on.
            HandleMessage(WindowKind(kind), message.message, message.wParam, message.lParam);
        }
    }
    if (!IsDone())
        PollUpload(nowMs);
    for (std::unique_ptr<Window>& window : mWindows) {
        if (!window || !window->mShown)
            continue;
        window->mManager->UpdateFrame();
        // Presents only when the manager reports that it drew something, so an idle window costs
        // no copy.
        if (window->mManager->DrawScreen() && window->mSurface) {
            platform::FrameView frame;
            frame.pixels = reinterpret_cast<const uint8_t*>(window->mScreen->GetBits());
            frame.width = window->mWidth;
            frame.height = window->mHeight;
            // Each pixel is 32 bits and the rows follow each other without padding, hence four
            // bytes times the width.
            frame.pitch = window->mWidth * 4;
            frame.format = platform::FrameFormat::X8R8G8B8;
            window->mSurface->Present(frame);
        }
    }
}

// Blocks the caller until an outcome is set, so it does not return OUTCOME_RUNNING. The sleep
// keeps the loop from using the processor without a break.
CrashReportWindows::Outcome CrashReportWindows::Run()
{
    while (!IsDone()) {
        Step(platform::TickCountMs());
        platform::SleepMs(kPollMs);
    }
    return mOutcome;
}

// With a null app the product name, version and extra fields stay empty. The clipboard text is not
// set here, so a caller that wants it fills it in afterwards.
CrashReportRequest MakeCrashReportRequest(KorvoAppBase* app, const std::string& errorTitle, const std::string& report,
                                          const std::string& demoFileName, const std::string& uploadHost)
{
    CrashReportRequest request;
    request.mErrorTitle = errorTitle;
    request.mReport = report;
    request.mDemoFileName = demoFileName;
    request.mUploadHost = uploadHost;
    request.mHasApplication = app != nullptr;
    if (app != nullptr) {
        request.mProductName = app->mProductName;
        request.mProductVersion = app->mProductVersion;
        app->GetCrashReportFields(request.mExtraFields);
    }
    return request;
}

// Returns the Outcome as a plain number: 0 closed, 1 sent, 2 aborted. The windows are gone when it
// returns, since the object lives only for this call.
int ShowCrashReportWindows(const CrashReportRequest& request)
{
    CrashReportWindows windows(request);
    return windows.Run();
}

} // namespace Korvo
