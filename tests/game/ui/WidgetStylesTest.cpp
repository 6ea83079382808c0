// The style file: which sections become styles, and how each kind reads its
// keys (defaults, colours, rectangles, the fallbacks of sliders and check
// boxes come with the appliers' tests).
#include "game/ui/WidgetStyles.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/ui/UiValues.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Parses style text from memory, turns its sections into typed styles and checks the values read
// from the keys. The helper does all the work in its constructor: it converts the line ends,
// parses the text and loads the styles, collecting complaints about bad values on the way. The
// tests then fetch a style by section name and type and compare its fields. The last test needs no
// text and checks the reading of colour words alone.
struct StyleFile {
    explicit StyleFile(const std::string& text)
    {
        const std::string bytes = uitest::CrLf(text);
        file.Parse(bytes.data(), bytes.size(), true);
        LoadWidgetStylesFrom(file, "ui/interf.txt", styles, &problems);
    }
    template <class T>
    const T& Get(const std::string& name) const
    {
        auto it = styles.find(name);
        EXPECT_NE(it, styles.end()) << name;
        const T* style = it == styles.end() ? nullptr : dynamic_cast<const T*>(it->second.get());
        static const T none;
        return style != nullptr ? *style : none;
    }

    IniFile_t file;
    WidgetStyleMap styles;
    std::vector<std::string> problems;
};

TEST(WidgetStyles, OnlySectionsWithAKnownTypeBecomeStyles)
{
    // A Type of blanks counts as none, blanks around a kind are dropped, and capitals matter: "
    // Button " is a kind, "button" is not.
    StyleFile f("[NoType]\nImage=x.png\n[EmptyType]\nType=  \n[Odd]\nType=Spinner\n[Btn]\nType= Button \n"
                "[Dlg]\nType=DialogButton\n[Radio]\nType=RadioButton\n[Box]\nType=CheckBox\n"
                "[Sl]\nType=Slider\n[Lnk]\nType=Link\n[Num]\nType=NumberLabel\n[Lst]\nType=ListBox\n"
                "[Ed]\nType=Edit\n[button]\nType=button\n");
    std::vector<std::string> names;
    for (const auto& [name, style] : f.styles)
        names.push_back(name);
    // The map is walked in the order of its names, so the list is alphabetical and not in the
    // order of the file.
    EXPECT_EQ(names, (std::vector<std::string>{"Box", "Btn", "Dlg", "Ed", "Lnk", "Lst", "Num", "Radio", "Sl"}));
    EXPECT_EQ(f.styles.at("Btn")->kind, WidgetKind::Button);
    EXPECT_EQ(f.styles.at("Num")->kind, WidgetKind::NumberLabel);
    // Words that are no kind are told, naming the file and the section;
    // sections without a type are simply not styles.
    std::sort(f.problems.begin(), f.problems.end());
    ASSERT_EQ(f.problems.size(), 2u);
    EXPECT_EQ(f.problems[0].rfind("ui/interf.txt: [Odd]", 0), 0u) << f.problems[0];
    EXPECT_EQ(f.problems[1].rfind("ui/interf.txt: [button]", 0), 0u) << f.problems[1];
}

