/*
 * Follows a frame while it is drawn, then judges how readable its texts came out. Widget begin and
 * end calls keep a stack of who is drawing. The outermost drawing call copies the screen area it
 * will touch and compares it when it ends, which updates two per-pixel maps: the call that last
 * changed a pixel and the text whose letter lies there. A text is also drawn into a separate mask
 * first, to learn its letter pixels and sample their background. Begins and ends must pair up. The
 * reports still follow the stored widget and image pointers, so those objects must outlive the
 * last report.
 */
#include "tests/gallery/FrameAudit.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/Widget.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"
#include "graphics/fonts/ImageFont.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace frameaudit {

using Korvo::Rect;

namespace {

// Room around a text's nominal box for the glyphs' own offsets.
constexpr int kMaskMargin = 16;
// A mask pixel at this coverage or more is a letter's core; at kInk or
// more it counts for where the letters reach.
constexpr int kCore = 128;
constexpr int kInk = 64;
// How far around the letters the text's own room reaches, and how close to
// the text's colour a pixel there may come (as a contrast ratio).
constexpr int kHalo = 2;
constexpr double kCrowding = 2.25;

// Cuts toward zero, not down: 10.9 gives 10 and -0.5 gives 0.
int Trunc(float v)
{
    return static_cast<int>(v);
}

// The largest difference among the three colour channels, with the top byte left out. 0x102030
// against 0x10202C gives 4, which is under kChange and so counts as no change.
int Step(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

std::string RectText(const Rect& r)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%d,%d %dx%d)", r.mX, r.mY, r.mWidth, r.mHeight);
    return buffer;
}

std::string Ratio(double r)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f:1", r);
    return buffer;
}

// Right and bottom edges are exclusive, so a rectangle that exactly fills the outer one is still
// inside it.
bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.mX >= outer.mX && inner.mY >= outer.mY && inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
           inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
}

// Half-open: a 10 wide rectangle at x = 5 holds columns 5 to 14. This is what keeps a pixel
// accepted against the screen's rectangle a valid index into the per-pixel maps.
bool Contains(const Rect& r, int x, int y)
{
    return x >= r.mX && y >= r.mY && x < r.mX + r.mWidth && y < r.mY + r.mHeight;
}

bool Empty(const Rect& r)
{
    return r.mWidth <= 0 || r.mHeight <= 0;
}

// An empty text counts as blank too, since all_of holds for an empty range.
bool Blank(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}

} // namespace

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes: the upper five bits, then the lower six. U+00E9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes with four, six and six bits of the value. U+20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

