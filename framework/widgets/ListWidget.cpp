#include "framework/widgets/ListWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace Korvo {

namespace {

// Lines inside the frame start this far from each edge.
constexpr int kMargin = 4;
// Mouse-wheel steps move the scroll bar by this many lines, whatever the
// size of the turn.
constexpr double kWheelLines = 5.0;
// The text the other columns of a chain get for a line added to one column.
const std::u16string kPlaceholder = u"-";

// Far beyond any line count or screen, yet small enough that a sum of two
// stays an int.
constexpr int kIndexLimit = 1 << 28;

// Truncates toward zero, held to +-kIndexLimit (NaN gives 0): the position
// and the page size come from the scroll bar and the owner, and a wild one
// must become neither an undefined conversion nor an int overflow.
int Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kIndexLimit)
        return kIndexLimit;
    if (value <= -kIndexLimit)
        return -kIndexLimit;
    return static_cast<int>(value);
}

// Code units compared as unsigned 16-bit numbers (char16_t is unsigned), so
// upper case comes before lower case and a text sorts before any longer
// text it starts.
bool Lower(const std::u16string& a, const std::u16string& b)
{
    return a.compare(b) < 0;
}

bool InRange(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListener(listener), mItemHeight(font != nullptr ? font->GetHeight() : -1)
{
    static const int kColors[NUM_COLORS][3] = {
        {255, 255, 255}, // background
        {255, 255, 255}, // frame
        {0, 0, 0},       // new lines
        {0, 192, 0},     // hilited text
        {0, 0, 128},     // selection bar
        {255, 255, 255}, // selected text
    };
    SetColors(kColors, NUM_COLORS);
}

ListWidget::~ListWidget() = default;

int ListWidget::GetLineHeight()
{
    if (mItemHeight != -1)
        return mItemHeight;
    return mFont != nullptr ? mFont->GetHeight() : 0;
}

std::vector<ListWidget*> ListWidget::GetChain()
{
    // The owner sets the links; a loop among them must not hang the list.
    std::vector<ListWidget*> seen{this};
    ListWidget* root = this;
    while (root->mParentList != nullptr &&
           std::find(seen.begin(), seen.end(), root->mParentList) == seen.end()) {
        root = root->mParentList;
        seen.push_back(root);
    }
    std::vector<ListWidget*> chain;
    for (ListWidget* list = root; list != nullptr && std::find(chain.begin(), chain.end(), list) == chain.end();
         list = list->mChildList)
        chain.push_back(list);
    // Links that do not point back (a parent whose child is another list)
    // leave this list out of the walk; it still takes part in its own
    // operations so its lines stay in step with what it reports.
    if (std::find(chain.begin(), chain.end(), this) == chain.end())
        chain.push_back(this);
    return chain;
}

std::u16string ListWidget::GetStringAt(int line)
{
    if (!InRange(line, mLines.size()))
        return std::u16string();
    return mLines[static_cast<size_t>(line)];
}

void ListWidget::SetLine(int line, const std::u16string& text)
{
    if (!InRange(line, mLines.size()))
        return;
    mLines[static_cast<size_t>(line)] = text;
    MarkDirty();
}

int ListWidget::GetLineCount()
{
    return static_cast<int>(mLines.size());
}

int ListWidget::GetLineIdx(const std::u16string& text)
{
    for (size_t i = 0; i < mLines.size(); ++i)
        if (mLines[i] == text)
            return static_cast<int>(i);
    return -1;
}

void ListWidget::InsertInChain(size_t index, const std::u16string& text)
{
    const Color color = GetColor(COLOR_TEXT);
    for (ListWidget* list : GetChain()) {
        // A column the owner let fall short takes the line at its end.
        const size_t at = std::min(index, list->mLines.size());
        list->mLines.insert(list->mLines.begin() + static_cast<std::ptrdiff_t>(at),
                            list == this ? text : kPlaceholder);
        const size_t colorAt = std::min(index, list->mLineColors.size());
        list->mLineColors.insert(list->mLineColors.begin() + static_cast<std::ptrdiff_t>(colorAt), color);
        list->MarkDirty();
    }
}

void ListWidget::TellScrollbarCount()
{
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
}

int ListWidget::AddLine(const std::u16string& text, bool sorted)
{
    size_t index = mLines.size();
    if (sorted) {
        // Before the first greater line, so equal texts go after the lines
        // already equal to them.
        for (size_t i = 0; i < mLines.size(); ++i) {
            if (Lower(text, mLines[i])) {
                index = i;
                break;
            }
        }
    }
    InsertInChain(index, text);
    TellScrollbarCount();
    return static_cast<int>(index);
}

void ListWidget::SetLineColor(int line, const Color& color)
{
    if (!InRange(line, mLines.size()))
        return;
    for (ListWidget* list : GetChain()) {
        if (InRange(line, list->mLineColors.size()))
            list->mLineColors[static_cast<size_t>(line)] = color;
        list->MarkDirty();
    }
}

void ListWidget::SetColorByText(const std::u16string& text, const Color& color)
{
    SetLineColor(GetLineIdx(text), color);
}

void ListWidget::RemoveLine(int line)
{
    if (InRange(line, mLines.size())) {
        for (ListWidget* list : GetChain()) {
            const auto at = static_cast<std::ptrdiff_t>(line);
            if (InRange(line, list->mLines.size()))
                list->mLines.erase(list->mLines.begin() + at);
            if (InRange(line, list->mLineColors.size()))
                list->mLineColors.erase(list->mLineColors.begin() + at);
            // The hilite and the selection keep their numbers, so they now
            // name the line that moved up into their place; but a number
            // left past the end would reach the listener (a click on the
            // hilite) as a line that is not there.
            const int count = list->GetLineCount();
            if (list->mHiliteIdx >= count)
                list->mHiliteIdx = -1;
            if (list->mSelectIdx >= count)
                list->mSelectIdx = count - 1;
            list->MarkDirty();
        }
    }
    TellScrollbarCount();
}

void ListWidget::RemoveAll()
{
    for (ListWidget* list : GetChain()) {
        list->mLines.clear();
        list->mLineColors.clear();
        list->mHiliteIdx = -1;
        list->mSelectIdx = -1;
        list->MarkDirty();
    }
    // The position stays; a scroll bar that was away from the top clamps to
    // 0 and reports it, which brings the position back.
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(0.0);
}

int ListWidget::GetOptimalWidth()
{
    int widest = 0;
    if (mFont != nullptr)
        for (const std::u16string& line : mLines)
            widest = std::max(widest, mFont->StringWidth(line));
    return widest + 16;
}

int ListWidget::GetOptimalHeight()
{
    return GetLineHeight() * GetLineCount() + 2 * kMargin;
}

void ListWidget::SetSelect(int line)
{
    for (ListWidget* list : GetChain()) {
        list->mSelectIdx = line;
        list->MarkDirty();
    }
}

std::u16string ListWidget::GetSortKey(int line)
{
    std::u16string key = GetStringAt(line);
    if (mSortKeyWidth > 0 && key.size() < static_cast<size_t>(mSortKeyWidth))
        key.insert(size_t(0), static_cast<size_t>(mSortKeyWidth) - key.size(), u'0');
    if (mChildList != nullptr && !mInSortKey) {
        mInSortKey = true;
        std::u16string childKey = mChildList->GetSortKey(line);
        mInSortKey = false;
        if (mChildFirst)
            key.insert(0, childKey);
        else
            key.append(childKey);
    }
    return key;
}

void ListWidget::Sort(bool ascending)
{
    const size_t count = mLines.size();
    std::vector<std::u16string> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i)
        keys.push_back(GetSortKey(static_cast<int>(i)));
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable: lines with equal keys keep their order, in both directions.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return ascending ? Lower(keys[a], keys[b]) : Lower(keys[b], keys[a]);
    });

    for (ListWidget* list : GetChain()) {
        // A column not in step with this one cannot take its order.
        if (list->mLines.size() != count || list->mLineColors.size() != count)
            continue;
        std::vector<std::u16string> lines;
        std::vector<Color> colors;
        lines.reserve(count);
        colors.reserve(count);
        for (size_t from : order) {
            lines.push_back(std::move(list->mLines[from]));
            colors.push_back(list->mLineColors[from]);
        }
        list->mLines = std::move(lines);
        list->mLineColors = std::move(colors);
        list->MarkDirty();
    }
}