TEST(WidgetStyles, ButtonKeysWithTheirDefaults)
{
    StyleFile f("[Full]\nType=RadioButton\nNormalRect=1,2,3,4\nOverRect=5,6,7,8\nDownRect=9,0,1,1\n"
                "DisabledRect=1,1\nUncheckedRect=0,0,20,20\nCheckedRect=20,0,20,20\nImage= images/btn.png \n"
                "NormalImage=n\nOverImage=o\nDownImage=d\nDisabledImage=x\nCOLOR_LABEL=0x80FF0000\n"
                "COLOR_LABEL_HILITE=255\nFont=FONT_NUMBERS\nDoFinger=1\n"
                "[Bare]\nType=Button\nFont=NoSuchFont\nDoFinger=2\n");
    const auto& full = f.Get<ButtonStyle>("Full");
    EXPECT_EQ(full.normalRect, Korvo::Rect(1, 2, 3, 4));
    EXPECT_EQ(full.overRect, Korvo::Rect(5, 6, 7, 8));
    EXPECT_EQ(full.downRect, Korvo::Rect(9, 0, 1, 1));
    EXPECT_EQ(full.disabledRect, Korvo::Rect(1, 1, 0, 0)); // missing numbers stay 0
    EXPECT_EQ(full.uncheckedRect, Korvo::Rect(0, 0, 20, 20));
    EXPECT_EQ(full.checkedRect, Korvo::Rect(20, 0, 20, 20));
    EXPECT_EQ(full.image, "images/btn.png");
    EXPECT_EQ(full.normalImage, "n");
    // Joins three values to check them at once: "o", "d" and "x".
    EXPECT_EQ(full.overImage + full.downImage + full.disabledImage, "odx");
    // The style keeps the word as it was written, alpha byte included; it becomes a colour
    // elsewhere.
    EXPECT_EQ(full.labelColor, 0x80FF0000u);
    // Written as a plain decimal 255 in the file, so both ways of writing a number are read.
    EXPECT_EQ(full.labelHiliteColor, 255u);
    EXPECT_EQ(full.font, FONT_NUMBERS);
    EXPECT_TRUE(full.doFinger);

    const auto& bare = f.Get<ButtonStyle>("Bare");
    EXPECT_EQ(bare.normalRect, Korvo::Rect());
    EXPECT_EQ(bare.labelColor, 0u);
    // A font name that is not known ends as RESOURCE_ID_MAX, the value that stands for no font.
    EXPECT_EQ(bare.font, RESOURCE_ID_MAX);
    EXPECT_FALSE(bare.doFinger); // only 1 turns the hand on
}

TEST(WidgetStyles, LinkListEditCheckBoxAndSliderKeys)
{
    StyleFile f("[L]\nType=Link\nFont=FONT_NUMBERS\nColor=0xFFFFFF\nOverColor=0x40102030\nUnderLine=2\n"
                "UnderOffset=-1\nShadowX=1\nShadowY=2\nShadowColor=0x7F000000\nDoFinger=1\nWrappedDraw=1\n"
                "[L0]\nType=NumberLabel\n[LA]\nType=Link\nAlign=0\nInset=2\n"
                "[E]\nType=Edit\nCOLOR_TEXT=1\nCOLOR_HILITE=2\nCOLOR_BKG=3\nCOLOR_OUTLINE=4\n"
                "[LB]\nType=ListBox\nCOLOR_TEXT=5\nCOLOR_HILITE=6\nCOLOR_BKG=7\n"
                "[C]\nType=CheckBox\nImage=box.png\nCheckedRect=10,0,10,10\nUncheckedRect=0,0,10,10\n"
                "[S]\nType=Slider\nImageTrack=t\nImageThumb=h\nDoFinger=1\n");
    const auto& link = f.Get<LinkStyle>("L");
    EXPECT_EQ(link.font, FONT_NUMBERS);
    EXPECT_EQ(link.color, 0xFFFFFFu);
    EXPECT_EQ(link.overColor, 0x40102030u);
    EXPECT_EQ(link.underline, 2);
    // Offsets may be negative.
    EXPECT_EQ(link.underlineOffset, -1);
    // 1 + 2, the two shadow offsets in one check.
    EXPECT_EQ(link.shadowX + link.shadowY, 3);
    EXPECT_EQ(link.shadowColor, 0x7F000000u);
    EXPECT_TRUE(link.doFinger);
    EXPECT_TRUE(link.wrappedDraw);
    EXPECT_EQ(link.align, 1);
    EXPECT_EQ(f.Get<LinkStyle>("L0").align, 1); // missing Align is 1
    EXPECT_EQ(f.Get<LinkStyle>("LA").align, 0);
    EXPECT_EQ(link.inset, 0); // missing Inset is 0
    EXPECT_EQ(f.Get<LinkStyle>("LA").inset, 2);

    const auto& edit = f.Get<EditStyle>("E");
    // The four colours are 1, 2, 3 and 4, so a key that was not read would make the sum smaller
    // than 10.
    EXPECT_EQ(edit.textColor + edit.hiliteColor + edit.backColor + edit.outlineColor, 10u);
    const auto& list = f.Get<ListBoxStyle>("LB");
    // 5 + 6 + 7, as with the edit field above.
    EXPECT_EQ(list.textColor + list.hiliteColor + list.backColor, 18u);
    const auto& box = f.Get<CheckBoxStyle>("C");
    EXPECT_EQ(box.image, "box.png");
    EXPECT_EQ(box.checkedRect, Korvo::Rect(10, 0, 10, 10));
    const auto& slider = f.Get<SliderStyle>("S");
    EXPECT_EQ(slider.trackImage + slider.thumbImage, "th");
    EXPECT_TRUE(slider.doFinger);
}

