// Base of every visible element: visibility, input states, colours, tab
// chain, the input entry points the manager calls and text helpers.
#pragma once

#include "framework/widgets/WidgetContainer.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <string>
#include <vector>

namespace Korvo {

class Image;

// Distances inwards from the four edges; GetInsetRect shrinks a widget's rectangle by them.
class Insets {
public:
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

// WidgetContainer casts a node that has a parent to this type, so whatever is put into a container
// as a child must be a Widget.
class Widget : public WidgetContainer {
public:
    Widget();
    ~Widget() override;

    // Called after a container has taken the widget out of its list and inserted it again, even if
    // it landed in the same place.
    virtual void OrderInManagerChanged();
    virtual void SetVisible(bool visible);
    virtual void SetColorsRGBA(const int (*rows)[4], int count);
    virtual void SetColors(const int (*rows)[3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& defaultColor);
    // The reference points into mColors or at a shared black. Calls that grow or replace the table
    // can leave it dangling, so copy the colour to keep it.
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool on);
    virtual void ResizeToRect(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    // The default ignores the priority and calls DrawOverlayPriority; override this one if the
    // widget queues overlays at several priorities.
    virtual void DrawOverlay(Graphics* g, int priority);
    virtual void DrawOverlayPriority(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char16_t c);
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y, int button, int clickCount);
    // Takes the signed count described at DecodeClickCount; the default decodes it and calls
    // MouseDown.
    virtual void MouseDownCount(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    // The default calls MouseUpAt and then MouseUp with the decoded button and count.
    virtual void MouseUpCount(int x, int y, int clickCount);
    virtual void MouseUpAt(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);
    virtual bool IsPointVisible(int x, int y);
    virtual Rect WriteCenteredLineShadow(Graphics* g, int y, const std::u16string& text, const Color& color,
                                         const Color& shadowColor, const Point& shadowOffset);
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::u16string& text);
    // The -1 defaults are handed to the graphics unchanged.
    virtual int WriteString(Graphics* g, const std::u16string& text, int x, int y, int width = -1,
                            int justification = -1, bool draw = true, int offset = 0, int length = -1);
    virtual int WriteWordWrapped(Graphics* g, const Rect& rect, const std::u16string& text, int lineSpacing = -1,
                                 int justification = -1);
    virtual int GetWordWrappedHeight(Graphics* g, int width, const std::u16string& text, int lineSpacing = -1);
    virtual int GetNumDigits(int number);
    virtual void WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing);
    // Takes a point in the coordinates of mX and mY, those of the parent, not relative to the
    // widget's own corner.
    virtual bool Contains(int x, int y);
    virtual Rect GetInsetRect();

    // Queues this widget's overlay on its manager; called from Draw.
    void DeferOverlay(int priority = 0);
    // The part of the widget (own coordinates) that its last draw covered
    // with opaque pixels, whatever lay under it: while the widget is not
    // drawn again, nothing beneath shows there. Empty unless a widget knows
    // it (see Dialog).
    virtual Rect CoveredArea() const { return Rect(); }

    // Colour tags in WriteString and WriteWordWrapped, for every widget.
    static bool sWriteColoredString;

    // A hidden widget is skipped by DrawAll together with its subtree, but the update walks still
    // reach it.
    bool mVisible = true;
    bool mMouseVisible = true;
    // Change it through SetDisabled, which also tells the manager and marks the widget for
    // redrawing.
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    // Read when a full mark looks for a widget that hides everything beneath it. If true, the
    // widget does not end that search and lower ones are marked too.
    bool mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets mMouseInsets;
    bool mDoFinger = false;
    bool mWantsFocus = false;
    // Neighbours for the Tab key, not owned. Either may be null, and Tab then does nothing in that
    // direction.
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
    // Where the latest press with a click count of 1 fell, whichever button it was.
    int mLastClickX = 0;
    int mLastClickY = 0;
};

// Decodes the toolkit's signed click count into a button (0 left, 1 right,
// 2 middle) and a positive count.
void DecodeClickCount(int signedCount, int* button, int* clickCount);

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // The default forwards to ButtonPress without the count; an override that still wants
    // ButtonPress must call it itself.
    virtual void ButtonPressClicks(int id, int clickCount);
    virtual void ButtonPress(int id);
    virtual void ButtonDepress(int id);
    virtual void ButtonDownTick(int id);
    virtual void ButtonMouseEnter(int id);
    virtual void ButtonMouseLeave(int id);
    virtual void ButtonMouseMove(int id, int x, int y);
    virtual void ButtonHoverTimeout(int id);
};

class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void DialogButtonPress(int dialogId, int buttonId);
    virtual void DialogButtonDepress(int dialogId, int buttonId);
};

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChecked(int id, bool checked);
};

class SliderListener {
public:
    virtual ~SliderListener() = default;
    // Slider calls this with its own id and a value within 0 to 1, during a drag only when the
    // value has changed.
    virtual void SliderVal(int id, double value);
};

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPosition(int id, double position);
};

class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void ListClicked(int id, int lineIndex, int clickCount);
    virtual void ListClosed(int id);
    virtual void ListHiliteChanged(int id, int oldIndex, int newIndex);
};

class EditListener {
public:
    virtual ~EditListener() = default;
    virtual void EditWidgetText(int id, const std::u16string& text);
    // This and the next two return true unless overridden, which lets the input through.
    virtual bool AllowKey(int id, int key);
    virtual bool AllowChar(int id, char16_t c);
    virtual bool AllowText(int id, const std::u16string& text);
};

} // namespace Korvo