void ListWidget::ScrollPosition(int id, double position)
{
    // The child first, so every list below in the chain scrolls too.
    if (mChildList != nullptr && !mInScroll) {
        mInScroll = true;
        mChildList->ScrollPosition(id, position);
        mInScroll = false;
    }
    mPosition = position;
    MarkDirty();
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const int lineHeight = GetLineHeight();
    if (lineHeight > 0 && static_cast<int64_t>(height) > static_cast<int64_t>(lineHeight) + 2 * kMargin)
        mPageSize = static_cast<double>(height - 2 * kMargin) / lineHeight;
    else
        mPageSize = 1.0;
    if (mScrollbar != nullptr)
        mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::OrderInManagerChanged()
{
    if (mWidgetManager == nullptr || mInReorder)
        return;
    // Keeps the order: this list, its scroll bar, then the next column.
    mInReorder = true;
    if (mChildList != nullptr)
        mWidgetManager->PutInFront(mChildList, this);
    if (mScrollbar != nullptr)
        mWidgetManager->PutInFront(mScrollbar, this);
    mInReorder = false;
}

void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mListener != nullptr)
        mListener->ListClosed(mId);
}

void ListWidget::MouseMove(int, int y)
{
    if (mFont == nullptr)
        return;
    const int lineHeight = GetLineHeight();
    int line = -1;
    if (lineHeight > 0) {
        // A pointer in the top margin still truncates to the first line.
        line = Trunc(static_cast<double>(y - kMargin) / lineHeight + mPosition);
        if (line < 0 || line >= GetLineCount())
            line = -1;
    }
    if (line == mHiliteIdx)
        return;

    for (ListWidget* list : GetChain()) {
        const int old = list->mHiliteIdx;
        list->mHiliteIdx = line;
        if (old != line && list->mListener != nullptr)
            list->mListener->ListHiliteChanged(list->mId, old, line);
        list->MarkDirty();
    }
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(mHiliteIdx != -1 && mHandCursor ? CURSOR_HAND : CURSOR_POINTER);
}