TEST(WidgetStyles, ALaterSectionOfTheSameNameReplacesTheEarlierStyle)
{
    StyleFile f("[A]\nType=Button\n");
    const std::string bytes = uitest::CrLf("[A]\nType=Link\n");
    IniFile_t more;
    more.Parse(bytes.data(), bytes.size(), true);
    // Loads into the map that is already filled. The button style under A is replaced, not merged,
    // so the order in which files are loaded decides which style remains.
    LoadWidgetStylesFrom(more, "more.txt", f.styles, &f.problems);
    EXPECT_EQ(f.styles.at("A")->kind, WidgetKind::Link);
}

TEST(WidgetStyles, BrokenValuesFallBackToTheDefaultAndAreToldByFileSectionAndKey)
{
    StyleFile f("[B]\nType=Button\nNormalRect=1,2,x,4\nCOLOR_LABEL=red\nDoFinger=yes\n");
    const auto& b = f.Get<ButtonStyle>("B");
    // Reading stops at the x, so the good 4 after it is not taken either.
    EXPECT_EQ(b.normalRect, Korvo::Rect(1, 2, 0, 0)); // what came before the fault
    EXPECT_EQ(b.labelColor, 0u);
    EXPECT_FALSE(b.doFinger);
    // One complaint for each broken key, and the section still becomes a style.
    ASSERT_EQ(f.problems.size(), 3u);
    for (const std::string& problem : f.problems)
        EXPECT_EQ(problem.rfind("ui/interf.txt: [B]", 0), 0u) << problem;
    // The complaints come in the order of reading, so the rectangle's is the first.
    EXPECT_NE(f.problems[0].find("NormalRect"), std::string::npos) << f.problems[0];
}

TEST(WidgetStyles, ColourWordsKeepTheirAlphaAndAreOpaqueWithoutOne)
{
    // The bytes are alpha, red, green and blue from the top. An alpha byte of 0 is taken as not
    // given and becomes 255, which lets colours be written with six digits.
    EXPECT_EQ(ColorOfWord(0x00123456u), Korvo::Color(0x12, 0x34, 0x56, 255));
    EXPECT_EQ(ColorOfWord(0x00FFFFFFu), Korvo::Color(255, 255, 255, 255));
    // The smallest alpha that counts as given: 1 stays 1 and is not raised to opaque.
    EXPECT_EQ(ColorOfWord(0x01000000u), Korvo::Color(0, 0, 0, 1));
    EXPECT_EQ(ColorOfWord(0x80FF0000u), Korvo::Color(255, 0, 0, 0x80));
    EXPECT_EQ(ColorOfWord(0), Korvo::Color(0, 0, 0, 255)); // a missing colour is opaque black
}

} // namespace
