// Headless widgets and a recording drawing target for the toolkit tests.
#pragma once

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <functional>
#include <string>
#include <vector>

namespace KorvoTest {

using namespace Korvo;

// Records the rectangles filled and blitted into it, in screen pixels.
class RecordingImage : public Image {
public:
    // Only the size is set, because the overrides below note rectangles and never touch pixels.
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    // The colour is dropped, and fills and blits go to separate lists, so the order of a fill
    // relative to a blit is not kept.
    void FillRect(const Rect& rect, const Color&, int) override { mFills.push_back(rect); }
    void Blit(Image*, int x, int y, const Rect& srcRect, const Color&, int) override
    {
        // The source supplies the size: a blit to 5,6 from a 10 by 20 source at 3,4 records
        // 5,6,10,20 here and 3,4,10,20 in mBlitSources, at the same index.
        mBlits.push_back(Rect(x, y, srcRect.mWidth, srcRect.mHeight));
        mBlitSources.push_back(srcRect);
    }
    std::vector<Rect> mFills;
    std::vector<Rect> mBlits;
    std::vector<Rect> mBlitSources;
};

// The application the managers under test belong to: never initialised, so
// it has no window or display and cursor changes only set its cursor kind.
class TestApp : public KorvoAppBase {};

// A widget that logs what happens to it and fills its whole rectangle.
class LogWidget : public Widget {
public:
    // The log is borrowed and must outlive the widget. Widgets given the same log share one
    // sequence, told apart by the name prefix, as in "a:update".
    LogWidget(std::vector<std::string>* log, std::string name, int x = 0, int y = 0, int w = 0, int h = 0)
        : mLog(log), mName(std::move(name))
    {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }
    void Add(const std::string& event) { mLog->push_back(mName + ":" + event); }
    void Update() override
    {
        Widget::Update();
        Add("update");
        // Runs after the entry is added, so whatever the callback logs follows "update". Calling
        // an empty std::function would throw, hence the test.
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw(Graphics* g) override
    {
        Add("draw");
        // Starts at 0,0 rather than mX,mY, so the recorded position shows the offset that g
        // carries.
        g->FillRect(0, 0, mWidth, mHeight);
        // Zero is a valid priority; only negative values, such as the default, request no overlay.
        if (mOverlayPriority >= 0)
            DeferOverlay(mOverlayPriority);
    }
    void DrawOverlay(Graphics*, int priority) override { Add("overlay" + std::to_string(priority)); }
    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    void MouseMove(int x, int y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int x, int y, int button, int count) override
    {
        // The base handler runs first, so entries it causes come before "down"; KeyDown uses the
        // opposite order.
        Widget::MouseDown(x, y, button, count);
        Add("down " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button) + " c" +
            std::to_string(count));
    }
    void MouseUp(int x, int y, int button, int count) override
    {
        Add("up " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button) + " c" +
            std::to_string(count));
    }
    void MouseDrag(int x, int y) override { Add("drag " + std::to_string(x) + "," + std::to_string(y)); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Add("gotfocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Add("lostfocus");
    }
    // Logs the character's numeric code, so 'A' gives "char 65".
    void KeyChar(char16_t c) override { Add("char " + std::to_string(int(c))); }
    void KeyDown(int key) override
    {
        // Logged before the base handler, so entries that handler causes follow "keydown".
        Add("keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Add("keyup " + std::to_string(key)); }
    void MouseWheel(int delta) override { Add("wheel " + std::to_string(delta)); }

    std::vector<std::string>* mLog;
    std::string mName;
    std::function<void()> mOnUpdate;
    int mOverlayPriority = -1;
};

} // namespace KorvoTest
