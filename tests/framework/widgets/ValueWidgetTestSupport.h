// Pixels and a manager for the tests of the value widgets (checkbox, slider,
// scrollbar): solid memory images, pixel reads, and a manager on a headless
// application whose cursor changes only set its cursor kind.
#pragma once

#include "tests/framework/widgets/WidgetTestSupport.h"

#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Apart from the other toolkit tests' helpers, which share the test program.
namespace KorvoTest::valuetest {

// An image of one colour, not registered with any application.
inline std::unique_ptr<MemoryImage> OwnedSolidImage(int width, int height, uint32_t argb)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> bits(size_t(width) * size_t(height), argb);
    image->SetBits(bits.data(), width, height);
    return image;
}

inline uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetBits()[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

inline constexpr uint32_t Grey(int level)
{
    return 0xFF000000u | (uint32_t(level) << 16) | (uint32_t(level) << 8) | uint32_t(level);
}

// A manager 200 x 200 on the test application, drawing into a memory image.
class ManagerFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kScreen = 0xFF102030u;

    ManagerFixture()
    {
        manager.Resize(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        manager.mImage = screen.get();
    }
    ~ManagerFixture() override { manager.RemoveAllWidgets(); }

    // Pixels of the screen after a full redraw on a cleared screen.
    MemoryImage& Redraw()
    {
        std::vector<uint32_t> bits(size_t(200) * 200, kScreen);
        screen->SetBits(bits.data(), 200, 200);
        manager.MarkAllDirty();
        for (Widget* child : manager.mWidgets)
            child->mDirty = true;
        manager.DrawScreen();
        return *screen;
    }
    uint32_t At(int x, int y) { return PixelAt(*screen, x, y); }

    // Made here, placed at (x, y, width, height) and added to the manager;
    // removed again before the fixture goes.
    template <class W, class... Args>
    W* Add(int x, int y, int width, int height, Args&&... args)
    {
        auto widget = std::make_unique<W>(std::forward<Args>(args)...);
        W* raw = widget.get();
        owned.push_back(std::move(widget));
        raw->Resize(x, y, width, height);
        manager.AddWidget(raw);
        return raw;
    }

    // A press and release at one point.
    void Click(int x, int y, int count = 1)
    {
        manager.MouseDown(x, y, count);
        manager.MouseUp(x, y, count);
    }

    TestApp app;
    WidgetManager manager{&app};
    std::unique_ptr<MemoryImage> screen = OwnedSolidImage(200, 200, kScreen);
    std::vector<std::unique_ptr<Widget>> owned;
};

} // namespace KorvoTest::valuetest
