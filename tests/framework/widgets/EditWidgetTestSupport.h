// A text field on a headless application for the edit-field tests: a font of
// fixed cells, a listener with vetoes, an application whose clipboard copies
// are recorded, the headless host's clipboard to paste from, and key
// sequences written as text.
#pragma once

#include "tests/framework/widgets/WidgetTestSupport.h"
#include "tests/framework/widgets/CellFont.h"

#include "framework/widgets/EditWidget.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace KorvoTest::edittest {

// Records the clipboard copies instead of placing them.
class ClipApp : public KorvoAppBase {
public:
    void CopyToClipboard(const std::string& text) override { mCopies.push_back(text); }
    std::vector<std::string> mCopies;
};

class EditLog : public EditListener {
public:
    void EditWidgetText(int id, const std::u16string& text) override { mEntered.emplace_back(id, text); }
    bool AllowKey(int, int key) override
    {
        mKeysAsked.push_back(key);
        return key != mRefusedKey;
    }
    bool AllowChar(int, char16_t c) override { return !(mRefuseDigits && c >= u'0' && c <= u'9'); }
    bool AllowText(int, const std::u16string& text) override
    {
        return mMaxTextLength < 0 || int(text.size()) <= mMaxTextLength;
    }

    std::vector<std::pair<int, std::u16string>> mEntered;
    std::vector<int> mKeysAsked;
    int mRefusedKey = -1;
    bool mRefuseDigits = false;
    int mMaxTextLength = -1;
};

// A field of id 7 at (10, 10), 100 x 24, with the 8-pixel cell font and the
// keyboard focus, in a 640 x 480 manager.
class EditFixture : public ::testing::Test {
protected:
    EditFixture()
    {
        manager.Resize(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));
        NewField();
    }
    ~EditFixture() override { manager.RemoveAllWidgets(); }

    // Replaces the field with a fresh one, placed and focused as above.
    EditWidget* NewField(int width = 100)
    {
        if (field)
            manager.RemoveWidget(field.get());
        field = std::make_unique<EditWidget>(7, &listener);
        field->SetFont(&font);
        field->Resize(10, 10, width, 24);
        manager.AddWidget(field.get());
        manager.SetFocus(field.get());
        return field.get();
    }

    void SetClipboard(const std::string& utf8) { host.SetClipboardTextUtf8(utf8); }

    // Plain characters are typed as characters. In braces: BS, Tab, Enter,
    // End, Home, Left, Right, Del as keys, and a capital letter as its key alone;
    // "^" holds Control and "+" Shift around it. With Control a letter is its
    // key followed by the control character the window delivers (^C is 3).
    void Press(const std::u16string& keys)
    {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != u'{') {
                manager.KeyChar(keys[i]);
                continue;
            }
            size_t end = keys.find(u'}', i);
            std::u16string token = keys.substr(i + 1, end - i - 1);
            i = end;
            bool shift = false;
            bool control = false;
            while (!token.empty() && (token[0] == u'+' || token[0] == u'^')) {
                (token[0] == u'+' ? shift : control) = true;
                token.erase(0, 1);
            }
            if (shift)
                manager.KeyDown(16);
            if (control)
                manager.KeyDown(17);
            if (token.size() == 1 && token[0] >= u'A' && token[0] <= u'Z') {
                int code = token[0];
                manager.KeyDown(code);
                if (control)
                    manager.KeyChar(char16_t(code - 'A' + 1));
                manager.KeyUp(code);
            } else {
                int code = KeyCode(token);
                manager.KeyDown(code);
                manager.KeyUp(code);
            }
            if (control)
                manager.KeyUp(17);
            if (shift)
                manager.KeyUp(16);
        }
    }

    static int KeyCode(const std::u16string& name)
    {
        const std::pair<const char16_t*, int> names[] = {{u"BS", 8},    {u"Tab", 9}, {u"Enter", 13},
                                                         {u"End", 35},  {u"Home", 36}, {u"Left", 37},
                                                         {u"Right", 39},    {u"Del", 46}};
        for (const auto& [n, code] : names)
            if (name == n)
                return code;
        ADD_FAILURE() << "unknown key name";
        return 0;
    }

    platform::HeadlessHost host;
    platform::ScopedCurrentHost currentHost{&host};
    ClipApp app;
    WidgetManager manager{&app};
    EditLog listener;
    CellFont font;
    std::unique_ptr<EditWidget> field;
};

} // namespace KorvoTest::edittest