double Luminance(uint32_t rgb)
{
    // Undoes the sRGB curve, because the weights below hold for linear light and not for the
    // stored channel values. Very dark channels lie on the curve's straight part. Black comes out
    // as 0 and white as 1.
    auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double Contrast(double a, double b)
{
    // The order of the arguments does not matter. The 0.05 keeps the divisor above zero for black
    // and sets the range: white on black is 1.05 / 0.05 = 21, and two equal luminances give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

FrameAudit::FrameAudit(Korvo::Image* screen) : mScreen(screen)
{
    // The size is taken once, here, and the maps are laid out by it, so the screen must keep its
    // size while the audit lives. A null screen gives empty maps, and the drawing callbacks then
    // record nothing.
    mWidth = screen != nullptr ? screen->GetWidth() : 0;
    mHeight = screen != nullptr ? screen->GetHeight() : 0;
    mOwner.assign(size_t(mWidth) * size_t(mHeight), -1);
    mLetter.assign(size_t(mWidth) * size_t(mHeight), -1);
    mMask = std::make_unique<Korvo::MemoryImage>();
    // Registered last, when the maps and the mask that the callbacks use are in place.
    Korvo::SetDrawWatch(this);
    Korvo::SetWidgetDrawWatch(this);
}

FrameAudit::~FrameAudit()
{
    // Each watch is cleared only while it is still this audit, so that the end of an older audit
    // does not unhook a newer one.
    if (Korvo::GetDrawWatch() == this)
        Korvo::SetDrawWatch(nullptr);
    if (Korvo::GetWidgetDrawWatch() == this)
        Korvo::SetWidgetDrawWatch(nullptr);
}

bool FrameAudit::Pixels(uint32_t*& base, int& pitch) const
{
    if (auto* dd = dynamic_cast<Korvo::DDImage*>(mScreen)) {
        // A surface can be read only while it is locked, and the code here steps over it in 32-bit
        // pixels, so other depths are refused. The answer can change from one call to the next,
        // which is why callers ask again instead of keeping the pointer.
        if (dd->mSurface != nullptr) {
            if (dd->mLockCount <= 0 || dd->mLockedDesc.surface == nullptr ||
                dd->mLockedDesc.pixelFormat.bitCount != 32) {
                return false;
            }
            base = static_cast<uint32_t*>(dd->mLockedDesc.surface);
            // The surface gives its pitch in bytes; callers count in pixels. 2560 bytes are 640
            // pixels, which may be more than the visible width.
            pitch = dd->mLockedDesc.pitch / 4;
            return true;
        }
    }
    // Also reached by a DDImage without a surface, which is readable only if it is a MemoryImage
    // as well.
    auto* memory = dynamic_cast<Korvo::MemoryImage*>(mScreen);
    if (memory == nullptr)
        return false;
    base = memory->GetBits();
    pitch = mWidth;
    return base != nullptr;
}

void FrameAudit::WidgetBegins(Korvo::Widget& widget)
{
    mWidgets.push_back(&widget);
}

void FrameAudit::WidgetEnds(Korvo::Widget& widget)
{
    // An audit created while a widget is already drawing hears that widget's end without its
    // begin. Popping only on a match leaves the stack right in that case.
    if (!mWidgets.empty() && mWidgets.back() == &widget)
        mWidgets.pop_back();
}

void FrameAudit::Before(const Rect& bounds)
{
    // Cut to the screen first, as the rows below are copied and indexed without further checks.
    mBounds = bounds.Intersection(Rect(0, 0, mWidth, mHeight));
    // Emptied before the early return: an empty mKept tells After that there is nothing to
    // compare, so an older copy can't be mistaken for this call's.
    mKept.clear();
    uint32_t* base = nullptr;
    int pitch = 0;
    if (mBounds.mWidth <= 0 || mBounds.mHeight <= 0 || !Pixels(base, pitch)) {
        mBounds = Rect();
        return;
    }
    // The copy is packed to the width of mBounds, without the screen's pitch. After must step
    // through it by that same width.
    mKept.resize(size_t(mBounds.mWidth) * size_t(mBounds.mHeight));
    for (int y = 0; y < mBounds.mHeight; ++y)
        std::copy_n(base + size_t(mBounds.mY + y) * size_t(pitch) + size_t(mBounds.mX), size_t(mBounds.mWidth),
                    mKept.begin() + std::ptrdiff_t(size_t(y) * size_t(mBounds.mWidth)));
}

void FrameAudit::After(int call)
{
    uint32_t* base = nullptr;
    int pitch = 0;
    if (mKept.empty() || !Pixels(base, pitch))
        return;
    for (int y = 0; y < mBounds.mHeight; ++y) {
        const uint32_t* row = base + size_t(mBounds.mY + y) * size_t(pitch) + size_t(mBounds.mX);
        const uint32_t* kept = mKept.data() + size_t(y) * size_t(mBounds.mWidth);
        for (int x = 0; x < mBounds.mWidth; ++x) {
            // A difference of 11 in a channel is ignored and one of 12 counts. A call that paints
            // a pixel in nearly the colour it already had therefore does not become its owner.
            if (Step(row[x], kept[x]) < kChange)
                continue;
            const size_t at = size_t(mBounds.mY + y) * size_t(mWidth) + size_t(mBounds.mX + x);
            mOwner[at] = call;
            // The letter map is left as it is when a letter gets covered, so several later calls
            // over the same letter are each counted against it. For a fill or a picture the call's
            // text is -1, which never equals a letter's text here.
            const int letter = mLetter[at];
            if (letter >= 0 && letter != mCalls[size_t(call)].text)
                ++mTexts[size_t(letter)].coveredBy[call];
        }
    }
}

void FrameAudit::DrawBegins(Korvo::Graphics& g, Korvo::Image* image, const Rect& bounds)
{
    // Only the outermost call is recorded; what it draws through nested calls is credited to it.
    // The depth is counted even for other destinations, so that the matching end brings it back to
    // zero.
    if (mDepth++ > 0)
        return;
    // Decided once for the outermost call and kept until its end, where DrawEnds or TextEnds reads
    // it again.
    mWatching = g.mDestination == mScreen && mScreen != nullptr;
    if (!mWatching)
        return;
    DrawCall call;
    call.image = image;
    call.color = g.mColor;
    call.widget = mWidgets.empty() ? nullptr : mWidgets.back();
    call.top = mWidgets.empty() ? nullptr : mWidgets.front();
    call.bounds = bounds;
    // The call goes in before the drawing happens; its end then finds it as the last entry,
    // because nested calls add none.
    mCalls.push_back(call);
    Before(bounds);
}

void FrameAudit::DrawEnds(Korvo::Graphics&)
{
    // Nested ends stop here, and so does the end of a call that was not on the screen. The
    // decrement comes first so that it happens in both cases.
    if (--mDepth > 0 || !mWatching)
        return;
    After(int(mCalls.size()) - 1);
}

void FrameAudit::TextBegins(Korvo::Graphics& g, Korvo::Font& font, const std::u16string& text, int x, int y)
{
    // The depth is raised before the mask is drawn below, and that matters: drawing calls reported
    // for the mask then count as nested and are not recorded.
    if (mDepth++ > 0)
        return;
    mWatching = g.mDestination == mScreen && mScreen != nullptr;
    if (!mWatching)
        return;
    TextRun run;
    run.text = text;
    run.color = g.mColor;
    auto* imageFont = dynamic_cast<Korvo::ImageFont*>(&font);
    // This size later picks the contrast limit in Check. Fonts of other kinds have only their
    // height to go by.
    run.size = imageFont != nullptr ? imageFont->GetPointSize() : font.GetHeight();
    run.widget = mWidgets.empty() ? nullptr : mWidgets.back();
    run.top = mWidgets.empty() ? nullptr : mWidgets.front();
    if (run.widget != nullptr) {
        const Korvo::Point at = run.widget->GetAbsPos();
        run.box = Rect(at.mX, at.mY, run.widget->mWidth, run.widget->mHeight);
    } else {
        // Text drawn outside a widget is held to the whole screen as its box.
        run.box = Rect(0, 0, mWidth, mHeight);
    }
    run.clip = g.mClip;

    // The letters' own mask: the text in white on black, drawn by the same
    // font with the same translation less a whole-pixel origin.
    const int left = Trunc(float(x) + g.mTranslateX);
    const int baseline = Trunc(float(y) + g.mTranslateY);
    const int originX = left - kMaskMargin;
    // y is the baseline, so the ascent is taken off to reach the top of the letters, and the
    // margin lies above that.
    const int originY = baseline - font.GetAscent() - kMaskMargin;
    // At least one pixel plus the margins, so that an empty text still gets a valid mask of 33
    // columns.
    const int maskWidth = std::max(1, font.StringWidth(text)) + 2 * kMaskMargin;
    const int maskHeight = std::max(1, font.GetHeight()) + 2 * kMaskMargin;
    mMask->Create(maskWidth, maskHeight);
    uint32_t* bits = mMask->GetBits();
    // Opaque black, so that a channel of the white letters reads directly as coverage from 0 to
    // 255.
    std::fill(bits, bits + size_t(maskWidth) * size_t(maskHeight), 0xFF000000u);
    mMask->BitsChanged();
    {
        Korvo::Graphics mask(mMask.get());
        // Taking off a whole number keeps the fraction of the translation, so the glyphs land on
        // the same subpixel position as on the screen. With x = 100 and a translation of 20.5,
        // left is 120 and originX 104; the mask's translation is -83.5 and the text starts at
        // 16.5, just inside the margin.
        mask.mTranslateX = g.mTranslateX - float(originX);
        mask.mTranslateY = g.mTranslateY - float(originY);
        const Korvo::Color white(255, 255, 255, 255);
        mask.SetColor(white);
        // Drawn with the mask's own clip and not the screen's: letters that the screen clips away
        // must still show up here to be counted as cut.
        font.DrawString(&mask, x, y, text, white, mask.mClip);
    }
    bits = mMask->GetBits();
    // Where each character's advance begins, in mask columns.
    std::vector<int> pens;
    pens.reserve(text.size() + 1);
    int pen = kMaskMargin;
    char16_t previous = 0;
    for (char16_t ch : text) {
        pens.push_back(pen);
        // Advances with kerning against the previous character, to follow the spacing of the drawn
        // text.
        pen += font.CharWidthKern(ch, previous);
        previous = ch;
    }
    auto letterAt = [&](int mx) {
        // Finds the last character that starts at or before the column. With starts 16, 24 and 30,
        // column 25 belongs to character 1. Columns left of the first start go to character 0, and
        // those past the end go to the last character.
        const auto after = std::upper_bound(pens.begin(), pens.end(), mx);
        return after == pens.begin() ? 0 : int(after - pens.begin()) - 1;
    };
    uint32_t* base = nullptr;
    int pitch = 0;
    const bool readable = Pixels(base, pitch);
    int inkLeft = INT32_MAX, inkTop = INT32_MAX, inkRight = INT32_MIN, inkBottom = INT32_MIN;
    const Rect screen(0, 0, mWidth, mHeight);
    // The part of the clip that is on the screen. A core pixel outside it counts as cut, whichever
    // of the two edges removed it.
    const Rect shown = g.mClip.Intersection(screen);
    for (int my = 0; my < maskHeight; ++my)
        for (int mx = 0; mx < maskWidth; ++mx) {
            // The red channel stands for all three, as the mask is white on black.
            const int coverage = int((bits[size_t(my) * size_t(maskWidth) + size_t(mx)] >> 16) & 0xFF);
            if (coverage < kInk)
                continue;
            const int sx = originX + mx, sy = originY + my;
            // The ink box grows before the clip is looked at, so it tells where the letters would
            // reach. The + 1 makes the right and bottom edges exclusive.
            inkLeft = std::min(inkLeft, sx);
            inkTop = std::min(inkTop, sy);
            inkRight = std::max(inkRight, sx + 1);
            inkBottom = std::max(inkBottom, sy + 1);
            if (coverage < kCore)
                continue;
            if (!Contains(shown, sx, sy)) {
                ++run.cut;
                continue;
            }
            const int at = sy * mWidth + sx;
            // The four lists grow together: entry i of each speaks of the same pixel, and Read
            // relies on that. Add to all of them or to none.
            run.core.push_back(at);
            run.behind.push_back(readable ? base[size_t(sy) * size_t(pitch) + size_t(sx)] : 0u);
            // The text itself has not been drawn yet, so the map still names the earlier call that
            // left this background.
            run.behindDraw.push_back(mOwner[size_t(at)]);
            run.letterOf.push_back(letterAt(mx));
        }
    // Without ink the rectangle keeps its default, which also avoids subtracting the INT32_MAX and
    // INT32_MIN start values.
    if (inkRight > inkLeft)
        run.ink = Rect(inkLeft, inkTop, inkRight - inkLeft, inkBottom - inkTop);

    // What lies under the letters and within kHalo pixels of them that
    // has nearly the text's own colour: an ornament crowding it.
    if (readable && run.color.mAlpha > 0) {
        const double ink = Luminance((uint32_t(run.color.mRed) << 16) | (uint32_t(run.color.mGreen) << 8) |
                                     uint32_t(run.color.mBlue));
        // Marks first and counts afterwards, so that a pixel near several letter pixels counts
        // once. A single ink pixel marks a block of 5 by 5, the pixel itself included.
        std::vector<uint8_t> near(size_t(maskWidth) * size_t(maskHeight), 0);
        for (int my = 0; my < maskHeight; ++my)
            for (int mx = 0; mx < maskWidth; ++mx) {
                if (int((bits[size_t(my) * size_t(maskWidth) + size_t(mx)] >> 16) & 0xFF) < kInk)
                    continue;
                for (int dy = -kHalo; dy <= kHalo; ++dy)
                    for (int dx = -kHalo; dx <= kHalo; ++dx) {
                        const int nx = mx + dx, ny = my + dy;
                        if (nx >= 0 && ny >= 0 && nx < maskWidth && ny < maskHeight)
                            near[size_t(ny) * size_t(maskWidth) + size_t(nx)] = 1;
                    }
            }
        for (int my = 0; my < maskHeight; ++my)
            for (int mx = 0; mx < maskWidth; ++mx) {
                const int sx = originX + mx, sy = originY + my;
                if (near[size_t(my) * size_t(maskWidth) + size_t(mx)] == 0 || !Contains(shown, sx, sy))
                    continue;
                const uint32_t back = base[size_t(sy) * size_t(pitch) + size_t(sx)];
                // Compares against the text's plain colour, without mixing in its alpha. Equal
                // colours give 1, well under kCrowding; black beside white gives 21 and passes.
                if (Contrast(ink, Luminance(back & 0xFFFFFFu)) >= kCrowding)
                    continue;
                ++run.crowded;
                ++run.crowdedBy[mOwner[size_t(sy) * size_t(mWidth) + size_t(sx)]];
            }
    }

    // The same text drawn just before, a few pixels off and in another
    // colour, is this one's shadow.
    const int index = int(mTexts.size());
    // Looks back at no more than three runs. Ink at (100,50) followed by the same text of the same
    // widget at (101,52) marks the first as a shadow, and Check then skips it.
    for (int i = index - 1; i >= 0 && i >= index - 3; --i) {
        TextRun& earlier = mTexts[size_t(i)];
        if (earlier.text == run.text && earlier.widget == run.widget &&
            std::abs(earlier.ink.mX - run.ink.mX) <= 3 && std::abs(earlier.ink.mY - run.ink.mY) <= 3)
            earlier.shadow = true;
    }

    DrawCall call;
    call.text = index;
    call.color = run.color;
    call.widget = run.widget;
    call.top = run.top;
    call.bounds = run.ink.Intersection(shown);
    // Taken before the push, so it is the index the call is about to get.
    run.draw = int(mCalls.size());
    mCalls.push_back(call);
    // The run is moved from here on and must not be read any more, which is why Before takes its
    // bounds from the stored call.
    mTexts.push_back(std::move(run));
    Before(mCalls.back().bounds);
}

void FrameAudit::TextEnds(Korvo::Graphics&)
{
    if (--mDepth > 0 || !mWatching)
        return;
    const int call = int(mCalls.size()) - 1;
    // Compare first, mark the letters second. In the other order this text's own number would
    // already stand in mLetter, and an earlier text it draws over would not be counted as covered.
    After(call);
    const int text = mCalls[size_t(call)].text;
    for (int at : mTexts[size_t(text)].core)
        mLetter[size_t(at)] = text;
}

std::string FrameAudit::NameOf(Korvo::Widget* widget) const
{
    if (widget == nullptr)
        return "the screen";
    // An empty answer from the caller's function means it has no name for this widget, and the
    // default below is used.
    if (mNameOf) {
        const std::string name = mNameOf(widget);
        if (!name.empty())
            return name;
    }
    int status = 0;
    // The demangled name is allocated with malloc and belongs to the caller, hence the free below,
    // which accepts null as well. If demangling fails, the raw type name is used.
    char* demangled = abi::__cxa_demangle(typeid(*widget).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(*widget).name();
    std::free(demangled);
    if (auto* button = dynamic_cast<Korvo::ButtonWidget*>(widget))
        name += " #" + std::to_string(button->mId);
    else if (auto* dialog = dynamic_cast<Korvo::Dialog*>(widget))
        name += " #" + std::to_string(dialog->mId);
    return name;
}

std::string FrameAudit::PictureName(Korvo::Image* image) const
{
    if (mPictureName) {
        const std::string name = mPictureName(image);
        if (!name.empty())
            return name;
    }
    // The image must not be null here; WhatDrew asks only for calls that have one.
    if (!image->mFileName.empty())
        return image->mFileName;
    return "a picture " + std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight());
}

std::string FrameAudit::WhatDrew(int index) const
{
    // The -1 that the maps hold for an untouched pixel ends up here, so callers can pass an owner
    // on without checking it.
    if (index < 0 || index >= int(mCalls.size()))
        return "nothing";
    const DrawCall& call = mCalls[size_t(index)];
    std::string what;
    // Asked before the image, because a text's call has no image either and would otherwise be
    // told as a fill.
    if (call.text >= 0) {
        what = "the text \"" + Utf8(mTexts[size_t(call.text)].text) + "\"";
    } else if (call.image != nullptr) {
        what = "the picture " + PictureName(call.image);
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "a fill of #%02X%02X%02X alpha %d", call.color.mRed, call.color.mGreen,
                      call.color.mBlue, call.color.mAlpha);
        what = buffer;
    }
    return what + " of " + NameOf(call.widget) + " " + RectText(call.bounds);
}

std::vector<Finding> FrameAudit::Check(Korvo::Widget* top) const
{
    std::vector<Finding> findings;
    for (const TextRun& run : mTexts) {
        if (top != nullptr && run.top != top)
            continue;
        // Not judged: shadows, blank texts, texts faded out, and texts without a core pixel either
        // shown or cut. With this the sum of core and cut pixels used as a divisor below is never
        // zero.
        if (run.shadow || Blank(run.text) || run.color.mAlpha < kFadedOut || (run.core.empty() && run.cut == 0))
            continue;
        const std::string text = Utf8(run.text);
        const std::string owner = NameOf(run.widget);
        // One fault or the other: a text that leaves its box is not also told as cut. The cut must
        // be more than 2% of the core pixels: 3 of 140 gives 150 > 140 and is reported, 2 of 140
        // gives 100 and is not.
        if (!Empty(run.ink) && !Inside(run.ink, run.box)) {
            findings.push_back({text, "outside its box",
                                "its letters " + RectText(run.ink) + " reach outside " + owner + " " +
                                    RectText(run.box)});
        } else if (run.cut * 50 > int(run.core.size()) + run.cut) {
            findings.push_back({text, "cut",
                                std::to_string(run.cut * 100 / (int(run.core.size()) + run.cut)) +
                                    "% of its letters lie outside the clip " + RectText(run.clip) + " of " + owner});
        }
        const int letters = int(run.core.size());
        for (const auto& [call, pixels] : run.coveredBy) {
            // Both limits must be met. For 100 letter pixels the share asks for 2, so the minimum
            // of 3 decides; for 400 the share decides and asks for 8.
            if (pixels < kCoveredPixels || pixels < kCoveredShare * letters)
                continue;
            findings.push_back({text, "covered",
                                WhatDrew(call) + " lies over " + std::to_string(pixels * 100 / std::max(1, letters)) +
                                    "% of its letters (" + owner + " " + RectText(run.ink) + ")"});
        }
        // A disabled widget's text need not stand out (as WCAG has it for an
        // inactive control): its look says it takes no clicks.
        if (run.widget != nullptr && run.widget->mDisabled)
            continue;
        // The halo's pixels are measured against the number of core pixels: with 1000 of those it
        // takes 20 crowding pixels, and with 400 or fewer the minimum of 8 decides.
        if (run.crowded >= kCrowdedPixels && run.crowded >= kCoveredShare * letters) {
            // Names the call behind most of the crowding pixels. On a tie the earliest call stays,
            // as the map runs in call order; -1 is told as "nothing".
            int most = -1, count = -1;
            for (const auto& [call, n] : run.crowdedBy)
                if (n > count) {
                    most = call;
                    count = n;
                }
            findings.push_back({text, "crowded",
                                std::to_string(run.crowded) + " pixels of nearly its own colour lie under or within " +
                                    std::to_string(kHalo) + " px of its letters: " + WhatDrew(most) + " (" + owner +
                                    " " + RectText(run.ink) + ")"});
        }
        // A text cut away completely gets this far with no core pixel, and there is no contrast to
        // take.
        if (letters == 0)
            continue;
        const Legibility read = Read(run);
        // Strictly over the size: a 24 px font must still reach 4.5, a 25 px one only 3.
        const double wanted = run.size > kLargeSize ? kLargeContrast : kContrast;
        // worstLetter stays -1 when no letter has enough pixels to be judged alone; then only the
        // median counts.
        const bool letterFades = read.worstLetter >= 0 && read.worst < kLetterContrast;
        if (read.median < wanted || letterFades) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "#%02X%02X%02X", run.color.mRed, run.color.mGreen, run.color.mBlue);
            const std::string letter = read.worstLetter >= 0 ? "\"" +
                                                                   Utf8(run.text.substr(size_t(read.worstLetter), 1)) +
                                                                   "\" " + Ratio(read.worst)
                                                             : "";
            // When both limits are missed, the text is told by its median, with the worst letter
            // added.
            const std::string figures =
                read.median < wanted ? Ratio(read.median) + " (wanted " + Ratio(wanted) + " at " +
                                           std::to_string(run.size) + " px; its worst letter " + letter + ")"
                                     : "its letter " + letter + " (wanted " + Ratio(kLetterContrast) +
                                           " for every letter; " + Ratio(read.median) + " over all)";
            findings.push_back({text, "contrast",
                                figures + " for " + colour + " over " + WhatDrew(read.behind) + " (" + owner + ")"});
        }
    }
    // Each fault of a text once: a text drawn in several runs (colour tags)
    // or twice in the frame is told by its first.
    std::vector<Finding> once;
    // Only text and reason are compared, not the detail, so the same words in two different
    // widgets also become one finding.
    for (const Finding& f : findings)
        if (std::none_of(once.begin(), once.end(),
                         [&](const Finding& o) { return o.text == f.text && o.reason == f.reason; }))
            once.push_back(f);
    return once;
}

