// Keyboard editing of the text field: keys, selections, clipboard, undo,
// limits and the listener's vetoes.
#include "tests/framework/widgets/EditWidgetTestSupport.h"

#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace KorvoTest;
using namespace KorvoTest::edittest;

namespace {

// Turns text into bytes that a failed comparison prints legibly, which char16_t strings would not
// give.
std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        // The bounds follow from the bits each form can hold: 7 in one byte, 11 in two, 16 in
        // three. The Cyrillic letter U+0436 takes the middle form: 0x436 >> 6 is 0x10, giving
        // 0xD0, and its low six bits 0x36 give 0xB6.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// An empty list gives an empty string, the same as the default of KeyCase::copied, so each case
// that names no copies also checks that none was made. Two cuts of "d" and "c" give "d|c".
std::string Joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '|';
        out += parts[i];
    }
    return out;
}

using EditTest = EditFixture;

// One row of the key table. The cases fill it by position, so a field added before the defaulted
// ones would shift them all. In the keys, '+' inside the braces stands for Shift and '^' for Ctrl;
// an anchor of -1 means that nothing is selected.
struct KeyCase {
    const char* name;
    std::u16string keys;
    std::u16string text;
    int cursor;
    int anchor;
    const char* clipboard = "";                       // UTF-8, put on the clipboard first
    const char* copied = "";                          // the copies made, joined by '|'
    // Runs after the clipboard is filled and before the keys are pressed. A std::function is
    // needed, as some cases capture a font or the fixture.
    std::function<void(EditWidget&, EditLog&, ClipApp&)> setup = nullptr;
};

