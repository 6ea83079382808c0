// UI description files: one file with every kind of element, what the
// description owns and deletes, the images and fonts it takes by name, and
// the designer's writer of widget positions.
#include "game/ui/UIDescription.h"

#include "core/IniFile.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "game/base/ImagesManager.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectsApp.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/NumberLabelWidget.h"
#include "game/ui/RadioButton.h"
#include "game/ui/SkinnedWidgets.h"
#include "graphics/MemoryImage.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace KorvoTest;

// Loads small description files written by the tests and checks the widgets, pictures and points
// that come out of them. A UIDescription puts its widgets into the fixture's owner dialog, hands
// them out by section name and takes them away again when it is destroyed, so the tests look at
// both the description and the owner's children. Pictures follow other rules of ownership: they
// may be shared between descriptions or belong to the game. The tests let descriptions go before
// the owner, and the owner goes before the application.
struct UiFixture : ::testing::Test, uitest::RunningApp {
    // The styles are global, so a style put in by one test would otherwise still be found by the
    // next.
    ~UiFixture() override { gWidgetStyles.clear(); }

    // Looks through the direct children only, not through children of children.
    bool IsChild(Widget* widget) const
    {
        return std::find(owner.mWidgets.begin(), owner.mWidgets.end(), widget) != owner.mWidgets.end();
    }

    BaseDialogWidget owner{7, false};
};

using UIDescriptionFile = UiFixture;

// Some sections are there to give nothing: Main and N_NoType have no Type, and I_NoPic names a
// picture that the test does not write. M_Hidden gives a widget that is kept out of the owner.
const char* const kEveryKind = "[Main]\nSpeed=5\n"
                               "[A_Dlg]\nType=DialogButton\nID=0x10\nPosition=10,20,30,40\n"
                               "[B_Btn]\nType=Button\nID=2\nPosition=1,2,3,4\nVisible=0\n"
                               "[C_Box]\nType=CheckBox\nID=3\nDisabled=1\n"
                               "[D_Radio]\nType=RadioButton\nID=4\nDoFinger=0\n"
                               "[E_Slider]\nType=Slider\nID=5\n"
                               "[F_Link]\nType=Link\nID=6\nAlign=0\nInset=2\n"
                               "[G_Number]\nType=NumberLabel\nID=7\n"
                               "[H_Pic]\nType=Image\nImage=images/pic.png\nPosition=5,6,0,0\nLevel=2\n"
                               "[I_NoPic]\nType=Image\nImage=images/none.png\n"
                               "[J_Point]\nType=Point\nX=300\nY=-4\n"
                               "[K_List]\nType=ListBox\nID=20\nPosition=100,50,200,120\nCOLOR_BKG=0x00FF00\n"
                               "[L_Edit]\nType=Edit\n"
                               "[M_Hidden]\nType=Button\nAddToWidget=0\nPosition=7,7,7,7\n"
                               "[N_NoType]\nID=9\nPosition=1,1,1,1\n";

