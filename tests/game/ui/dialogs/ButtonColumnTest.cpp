// The column that menus lay their buttons out with: equal gaps down the
// rectangle (with or without one before the first), each widget centred
// across it, and elements a file lacks left out.
#include "game/ui/dialogs/ButtonColumn.h"

#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Places = std::vector<std::pair<int, int>>;

Places Arranged(bool noLeadingGap, bool centreEach, const std::vector<std::pair<int, int>>& sizes)
{
    std::vector<std::unique_ptr<Korvo::Widget>> widgets;
    ButtonColumn column(100, 50, 200, 300);
    for (auto [width, height] : sizes) {
        widgets.push_back(std::make_unique<Korvo::Widget>());
        widgets.back()->Resize(7, 9, width, height);
        column.Add(widgets.back().get());
    }
    column.Add(nullptr);
    column.Arrange(true, true, noLeadingGap, centreEach);
    Places places;
    for (const auto& widget : widgets)
        places.emplace_back(widget->mX, widget->mY);
    return places;
}

TEST(ButtonColumn, SpreadsDownTheRectangleAndCentresEach)
{
    struct Case {
        bool noLeadingGap;
        bool centreEach;
        Places expected;
    };
    // Heights 40 + 60 + 50 = 150 of 300: a leading gap makes four gaps of
    // 37, none makes three of 50. Widths 100, 60, 200 in 200.
    const Case cases[] = {
        {false, true, {{150, 87}, {170, 164}, {100, 261}}},
        {true, true, {{150, 50}, {170, 140}, {100, 250}}},
        // Not centring each: reckoned from a start shifted by
        // (200 - 360) / 4 = -40.
        {false, false, {{110, 87}, {130, 164}, {60, 261}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Arranged(c.noLeadingGap, c.centreEach, {{100, 40}, {60, 60}, {200, 50}}), c.expected)
            << c.noLeadingGap << c.centreEach;
}

TEST(ButtonColumn, AnEmptyColumnArrangesNothing)
{
    ButtonColumn column(0, 0, 100, 100);
    column.Add(nullptr);
    EXPECT_TRUE(column.mWidgets.empty());
    column.Arrange(true, true, false, true); // no division by a count of 0
}

} // namespace