FrameAudit::Legibility FrameAudit::Read(const TextRun& run) const
{
    Legibility read;
    const int letters = int(run.core.size());
    // Without pixels the defaults go back: a contrast of 21, no worst letter and nothing behind.
    if (letters == 0)
        return read;
    // Pixel by pixel: the text's colour over what lay behind.
    const double alpha = run.color.mAlpha / 255.0;
    std::vector<double> all;
    std::map<int, std::vector<double>> byLetter;
    std::map<int, std::map<int, int>> behindLetter;
    for (int i = 0; i < letters; ++i) {
        const uint32_t back = run.behind[size_t(i)];
        uint32_t ink = 0;
        for (int shift : {16, 8, 0}) {
            const int channel = shift == 16 ? run.color.mRed : shift == 8 ? run.color.mGreen : run.color.mBlue;
            // A translucent text is judged by the colour the player sees. White at alpha 128 over
            // black mixes to 128 in each channel, so the ink is #808080 and not #FFFFFF.
            const double mixed = channel * alpha + double((back >> shift) & 0xFF) * (1.0 - alpha);
            ink |= uint32_t(std::lround(mixed)) << shift;
        }
        const double ratio = Contrast(Luminance(ink), Luminance(back));
        all.push_back(ratio);
        byLetter[run.letterOf[size_t(i)]].push_back(ratio);
        ++behindLetter[run.letterOf[size_t(i)]][run.behindDraw[size_t(i)]];
    }
    // Only the middle element has to be in place, so no full sort is needed. For an even count
    // this takes the upper of the two middle values: index 2 of 4. The list is reordered, so it no
    // longer matches the run's pixel order.
    std::nth_element(all.begin(), all.begin() + std::ptrdiff_t(all.size() / 2), all.end());
    read.median = all[all.size() / 2];
    std::map<int, int> behind;
    for (auto& [letter, pixels] : byLetter) {
        // Added up before small letters are skipped, so that dots and commas still count toward
        // what lies behind the whole text.
        for (const auto& [call, n] : behindLetter[letter])
            behind[call] += n;
        if (int(pixels.size()) < kLetterPixels)
            continue;
        std::nth_element(pixels.begin(), pixels.begin() + std::ptrdiff_t(pixels.size() / 2), pixels.end());
        const double own = pixels[pixels.size() / 2];
        // The first letter judged is taken in any case; later ones must be strictly worse, so a
        // tie names the earlier letter.
        if (read.worstLetter < 0 || own < read.worst) {
            read.worstLetter = letter;
            read.worst = own;
        }
    }
    // What lies behind: under the letter that fades when one does, else
    // under the whole text.
    const std::map<int, int>& under = read.worstLetter >= 0 && read.worst < kLetterContrast
                                          ? behindLetter[read.worstLetter]
                                          : behind;
    // Picks the call with the most pixels behind the letters; starting at -1 lets the first entry
    // win. The result may itself be -1, where nothing had been drawn yet.
    int count = -1;
    for (const auto& [call, n] : under)
        if (n > count) {
            read.behind = call;
            count = n;
        }
    return read;
}