void ListWidget::MouseLeave()
{
    for (ListWidget* list : GetChain()) {
        const int old = list->mHiliteIdx;
        list->mHiliteIdx = -1;
        if (old != -1 && list->mListener != nullptr)
            list->mListener->ListHiliteChanged(list->mId, old, -1);
        list->MarkDirty();
    }
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(CURSOR_POINTER);
}

void ListWidget::MouseDown(int, int, int, int clickCount)
{
    // The listener decides what a click selects; the list keeps no click
    // point of its own.
    if (mHiliteIdx != -1 && mListener != nullptr)
        mListener->ListClicked(mId, mHiliteIdx, clickCount);
}

void ListWidget::MouseWheel(int delta)
{
    if (mScrollbar == nullptr)
        return;
    if (delta > 0)
        mScrollbar->SetValue(mScrollbar->mValue - kWheelLines);
    else if (delta < 0)
        mScrollbar->SetValue(mScrollbar->mValue + kWheelLines);
}

void ListWidget::Draw(Graphics* g)
{
    const int width = mWidth;
    const int height = mHeight;
    g->SetColor(GetColor(COLOR_BKG));
    g->FillRect(0, 0, width, height);

    if (mFont != nullptr) {
        Graphics textG(*g);
        textG.ClipRect(kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin);
        textG.SetFont(mFont);
        Graphics barG(*g);
        barG.ClipRect(0, kMargin, width, height - 2 * kMargin);

        const int fontHeight = mFont->GetHeight();
        const int lineHeight = mItemHeight != -1 ? mItemHeight : fontHeight;
        // A taller item centres its text.
        const int textMove = mItemHeight != -1 ? (mItemHeight - fontHeight) / 2 : 0;
        const int ascent = mFont->GetAscent();

        const int first = Trunc(mPosition);
        const int last = std::min(first + Trunc(mPageSize) + 1, GetLineCount() - 1);
        for (int i = std::max(first, 0); i <= last; ++i) {
            const auto at = static_cast<size_t>(i);
            const int y = Trunc((i - mPosition) * lineHeight) + kMargin;
            const bool hilited = i == mHiliteIdx;
            const bool selected = i == mSelectIdx;
            if (selected || (hilited && mHiliteBar)) {
                barG.SetColor(GetColor(COLOR_SELECT));
                barG.FillRect(0, y, width, lineHeight);
            }

            const Color lineColor = at < mLineColors.size() ? mLineColors[at] : GetColor(COLOR_TEXT);
            if (hilited)
                textG.SetColor(GetColor(COLOR_HILITE));
            else if (selected && mColors.size() >= NUM_COLORS)
                textG.SetColor(GetColor(COLOR_SELECT_TEXT));
            else
                textG.SetColor(lineColor);

            const std::u16string& text = mLines[at];
            int x = kMargin;
            if (mJustify == JUSTIFY_CENTER)
                x = (width - mFont->StringWidth(text)) / 2;
            else if (mJustify == JUSTIFY_RIGHT)
                x = width - mFont->StringWidth(text) - kMargin;
            textG.DrawString(text, x, y + textMove + ascent);
        }
    }

    if (mDrawOutline) {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, width - 1, height - 1);
    }
}

} // namespace Korvo