TEST_F(EditTest, KeySequencesGiveTextCursorAndAnchor)
{
    // Lives outside the loop because two of the setups capture it by reference. Its cells are
    // twice as wide as the field font's 8 pixels.
    CellFont wide(16);
    // Two cases rest on the low 8 bits of a character: U+0430 counts as 0x30, a printable code,
    // and passes, while U+0410 counts as 0x10, a control code, and is dropped. By the same rule
    // U+0101 counts as 0x01. For the pixel limit, two 8-pixel cells fit 20 pixels and a third
    // would need 24.
    const KeyCase cases[] = {
        {"typing inserts at the cursor", u"abc{Left}{Left}x", u"axbc", 2, -1},
        {"Backspace removes before the cursor", u"abc{Left}{BS}", u"ac", 1, -1},
        {"Backspace at the start removes nothing", u"abc{Home}{BS}", u"abc", 0, -1},
        {"Delete removes at the cursor", u"abc{Home}{Del}", u"bc", 0, -1},
        {"Delete at the end removes nothing", u"abc{Del}", u"abc", 3, -1},
        {"... and leaves the undo alone", u"abc{Del}{^Z}", u"", 0, -1},
        {"a Backspace at the start leaves the undo alone", u"abc{Home}{BS}{^Z}", u"", 0, -1},
        {"Home and End", u"abc{Home}{Right}{End}{Left}", u"abc", 2, -1},
        {"arrows stop at both ends", u"ab{Right}{Right}{Home}{Left}{Left}", u"ab", 0, -1},
        {"Ctrl+Left counts '_' as part of a word", u"abc def_ghi{^Left}", u"abc def_ghi", 4, -1},
        {"Ctrl+Left twice reaches the start", u"abc def_ghi{^Left}{^Left}", u"abc def_ghi", 0, -1},
        {"Ctrl+Left skips a stop and Cyrillic letters", u"ab жук.{^Left}", u"ab жук.", 3, -1},
        {"Ctrl+Right goes to the next word", u"abc_d ef{Home}{^Right}", u"abc_d ef", 6, -1},
        {"Ctrl+Right over Cyrillic letters", u"жук ab{Home}{^Right}", u"жук ab", 4, -1},
        {"Ctrl+Right from the last word goes to the end", u"ab cd{Home}{^Right}{^Right}", u"ab cd", 5, -1},
        {"Shift+Home selects to the start", u"hello{+Home}", u"hello", 0, 5},
        {"Left without Shift ends a selection at its start", u"hello{+Home}{Left}", u"hello", 0, -1},
        {"Right without Shift ends a selection at its end", u"hello{+Left}{+Left}{Right}", u"hello", 5, -1},
        {"Shift+Ctrl+Left selects the word before", u"ab cd{+^Left}", u"ab cd", 3, 5},
        {"Ctrl+Right over a selection stops where its jump ended", u"ab cd{Home}{+Right}{^Right}", u"ab cd", 2,
         -1},
        {"typing replaces the selection", u"hello{+Left}{+Left}X", u"helX", 4, -1},
        {"Backspace deletes the selection", u"hello{+Home}{BS}", u"", 0, -1},
        {"Delete deletes the selection", u"hello{+Left}{+Left}{Del}", u"hel", 3, -1},
        {"Ctrl+C copies and keeps the selection", u"hello{+Left}{+Left}{^C}", u"hello", 3, 5, "", "lo"},
        {"Ctrl+C without a selection copies nothing", u"hello{^C}", u"hello", 5, -1},
        {"Ctrl+X copies and deletes the selection", u"hello{+Left}{+Left}{^X}", u"hel", 3, -1, "", "lo"},
        {"Ctrl+X without a selection does nothing", u"hi{^X}", u"hi", 2, -1},
        {"Ctrl+V inserts at the cursor", u"ab{Left}{^V}", u"axyb", 3, -1, "xy"},
        {"Ctrl+V replaces the selection", u"hello{+Left}{+Left}{^V}", u"helxy", 5, -1, "xy"},
        {"Ctrl+V takes the first line only", u"{^V}", u"one", 3, -1, "one\r\ntwo"},
        {"Ctrl+V drops what the font cannot show", u"{^V}", u"ab", 2, -1, "a#b"},
        {"Ctrl+V widens the clipboard's bytes", u"{^V}", u"\u00e9t\u00e9", 3, -1, "\xc3\xa9t\xc3\xa9"},
        {"an empty clipboard changes nothing, not even the undo", u"ab{^V}{^Z}", u"", 0, -1},
        {"a leading line break still replaces the selection", u"hello{+Left}{^V}", u"hell", 4, -1, "\nxyz"},
        {"... and is an undo step", u"hello{+Left}{^V}{^Z}", u"hello", 4, 5, "\nxyz"},
        {"Ctrl+Z undoes a run of typing", u"abc{^Z}", u"", 0, -1},
        {"a second Ctrl+Z redoes it", u"abc{^Z}{^Z}", u"abc", 3, -1},
        {"typing elsewhere starts a new undo step", u"ab{Left}c{^Z}", u"ab", 1, -1},
        {"Backspace right after typing joins the typing's step", u"abcd{BS}{BS}{^Z}", u"", 0, -1},
        {"a run of Backspaces is one step", u"abcd{Left}{BS}{BS}{^Z}", u"abcd", 3, -1},
        {"a run of Deletes at one place is one step", u"abcd{Home}{Del}{Del}{^Z}", u"abcd", 0, -1},
        {"replacing a selection is a step of its own", u"abc{+Left}X{^Z}", u"abc", 2, 3},
        {"each cut is a step of its own", u"abcd{+Left}{^X}{+Left}{^X}{^Z}", u"abc", 2, 3, "", "d|c"},
        {"cursor moves are no undo step", u"abc{Home}{End}{Left}{^Z}", u"", 0, -1},
        {"the character limit drops the text's end", u"abcde{Left}{Left}X", u"abcXd", 4, -1, "", "",
         [](EditWidget& f, EditLog&, ClipApp&) { f.mMaxChars = 5; }},
        {"a negative character limit is no limit", u"abc", u"abc", 3, -1, "", "",
         [](EditWidget& f, EditLog&, ClipApp&) { f.mMaxChars = -5; }},
        {"the pixel limit cuts the text in the field's font", u"abcd", u"ab", 2, -1, "", "",
         [](EditWidget& f, EditLog&, ClipApp&) { f.mMaxPixels = 20; }},
        {"a width-check font with its own limit replaces the field's font", u"abcdefgh", u"abcdef", 6, -1, "",
         "",
         [&wide](EditWidget& f, EditLog&, ClipApp&) {
             // By the field's own font these 20 pixels would allow two characters. The check font
             // takes over with its own 100 pixels, which hold six cells of 16, 96 in all.
             f.mMaxPixels = 20;
             f.AddWidthCheckFont(&wide, 100);
         }},
        {"a width-check font without a limit uses the field's", u"abcd", u"abc", 3, -1, "", "",
         [this, &wide](EditWidget& f, EditLog&, ClipApp&) {
             // The check font passed to SetFont brings no limit of its own, so it is held to these
             // 50 pixels: three cells of 16 make 48, and a fourth would need 64.
             f.mMaxPixels = 50;
             f.SetFont(&font, &wide);
         }},
        {"a password field copies what it shows", u"secret{+Home}{^C}", u"secret", 0, 6, "", "******",
         [](EditWidget& f, EditLog&, ClipApp&) { f.mPasswordChar = u'*'; }},
        {"AllowChar keeps digits out of typing and pasting", u"a1{^V}2", u"axy", 3, -1, "x1y2", "",
         [](EditWidget&, EditLog& l, ClipApp&) { l.mRefuseDigits = true; }},
        {"AllowText refuses a change whole", u"abcd", u"abc", 3, -1, "", "",
         [](EditWidget&, EditLog& l, ClipApp&) { l.mMaxTextLength = 3; }},
        {"a refused change leaves the undo alone", u"abc{Home}X{^Z}", u"", 0, -1, "", "",
         [](EditWidget&, EditLog& l, ClipApp&) { l.mMaxTextLength = 3; }},
        {"typed characters are judged by their low 8 bits", u"\u0430\u0410", u"\u0430", 1, -1},
        {"without high characters only 32 to 127 pass, by the low 8 bits", u"\u00e9\u0101\u0430~",
         u"\u0430~", 2, -1, "", "", [](EditWidget&, EditLog&, ClipApp& a) { a.mAllowExtendedChars = false; }},
        {"control characters are not typed", u"a\b\r\t", u"a", 1, -1},
        {"a letter's key alone types nothing", u"{A}{Q}{Z}", u"", 0, -1},
        {"a new text is selected whole", u"", u"hello", 5, 0, "", "",
         [](EditWidget& f, EditLog&, ClipApp&) { f.SetText(u"hello"); }},
        {"typing over a new text replaces it", u"X", u"X", 1, -1, "", "",
         [](EditWidget& f, EditLog&, ClipApp&) { f.SetText(u"hello"); }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh field for each case drops the text, undo state, limits and fonts that an earlier
        // setup left behind.
        NewField();
        // The listener and the application outlive the field, so their state is reset by hand.
        // Assigning a new value keeps the listener's address, and pointers to it stay good.
        listener = EditLog();
        app.mCopies.clear();
        app.mAllowExtendedChars = true;
        // Set even when the case names no clipboard text, so that a copy made by an earlier case
        // can't be pasted in this one.
        SetClipboard(c.clipboard);
        if (c.setup)
            c.setup(*field, listener, app);
        Press(c.keys);
        // Text, cursor, anchor and copies are checked for each case, so a key that gives the right
        // text but a stray selection still fails.
        EXPECT_EQ(Utf8(field->mString), Utf8(c.text));
        EXPECT_EQ(field->mCursorPos, c.cursor);
        EXPECT_EQ(field->mHilitePos, c.anchor);
        EXPECT_EQ(Joined(app.mCopies), c.copied);
    }
}

TEST_F(EditTest, KeysAreOfferedToTheListenerExceptLettersBeforeZ)
{
    Press(u"abc{Home}{A}{Y}{Z}{Enter}");
    // The codes are Home, Z and Enter. A and Y are missing from the list, and so are the typed
    // characters "abc", which come in as characters and not as keys.
    EXPECT_EQ(listener.mKeysAsked, (std::vector<int>{36, 90, 13}));

    // A refused key does nothing; Tab still moves the focus on.
    EditWidget next(8, nullptr);
    manager.AddWidget(&next);
    field->mTabNext = &next;
    // 35 is the End key. The cursor stood at 0 after Home, so a key that got through would have
    // moved it to 3.
    listener.mRefusedKey = 35;
    Press(u"{End}");
    EXPECT_EQ(field->mCursorPos, 0);
    // 9 is Tab. Refusing it does not hold the focus back, unlike the refused End above, which had
    // no effect.
    listener.mRefusedKey = 9;
    Press(u"{Tab}");
    EXPECT_EQ(manager.mFocusWidget, &next);
    EXPECT_FALSE(field->mHasFocus);
    // The widget is a local, so it has to leave the manager before it goes out of scope.
    manager.RemoveWidget(&next);
}

TEST_F(EditTest, EnterHandsTheTextToTheListenerAndKeepsTheSelection)
{
    // Before Enter the cursor is at 3 and the anchor at 5. Enter hands over the whole text, not
    // the selected "lo", and neither clears nor changes it.
    Press(u"hello{+Left}{+Left}{Enter}");
    ASSERT_EQ(listener.mEntered.size(), 1u);
    EXPECT_EQ(listener.mEntered[0].first, 7);
    EXPECT_EQ(Utf8(listener.mEntered[0].second), "hello");
    EXPECT_EQ(Utf8(field->mString), "hello");
    // The selection ends, as after any key without Shift.
    EXPECT_EQ(field->mCursorPos, 3);
    EXPECT_EQ(field->mHilitePos, -1);
}

TEST_F(EditTest, WithoutFontNothingIsTypedOrPastedAndNoPixelLimitApplies)
{
    field->SetFont(nullptr);
    SetClipboard("xyz");
    Press(u"ab{^V}");
    EXPECT_EQ(Utf8(field->mString), "");

    // SetText still works without a font, as it doesn't pass through the check that stops typed
    // and pasted characters.
    field->SetText(u"abcdefgh");
    field->mMaxPixels = 8;
    // Limits are applied when a key is handled, so a harmless key is enough to try them. With an
    // 8-pixel font only one character would be left; without a font there is nothing to measure
    // with, and the text stays whole.
    Press(u"{Home}");
    EXPECT_EQ(Utf8(field->mString), "abcdefgh");
    EXPECT_EQ(field->mCursorPos, 0);
}

TEST_F(EditTest, FontsAreOwnedCopies)
{
    {
        // Both fonts are destroyed at the end of this block, so everything measured after it has
        // to come from the field's own copies.
        CellFont own(5);
        CellFont check(10);
        field->SetFont(&own, &check);
        field->AddWidthCheckFont(&check, 30);
    }
    // SetFont puts its check font on the list as the first entry, and AddWidthCheckFont appends
    // the second.
    ASSERT_EQ(field->mWidthCheckList.size(), 2u);
    field->mMaxPixels = 45;
    // All the check fonts must be satisfied, so the tightest limit decides: three characters, not
    // four.
    Press(u"abcdefgh");
    // 4 characters fit 45 pixels of the first check font, 3 the 30 of the second.
    EXPECT_EQ(Utf8(field->mString), "abc");
    // Two cells of 5 pixels show that the field's own font is the copy of the first one and not of
    // the check font.
    EXPECT_EQ(field->mFont->StringWidth(u"ab"), 10);

    CellFont other;
    // Setting a font without a check font empties the list, so width checks don't carry over from
    // the font before and have to be added again.
    field->SetFont(&other);
    EXPECT_TRUE(field->mWidthCheckList.empty());
}

TEST_F(EditTest, PixelLimitsStopAtAnEmptyText)
{
    // A font that measures even an empty text wider than the limits.
    class PaddedFont : public CellFont {
    public:
        // Even an empty text measures at least 10 pixels, which is more than the limit of 5.
        // Cutting characters until the text fits would never succeed, so the cutting has to stop
        // when none are left.
        int StringWidth(const std::u16string& text) override { return CellFont::StringWidth(text) + 10; }
        // The field keeps copies, so the copy must be a PaddedFont too; a plain CellFont would
        // measure without the extra 10 pixels and the case would not arise.
        Font* Duplicate() override { return new PaddedFont(*this); }
    };
    PaddedFont padded;
    field->SetFont(&padded);
    field->mMaxPixels = 5;
    Press(u"ab");
    EXPECT_EQ(Utf8(field->mString), "");

    // The same stop is needed where the limit comes from the list of check fonts and not from the
    // field's own font.
    field->AddWidthCheckFont(&padded, 5);
    Press(u"ab");
    EXPECT_EQ(Utf8(field->mString), "");
}

TEST_F(EditTest, ASelectionEndPastAShortenedTextIsPulledIn)
{
    Press(u"abcdefgh");
    // The owner lowers the limit while the cursor stands past it.
    field->mMaxChars = 3;
    // Shift+Left first gives cursor 7 and anchor 8, and then the text is cut to three characters.
    // Both ends lie past it and are pulled in to 3, where no selection is left between them.
    Press(u"{+Left}");
    EXPECT_EQ(Utf8(field->mString), "abc");
    EXPECT_EQ(field->mCursorPos, 3);
    EXPECT_EQ(field->mHilitePos, -1);
    // Both keys use the positions again: Backspace removes the 'c' and Delete finds nothing at the
    // end. A position still past the text would show up here.
    Press(u"{BS}{Del}");
    EXPECT_EQ(Utf8(field->mString), "ab");
}

TEST_F(EditTest, ARefusedChangeLeavesTheViewWhereItWas)
{
    NewField(40);
    listener.mMaxTextLength = 3;
    // These 26 characters take 208 pixels where 32 fit, so an accepted paste would have scrolled
    // the view. The listener allows three characters and refuses the paste whole, and text, cursor
    // and left position must all be as before.
    SetClipboard("abcdefghijklmnopqrstuvwxyz");
    Press(u"{^V}");
    EXPECT_EQ(Utf8(field->mString), "");
    EXPECT_EQ(field->mLeftPos, 0);
    EXPECT_EQ(field->mCursorPos, 0);
}

TEST_F(EditTest, EndScrollsTenCharactersAtATimeAndTypingOne)
{
    // 40 pixels wide: 32 inside, four 8-pixel cells.
    NewField(40);
    field->SetText(std::u16string(30, u'a'));
    // Brings the view to the start, so that the scrolling for End is counted from 0.
    Press(u"{Home}");
    EXPECT_EQ(field->mLeftPos, 0);
    Press(u"{End}");
    // 10, 20, then the last character (29) as the furthest left position.
    EXPECT_EQ(field->mLeftPos, 29);
    Press(u"{Home}");
    EXPECT_EQ(field->mLeftPos, 0);

    NewField(40);
    // Four cells fill the 32 pixels exactly, which leaves the cursor on the right edge and out of
    // view. One step brings it to 24, and the next character again needs just one.
    Press(u"abcd");
    EXPECT_EQ(field->mLeftPos, 1);
    Press(u"e");
    EXPECT_EQ(field->mLeftPos, 2);
}

} // namespace
