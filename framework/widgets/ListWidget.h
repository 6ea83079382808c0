// A vertical list of single-line texts in one font, each line with its own
// colour. The line under the pointer is hilited, one line may be selected,
// and a scroll bar moves a fractional first visible line.
//
// Several lists can be chained (parent/child) as the columns of one table:
// line operations, the hilite, the selection and the scroll position then act
// on every list of the chain, and sorting orders every column alike.
#pragma once

#include "framework/widgets/Widget.h"
#include "graphics/Color.h"

#include <string>
#include <vector>

namespace Korvo {

class Font;
class Graphics;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener {
public:
    enum ColorIndex {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
        NUM_COLORS = 6,
    };
    enum Justification { JUSTIFY_LEFT = 0, JUSTIFY_CENTER = 1, JUSTIFY_RIGHT = 2 };

    // The font and the listener are not owned; either may be null.
    ListWidget(int id, Font* font, ListListener* listener);
    // Neither the scroll bar nor the chained lists are deleted here.
    ~ListWidget() override;

    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseWheel(int delta) override;

    // The line padded with "0" to the sort key width, combined with the
    // child list's key (after it, or before it when mChildFirst is set).
    virtual std::u16string GetSortKey(int line);
    // Orders every list of the chain by this list's keys; equal keys keep
    // their order.
    virtual void Sort(bool ascending);
    // A copy of the line; the empty text for an index outside the list.
    virtual std::u16string GetStringAt(int line);
    // Adds the text to this list and "-" to the other lists of the chain, at
    // the end or, when sorted, before the first greater line. Returns the
    // index it went to.
    virtual int AddLine(const std::u16string& text, bool sorted);
    // Changes one line of this list only; an index outside it changes
    // nothing.
    virtual void SetLine(int line, const std::u16string& text);
    virtual int GetLineCount();
    // The first line equal to the text, or -1.
    virtual int GetLineIdx(const std::u16string& text);
    virtual void SetColorByText(const std::u16string& text, const Color& color);
    virtual void SetLineColor(int line, const Color& color);
    virtual void RemoveLine(int line);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    // Sets the selection of every list of the chain; -1 clears it.
    virtual void SetSelect(int line);

    // The scroll bar reports the first visible line here.
    void ScrollPosition(int id, double position) override;

    // The item height, or the font's height when the item height is -1.
    int GetLineHeight();
    // Every list of the chain, from the root down.
    std::vector<ListWidget*> GetChain();

    int mId = 0;
    Font* mFont = nullptr;                 // not owned
    ScrollbarWidget* mScrollbar = nullptr; // not owned
    int mJustify = JUSTIFY_LEFT;
    std::vector<std::u16string> mLines;
    std::vector<Color> mLineColors;
    double mPosition = 0.0;
    double mPageSize = 0.0;
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListener = nullptr; // not owned
    ListWidget* mParentList = nullptr; // not owned
    ListWidget* mChildList = nullptr;  // not owned
    bool mChildFirst = false;
    bool mDrawOutline = true;
    int mSortKeyWidth = 0;
    int mItemHeight = -1;
    // Also draw the selection bar behind the hilited line.
    bool mHiliteBar = false;
    // Show the hand cursor while a line is hilited.
    bool mHandCursor = true;

private:
    // Inserts at index in every list of the chain: the text here, "-" in
    // the others, all in this list's text colour.
    void InsertInChain(size_t index, const std::u16string& text);
    void TellScrollbarCount();

    // Stops a chain that loops back on itself from recursing forever.
    bool mInSortKey = false;
    bool mInScroll = false;
    bool mInReorder = false;
};

} // namespace Korvo
