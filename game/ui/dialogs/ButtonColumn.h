// A column of widgets placed in one rectangle: spread evenly from top to
// bottom, and each centred across the rectangle's width. The menus and the
// pop-ups with a row of buttons or labels lay them out with it after their
// UI file has made them; the widgets stay their owners'.
#pragma once

#include <vector>

namespace Korvo {
class Widget;
}

class ButtonColumn {
public:
    ButtonColumn() = default;
    ButtonColumn(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // A null widget (an element the file lacks) is left out.
    void Add(Korvo::Widget* widget);

    // vertical: the widgets go down the column with equal gaps between them,
    // and also before the first unless noLeadingGap. horizontal: each one is
    // centred in the column's width (with centreEach false the centring is
    // reckoned from a start shifted by an equal share of the free width, as
    // the older menus did).
    void Arrange(bool vertical, bool horizontal, bool noLeadingGap, bool centreEach);

    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<Korvo::Widget*> mWidgets; // not owned
};