TEST_F(UIDescriptionFile, CreatesEveryKindOfElement)
{
    // The picture must be on disk before Load, which reads it for H_Pic.
    WritePicture(env.mDir / "images/pic.png", 8, 6);
    Write("ui/all.txt", kEveryKind);
    UIDescription ui;
    ASSERT_TRUE(ui.Load("ui/all.txt", &owner));
    // The message after the expectation is built only when it fails, so front() is not called on
    // an empty list. The picture file that is not there does not count as a problem.
    EXPECT_TRUE(ui.Problems().empty()) << ui.Problems().front();

    auto* dialogButton = dynamic_cast<ZELDialogButton*>(ui.GetWidget("A_Dlg"));
    ASSERT_NE(dialogButton, nullptr);
    EXPECT_EQ(dialogButton->mId, 16); // hexadecimal ids read as numbers
    // The owner given to Load also becomes the listener of the buttons.
    EXPECT_EQ(dialogButton->mButtonListener, &owner);
    EXPECT_EQ(Rect(dialogButton->mX, dialogButton->mY, dialogButton->mWidth, dialogButton->mHeight),
              Rect(10, 20, 30, 40));
    auto* button = dynamic_cast<ZELButtonWidget*>(ui.GetWidget("B_Btn"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->mVisible);
    auto* box = dynamic_cast<ZELCheckbox*>(ui.GetWidget("C_Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->mDisabled);
    auto* radio = dynamic_cast<RadioButton*>(ui.GetWidget("D_Radio"));
    ASSERT_NE(radio, nullptr);
    EXPECT_FALSE(radio->mDoFinger); // its own key after the style
    EXPECT_NE(dynamic_cast<ZELSlider*>(ui.GetWidget("E_Slider")), nullptr);
    auto* link = dynamic_cast<HyperlinkWidget*>(ui.GetWidget("F_Link"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->mJustification, 0);
    EXPECT_EQ(link->mInset, 2);
    // The cast to HyperlinkWidget would accept a derived class too, so this makes sure that a Link
    // is not made as a number label.
    EXPECT_EQ(dynamic_cast<NumberLabelWidget*>(link), nullptr);
    EXPECT_NE(dynamic_cast<NumberLabelWidget*>(ui.GetWidget("G_Number")), nullptr);
    auto* edit = dynamic_cast<EditWidget*>(ui.GetWidget("L_Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->mId, -1); // a missing ID

    // A list with its 20-pixel bar along its right edge, id + 1.
    auto* list = dynamic_cast<ListWidget*>(ui.GetWidget("K_List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rect(list->mX, list->mY, list->mWidth, list->mHeight), Rect(100, 50, 200, 120));
    EXPECT_EQ(list->GetColor(ListWidget::COLOR_BKG), Color(0, 255, 0));
    // The section has no COLOR_TEXT, and a missing colour comes out black.
    EXPECT_EQ(list->GetColor(ListWidget::COLOR_TEXT), Color(0, 0, 0));
    ASSERT_NE(list->mScrollbar, nullptr);
    EXPECT_EQ(list->mScrollbar->mId, 21);
    // The bar begins where the list ends, 100 + 200 = 300, so it lies outside the list's own width
    // and shares its top and height.
    EXPECT_EQ(list->mScrollbar->mX, 300);
    EXPECT_EQ(list->mScrollbar->mY, 50);
    EXPECT_EQ(list->mScrollbar->mWidth, 20);
    EXPECT_EQ(list->mScrollbar->mHeight, 120);
    EXPECT_TRUE(IsChild(list->mScrollbar));

    // Kept but not added; pictures and points make no widgets.
    Widget* hidden = ui.GetWidget("M_Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->mWidth, 7);
    EXPECT_FALSE(IsChild(hidden));
    for (const char* none : {"H_Pic", "I_NoPic", "J_Point", "N_NoType", "Main"})
        EXPECT_EQ(ui.GetWidget(none), nullptr) << none;
    // M_Hidden is not counted, since AddToWidget=0 keeps it out; the bar is a child of the owner,
    // not of the list.
    EXPECT_EQ(owner.mWidgets.size(), 10u); // nine added widgets and the bar

    // Only H_Pic is here: a picture whose file is missing leaves no entry behind.
    ASSERT_EQ(ui.Pictures().size(), 1u);
    EXPECT_EQ(ui.Pictures()[0].x, 5);
    EXPECT_EQ(ui.Pictures()[0].y, 6);
    EXPECT_EQ(ui.Pictures()[0].level, 2);
    EXPECT_TRUE(ui.Pictures()[0].fromFile);
    ASSERT_NE(ui.GetPoint("J_Point"), nullptr);
    EXPECT_EQ(ui.GetPoint("J_Point")->mX, 300);
    EXPECT_EQ(ui.GetPoint("J_Point")->mY, -4);
    // Points and widgets are looked up apart, so a widget's name finds no point.
    EXPECT_EQ(ui.GetPoint("A_Dlg"), nullptr);
}

// A list's bar shows only while the lines are more than the list can show:
// a short list has none beside it.
TEST_F(UIDescriptionFile, AListsBarShowsOnlyWhenTheLinesOverflow)
{
    const std::string font = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";
    std::filesystem::create_directories(env.mDir / "fonts");
    // The font is a pair, the description and its .tga picture, and both are copied into the
    // test's own directory under the name the style key uses.
    std::filesystem::copy_file(font, env.mDir / "fonts/DejaVuSans12");
    std::filesystem::copy_file(font + ".tga", env.mDir / "fonts/DejaVuSans12.tga");
    Write("ui/list.txt", "[Names]\nType=ListBox\nID=4\nFont=fonts/DejaVuSans12\nPosition=10,10,200,120\n");
    UIDescription ui;
    ASSERT_TRUE(ui.Load("ui/list.txt", &owner));
    auto* list = dynamic_cast<ListWidget*>(ui.GetWidget("Names"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->mFont, nullptr);
    ASSERT_NE(list->mScrollbar, nullptr);
    const int fits = (120 - 8) / list->GetLineHeight();
    // The first check needs two lines to fit with room to spare, whatever the height of the font.
    ASSERT_GT(fits, 2);
    list->AddLine(u"one", false);
    list->AddLine(u"two", false);
    EXPECT_FALSE(list->mScrollbar->mVisible) << "two lines fit: nothing to scroll";
    // Two lines are there already, so counting from 2 up to and including fits makes fits + 1, the
    // first number that is too many.
    for (int i = 2; i <= fits; ++i)
        list->AddLine(u"more", false);
    EXPECT_TRUE(list->mScrollbar->mVisible) << fits + 1 << " lines do not fit";
    // Emptying the list must hide the bar again, not just stop it from scrolling.
    list->RemoveAll();
    EXPECT_FALSE(list->mScrollbar->mVisible);
    ReleaseUiFonts();
}

TEST_F(UIDescriptionFile, DeletesOnlyTheWidgetsItCreated)
{
    Write("ui/two.txt", "[A]\nType=Button\n[B]\nType=ListBox\nPosition=0,0,50,50\n");
    // Made outside any description, to stand for a child that the description must not touch.
    auto* theirs = new ButtonWidget(99, nullptr);
    owner.AddWidget(theirs);
    {
        UIDescription ui;
        ASSERT_TRUE(ui.Load("ui/two.txt", &owner));
        // The foreign button, A, B and the bar that comes with the list box B.
        EXPECT_EQ(owner.mWidgets.size(), 4u);
    }
    // The bar has to go along with its list, though it has no section of its own in the file.
    ASSERT_EQ(owner.mWidgets.size(), 1u);
    EXPECT_EQ(owner.mWidgets.front(), theirs);
    // Taken out before it is deleted, because the owner holds a plain pointer to it.
    owner.RemoveWidget(theirs);
    delete theirs;
}

TEST_F(UIDescriptionFile, AFileThatCannotBeReadGivesAnEmptyDescription)
{
    UIDescription ui;
    EXPECT_FALSE(ui.Load("ui/missing.txt", &owner));
    // A failed Load leaves the description usable and empty, and the owner without new children.
    EXPECT_TRUE(ui.Widgets().empty());
    EXPECT_TRUE(owner.mWidgets.empty());
}

TEST_F(UIDescriptionFile, UnknownKindsMissingStylesAndBrokenValuesAreToldByFileAndSection)
{
    // One fault to a section: an unknown type, a style that does not exist, a word among the
    // numbers, and a style that exists but is of another kind than the element.
    Write("ui/bad.txt", "[A]\nType=Spinner\n[B]\nType=Button\nDescription=Nowhere\n[C]\nType=Button\n"
                        "Position=1,2,three,4\n[D]\nType=Link\nDescription=Btn\n");
    auto style = std::make_unique<ButtonStyle>();
    style->kind = WidgetKind::Button;
    // The map takes the style over. It is a button's style, which is what makes it wrong for the
    // Link in section D.
    gWidgetStyles["Btn"] = std::move(style);
    UIDescription ui;
    ASSERT_TRUE(ui.Load("ui/bad.txt", &owner));
    std::vector<std::string> problems = ui.Problems();
    // Sorting makes the checks independent of the order of reading; with the same file name in
    // front, the section letter decides.
    std::sort(problems.begin(), problems.end());
    ASSERT_EQ(problems.size(), 4u);
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(problems[0].rfind("ui/bad.txt: [A]: \"Type\"", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("ui/bad.txt: [B]: \"Description\"", 0), 0u) << problems[1];
    EXPECT_EQ(problems[2].rfind("ui/bad.txt: [C]: \"Position\"", 0), 0u) << problems[2];
    EXPECT_EQ(problems[3].rfind("ui/bad.txt: [D]: \"Description\"", 0), 0u) << problems[3];
    // The widgets are still made, unstyled, and the unknown kind is not.
    EXPECT_EQ(ui.GetWidget("A"), nullptr);
    EXPECT_NE(ui.GetWidget("B"), nullptr);
    // Of "1,2,three,4" the numbers before the word are kept, and the width, where the word stands,
    // stays 0.
    EXPECT_EQ(ui.GetWidget("C")->mX, 1);
    EXPECT_EQ(ui.GetWidget("C")->mWidth, 0);
}

TEST_F(UIDescriptionFile, ImagesAndFontsAreTakenOnlyUnderNamesOfTheirOwnKind)
{
    UIDescription ui;
    // The slot starts out on a picture of the test's own, so a refused name shows in the pointer
    // not having moved.
    MemoryImage sentinel;
    Image* slot = &sentinel;
    // A font's name, a sound's and a name in no table leave the slot alone.
    for (const char* name : {"FONT_NUMBERS", "SOUND_TIMER", "IMAGE_NO_SUCH"})
        EXPECT_FALSE(ui.ReadImage(slot, name, ""));
    // The third argument is held to the same rule as the second: a font's name there is no image
    // either.
    EXPECT_FALSE(ui.ReadImage(slot, "", "FONT_NUMBERS"));
    EXPECT_FALSE(ui.ReadImage(slot, "", ""));
    EXPECT_EQ(slot, &sentinel);

    // A file of that name is loaded and belongs to the description.
    WritePicture(env.mDir / "images/b.png", 4, 3);
    // With both names good the file wins, as the width of 4 shows, and the id in the third
    // argument is not used.
    EXPECT_TRUE(ui.ReadImage(slot, "images/b.png", "IMAGE_SLIDER_TRACK"));
    ASSERT_NE(slot, &sentinel);
    EXPECT_EQ(slot->GetWidth(), 4);

    // An image id given as a font gets the fallback image font, as a font
    // id given as an image leaves the image; both fall back alike.
    EXPECT_EQ(UIDescription::GetFont(IMAGE_CUSTOM_POINTER, ""), UIDescription::GetFont(RESOURCE_ID_MAX, ""));
    EXPECT_EQ(UIDescription::GetFont(SOUND_TIMER, ""), UIDescription::GetFont(-1, ""));
}

TEST_F(UIDescriptionFile, PicturesTheGameKeepsAreSharedNotReadAgain)
{
    WritePicture(env.mDir / "images/kept.png", 9, 4);
    Write("ui/kept.txt", "[A_Pic]\nType=Image\nImage=images/kept.png\nPosition=1,2,0,0\n");
    ImagesManager manager(&app);
    // The global points to an object on this test's stack, so it has to be cleared before the test
    // returns.
    gImagesManager = &manager;
    // Kept before the description is loaded, so that Load can find the picture already there.
    effects::KeepImageFile("images/kept.png");
    MemoryImage* kept = effects::FindKeptImage("images/kept.png");
    ASSERT_NE(kept, nullptr);
    {
        UIDescription ui;
        ASSERT_TRUE(ui.Load("ui/kept.txt", &owner));
        ASSERT_EQ(ui.Pictures().size(), 1u);
        // The same pointer, not merely an equal picture, proves that the file was not read a
        // second time.
        EXPECT_EQ(ui.Pictures()[0].image, kept);
    }
    // The description went without deleting the kept picture.
    EXPECT_EQ(effects::FindKeptImage("images/kept.png"), kept);
    EXPECT_EQ(kept->GetWidth(), 9);
    manager.DeleteResources("");
    gImagesManager = nullptr;
}

// A file named by several elements and screens is one picture among them,
// held while any of them is; the last to go lets it go.
TEST_F(UIDescriptionFile, AFileNamedByManyDescriptionsIsOnePicture)
{
    WritePicture(env.mDir / "images/face.png", 6, 5);
    Write("ui/two.txt", "[A_Pic]\nType=Image\nImage=images/face.png\nPosition=1,2,0,0\n"
                        "[B_Pic]\nType=Image\nImage=images/face.png\nPosition=9,2,0,0\n");
    // Held by pointers so that each can be destroyed at a chosen moment and the count looked at in
    // between.
    auto first = std::make_unique<UIDescription>();
    auto second = std::make_unique<UIDescription>();
    ASSERT_TRUE(first->Load("ui/two.txt", &owner));
    ASSERT_TRUE(second->Load("ui/two.txt", &owner));
    ASSERT_EQ(first->Pictures().size(), 2u);
    ASSERT_EQ(second->Pictures().size(), 2u);
    Image* face = first->Pictures()[0].image;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetWidth(), 6);
    EXPECT_EQ(first->Pictures()[1].image, face);
    EXPECT_EQ(second->Pictures()[0].image, face);

    // Finds the entry by the picture's address. A result of -1 means that there is no entry any
    // more, which differs from an entry that nobody holds, 0.
    auto holders = [this, face] {
        for (const auto& [key, shared] : app.mSharedImageMap)
            if (shared.mImage == face)
                return shared.mRefCount;
        return -1;
    };
    // Two descriptions with two elements each: every element counts as a holder, even within one
    // description.
    EXPECT_EQ(holders(), 4);
    first.reset();
    EXPECT_EQ(holders(), 2);
    second.reset();
    // The last release leaves the entry in the map with a count of 0 and sets the flag that asks
    // the application for a purge.
    EXPECT_EQ(holders(), 0);
    EXPECT_TRUE(app.mPurgeSharedImages);
}

// A screen leaves out its black under a background that hides it whole: only
// an opaque picture of the level over the whole box, drawn plainly, does.
TEST_F(UIDescriptionFile, APictureCoversTheBoxWholeOnlyWhenOpaqueOverAllOfIt)
{
    WritePicture(env.mDir / "images/opaque.png", 40, 30);
    // The top byte is the alpha, 0xFE or 254, just one short of opaque.
    WritePicture(env.mDir / "images/seethrough.png", 40, 30, 0xFE8040C0u);
    WritePicture(env.mDir / "images/small.png", 39, 30);
    struct Case {
        const char* what;
        const char* picture;
        const char* at;
        int level;
        bool covers;
    };
    // Each refused case differs from the first in one thing. Drawn at -1,-1 the 40 by 30 picture
    // leaves the last column and row bare; at 1,0 it leaves the first column bare.
    const Case cases[] = {
        {"opaque, over the box", "opaque", "0,0", 0, true},
        {"opaque, from before the corner", "opaque", "-1,-1", 0, false},
        {"opaque, past the corner", "opaque", "1,0", 0, false},
        {"not quite opaque", "seethrough", "0,0", 0, false},
        {"a pixel too narrow", "small", "0,0", 0, false},
        {"of another level", "opaque", "0,0", 1, false},
    };
    for (const Case& c : cases) {
        // The file is written anew for each case. The size in Position is 0,0 and the picture
        // still covers the box, so its own size is what counts.
        Write("ui/cover.txt", std::string("[A_Pic]\nType=Image\nImage=images/") + c.picture +
                                  ".png\nPosition=" + c.at + ",0,0\nLevel=" + std::to_string(c.level) + "\n");
        UIDescription ui;
        ASSERT_TRUE(ui.Load("ui/cover.txt", &owner)) << c.what;
        MemoryImage target;
        target.Create(40, 30);
        Graphics g(&target);
        EXPECT_EQ(ui.CoversWhole(g, 0, 40, 30), c.covers) << c.what;
        // Tint and blending are tried only where the answer was yes, since only there can they
        // change it.
        if (c.covers) {
            g.SetColorizeImages(true);
            EXPECT_FALSE(ui.CoversWhole(g, 0, 40, 30)) << c.what << ", tinted";
            // Switched off again, so that the additive mode alone must be the reason for the next
            // refusal.
            g.SetColorizeImages(false);
            g.SetDrawMode(Korvo::DRAWMODE_ADDITIVE);
            EXPECT_FALSE(ui.CoversWhole(g, 0, 40, 30)) << c.what << ", added";
        }
    }
}

TEST_F(UIDescriptionFile, SavePositionsRewritesOnlyTheWidgetsPositions)
{
    // Main and Spot carry a Position too but make no widgets, so their lines must come through the
    // saving untouched.
    Write("ui/pop.txt", "[Main]\nPosition=1,1,1,1\n; the ok button\n[Ok]\nType=Button\nPosition=1,2,3,4\nID=5\n"
                        "[Spot]\nType=Point\nX=3\nPosition=9,9,9,9\n");
    UIDescription ui;
    ASSERT_TRUE(ui.Load("ui/pop.txt", &owner));
    // Moves the widget in memory only; SavePositions then writes the new numbers into the file
    // that Load read.
    ui.GetWidget("Ok")->Resize(40, 50, 60, 70);
    ASSERT_TRUE(ui.SavePositions());

    IniFile_t file;
    // Reads the file back from disk, so the checks see what was really written and not what the
    // description remembers.
    ASSERT_TRUE(file.LoadFromFile("ui/pop.txt", true));
    std::string value;
    file.GetSection("Ok")->GetString("Position", "", value);
    EXPECT_EQ(value, "40,50,60,70");
    EXPECT_EQ(file.GetSection("Ok")->GetInt("ID", 0), 5);
    // The comment above the section has to survive the rewriting; the reader keeps it with its
    // line end.
    EXPECT_EQ(file.GetSection("Ok")->mComment, "; the ok button\r\n");
    file.GetSection("Main")->GetString("Position", "", value);
    EXPECT_EQ(value, "1,1,1,1");
    file.GetSection("Spot")->GetString("Position", "", value);
    EXPECT_EQ(value, "9,9,9,9");
}

} // namespace