std::string FrameAudit::Runs(Korvo::Widget* top) const
{
    std::string out;
    // Skips nothing but other tops: shadows, blank and faded texts are listed too, and covering
    // calls appear without the limits that Check applies.
    for (const TextRun& run : mTexts) {
        if (top != nullptr && run.top != top)
            continue;
        std::string covers;
        for (const auto& [call, pixels] : run.coveredBy)
            covers += " [" + std::to_string(pixels) + " px under " + WhatDrew(call) + "]";
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", run.color.mRed, run.color.mGreen, run.color.mBlue);
        const Legibility read = Read(run);
        // worstLetter is an index into the UTF-16 text, so the character is cut out before it is
        // converted.
        const std::string letter =
            read.worstLetter >= 0 ? ", worst letter \"" + Utf8(run.text.substr(size_t(read.worstLetter), 1)) + "\" " +
                                        Ratio(read.worst)
                                  : "";
        out += "  \"" + Utf8(run.text) + "\" " + colour + " " + std::to_string(run.size) + " px" +
               ", contrast " + Ratio(read.median) + letter +
               (run.shadow ? " (shadow)" : "") + " of " + NameOf(run.widget) + ": ink " + RectText(run.ink) + " box " +
               RectText(run.box) + " clip " + RectText(run.clip) + ", " + std::to_string(run.core.size()) +
               " letter pixels, " + std::to_string(run.cut) + " cut, " + std::to_string(run.crowded) + " crowding" +
               covers + "\n";
    }
    return out;
}

std::string Describe(const std::vector<Finding>& findings)
{
    // No findings give an empty string, so a caller can test the result directly.
    std::string out;
    for (const Finding& f : findings)
        out += "  \"" + f.text + "\": " + f.reason + ": " + f.detail + "\n";
    return out;
}

} // namespace frameaudit
