// Helpers of the button and dialog tests: a font that draws each character as
// a solid cell and logs where text went, a listener that logs its calls, and
// a memory image to draw into and read back.
#pragma once

#include "tests/framework/widgets/WidgetTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KorvoTest {

// Every character is a cell 6 wide from the top of the ascent to the bottom of
// the descent, filled in the text colour (alpha 255 where the colour is
// opaque). Ascent 12, height 16, line spacing 16.
class BlockFont : public Font {
public:
    // Where text went, in the context's untranslated coordinates.
    struct Drawn {
        std::u16string text;
        int x;
        int y;
        Color color;
    };

    explicit BlockFont(std::vector<Drawn>* log = nullptr) : mLog(log)
    {
        mAscent = 12;
        mHeight = 16;
    }
    int StringWidth(const std::u16string& text) override { return 6 * int(text.size()); }
    int CharWidth(char16_t) override { return 6; }
    int CharWidthKern(char16_t, char16_t) override { return 6; }
    void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                    const Rect& clip) override
    {
        // Measuring passes draw into no image: they are not logged.
        if (mLog != nullptr && clip.mWidth > 0 && clip.mHeight > 0)
            mLog->push_back(Drawn{text, x + int(g->mTranslateX), y + int(g->mTranslateY), color});
        Color old = g->mColor;
        g->SetColor(color);
        g->FillRect(x, y - mAscent, StringWidth(text), mHeight);
        g->SetColor(old);
    }
    void DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                     const Rect& clip) override
    {
        DrawString(g, x, y, text, color, clip);
    }
    Font* Duplicate() override { return new BlockFont(*this); }

    std::vector<Drawn>* mLog;
};

// Logs each listener call as "name id[ args]".
class LogListener : public ButtonListener, public DialogListener {
public:
    void ButtonPressClicks(int id, int clickCount) override
    {
        Add("pressclicks " + std::to_string(id) + " " + std::to_string(clickCount));
        ButtonListener::ButtonPressClicks(id, clickCount);
    }
    void ButtonPress(int id) override { Add("press " + std::to_string(id)); }
    void ButtonDepress(int id) override { Add("depress " + std::to_string(id)); }
    void ButtonDownTick(int id) override { Add("tick " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { Add("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { Add("leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override
    {
        Add("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void DialogButtonPress(int dialogId, int buttonId) override
    {
        Add("dialogpress " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        Add("dialogdepress " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void Add(const std::string& entry) { mCalls.push_back(entry); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(mCalls);
        return out;
    }
    std::vector<std::string> mCalls;
};

// A memory image of one colour, with pixel access.
class Canvas : public MemoryImage {
public:
    Canvas(int width, int height, uint32_t fill = 0xFF000000)
    {
        Create(width, height);
        uint32_t* bits = GetBits();
        for (int i = 0; i < width * height; ++i)
            bits[i] = fill;
        BitsChanged();
    }
    uint32_t At(int x, int y) { return GetBits()[y * mWidth + x]; }
    // RGB of a pixel, alpha dropped.
    uint32_t Rgb(int x, int y) { return At(x, y) & 0xFFFFFF; }
};

// Channels within 3 of 0 or 255 snapped to them: blits of opaque images may
// come out a step darker than their source.
inline uint32_t Snap(uint32_t pixel)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = (pixel >> shift) & 0xFF;
        if (c <= 3)
            c = 0;
        else if (c >= 252)
            c = 255;
        out |= c << shift;
    }
    return out;
}

// An image of solid colour, to draw buttons and dialogs from.
inline MemoryImage* SolidImage(int width, int height, uint32_t argb)
{
    auto* image = new MemoryImage();
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = argb;
    image->BitsChanged();
    image->CommitBits();
    return image;
}

} // namespace KorvoTest
