// Positioned pictures: colour rules at every factor, centring, source
// rectangles and the ownership rules of copies.
#include "game/effects/Picture.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Calls = std::vector<std::string>;
using gfxtest::RecordingImage;

namespace {

// The caller owns the image. Its file name is what the recorded Blit calls print, so it must match
// the name in the expected strings.
Korvo::MemoryImage* NamedImage(int width, int height, const char* name)
{
    auto* image = new Korvo::MemoryImage(nullptr);
    image->Create(width, height);
    image->mFileName = name;
    return image;
}

} // namespace

TEST(Picture, ColourIsAppliedOnlyWhenItsAlphaIsNot255)
{
    struct Case {
        Korvo::Color color;
        float factor;
        const char* expected;
    };
    // The alpha drawn is the colour's alpha times factor / 255: 128 * 127.5 / 255 = 64, which is
    // 40 in hex, and 200 * 51 / 255 = 40, which is 28. The factor does not touch red, green and
    // blue, so 10, 20, 30 appear as 0a141e.
    const Case cases[] = {
        // Opaque colours never colourise, whatever the factor.
        {Korvo::Color(0, 0, 0, 255), 255.0f, "Blit(pic 3,4 src=0,0,8,6 #ffffffff m0)"},
        {Korvo::Color(0, 0, 0, 255), 100.0f, "Blit(pic 3,4 src=0,0,8,6 #ffffffff m0)"},
        {Korvo::Color(0, 0, 0, 255), 0.0f, "Blit(pic 3,4 src=0,0,8,6 #ffffffff m0)"},
        {Korvo::Color(255, 255, 255, 128), 255.0f, "Blit(pic 3,4 src=0,0,8,6 #80ffffff m0)"},
        {Korvo::Color(255, 255, 255, 128), 127.5f, "Blit(pic 3,4 src=0,0,8,6 #40ffffff m0)"},
        {Korvo::Color(10, 20, 30, 200), 51.0f, "Blit(pic 3,4 src=0,0,8,6 #280a141e m0)"},
    };
    // One image serves all the cases. SetImage makes a picture refer to it without owning it, so
    // it must live through the loop and be deleted by the test.
    Korvo::MemoryImage* image = NamedImage(8, 6, "pic");
    for (const Case& c : cases) {
        RecordingImage dest(100, 100);
        Korvo::Graphics g(&dest);
        Picture p;
        // The fractions are cut off when drawing: 3.7 and 4.2 land on pixel 3,4.
        p.x = 3.7f;
        p.y = 4.2f;
        p.SetImage(image);
        p.color = c.color;
        p.Draw(g, c.factor);
        EXPECT_EQ(dest.Take(), (Calls{c.expected})) << c.factor;
        EXPECT_FALSE(g.GetColorizeImages()) << "the colourise flag is put back";
    }
    delete image;
}

TEST(Picture, WhiteAlphaFadesThePictureAndFullAlphaDrawsItAsItIs)
{
    Korvo::MemoryImage* image = NamedImage(8, 6, "pic");
    RecordingImage dest(100, 100);
    Korvo::Graphics g(&dest);
    Picture p;
    p.SetImage(image);
    // Starts from another colour to show that SetWhiteAlpha replaces red, green and blue too, not
    // just the alpha.
    p.color = Korvo::Color(10, 20, 30, 40);
    p.SetWhiteAlpha(128);
    EXPECT_EQ(p.color, Korvo::Color(255, 255, 255, 128));
    p.Draw(g, 255.0f);
    // An alpha of 0 still issues a Blit, with a fully transparent colour; fading out does not skip
    // the call.
    p.SetWhiteAlpha(0);
    p.Draw(g, 255.0f);
    p.SetWhiteAlpha(255);
    p.Draw(g, 255.0f);
    // With alpha 255 the factor of 100 has no effect, so this call equals the one before.
    p.Draw(g, 100.0f);
    EXPECT_EQ(dest.Take(), (Calls{"Blit(pic 0,0 src=0,0,8,6 #80ffffff m0)", "Blit(pic 0,0 src=0,0,8,6 #00ffffff m0)",
                                  "Blit(pic 0,0 src=0,0,8,6 #ffffffff m0)", "Blit(pic 0,0 src=0,0,8,6 #ffffffff m0)"}));
    delete image;
}

TEST(Picture, CentringUsesIntegerHalvesOfTheSourceOrTheImage)
{
    Korvo::MemoryImage* image = NamedImage(9, 7, "pic");
    RecordingImage dest(100, 100);
    Korvo::Graphics g(&dest);
    Picture p;
    p.SetImage(image);
    p.x = 20.0f;
    p.y = 30.0f;
    p.centred = true;
    p.Draw(g, 255.0f); // whole image: halves 4 and 3
    // The halves now come from the source: 5 / 2 = 2 and 3 / 2 = 1 in integers, so the picture
    // lands on 20 - 2 = 18 and 30 - 1 = 29. The image's own 9 x 7 no longer matters.
    p.srcRect = Korvo::Rect(1, 2, 5, 3);
    p.Draw(g, 255.0f); // source: halves 2 and 1
    EXPECT_EQ(dest.Take(), (Calls{"Blit(pic 16,27 src=0,0,9,7 #ffffffff m0)",
                                  "Blit(pic 18,29 src=1,2,5,3 #ffffffff m0)"}));
    // While centred, GetX and GetY add the half that Draw subtracts: 20 + 2 and 30 + 1. They
    // return the plain position once centring is off.
    EXPECT_FLOAT_EQ(p.GetX(), 22.0f);
    EXPECT_FLOAT_EQ(p.GetY(), 31.0f);
    p.centred = false;
    EXPECT_FLOAT_EQ(p.GetX(), 20.0f);
    EXPECT_FLOAT_EQ(p.GetY(), 30.0f);

    // Hidden, or without an image: nothing.
    p.visible = false;
    p.Draw(g, 255.0f);
    Picture empty;
    empty.Draw(g, 255.0f);
    EXPECT_TRUE(dest.Take().empty());
    delete image;
}

TEST(Picture, ConstructionState)
{
    Picture p;
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_FALSE(p.centred);
    EXPECT_TRUE(p.smooth);
    EXPECT_TRUE(p.image.Name().empty());
    EXPECT_EQ(p.image.Get(), nullptr);
    EXPECT_EQ(p.srcRect, Korvo::Rect());
    // Black, but with alpha 255, so a new picture is drawn in its own colours and not blackened.
    EXPECT_EQ(p.color, Korvo::Color(0, 0, 0, 255));
    EXPECT_TRUE(p.visible);
}

TEST(Picture, OwnedImageIsNeverSharedByACopy)
{
    // An owning picture: the image is its own. Under the
    // address sanitizer a second delete or a use after the owner's release
    // fails the test.
    Picture owner;
    owner.image.Own(NamedImage(4, 4, "own"), "images/own");
    owner.x = 5.0f;
    owner.color = Korvo::Color(1, 2, 3, 4);

    // A copy takes over position and colour but neither the image nor its name, so two pictures
    // cannot both delete the same image.
    Picture copy(owner);
    EXPECT_EQ(copy.image.Get(), nullptr);
    EXPECT_TRUE(copy.image.Name().empty());
    EXPECT_EQ(copy.x, 5.0f);
    EXPECT_EQ(copy.color, Korvo::Color(1, 2, 3, 4));

    Picture assigned;
    assigned = owner;
    EXPECT_EQ(assigned.image.Get(), nullptr);

    // A vector of owners survives growth: moves hand the image along.
    std::vector<Picture> pictures;
    // Moving empties the source, so the owner's destructor finds nothing to delete later.
    pictures.push_back(std::move(owner));
    EXPECT_EQ(owner.image.Get(), nullptr);
    // Enough elements to make the vector reallocate, which must move the first picture with its
    // image intact. A copy at this point would lose the image.
    for (int i = 0; i < 20; ++i)
        pictures.emplace_back();
    EXPECT_NE(pictures[0].image.Get(), nullptr);
    EXPECT_EQ(pictures[0].image.Name(), "images/own");

    // A referring picture copies its reference; nobody deletes it.
    Korvo::MemoryImage* shared = NamedImage(2, 2, "shared");
    {
        // The three pictures end with this block. The width is read after it, so a picture that
        // deleted the shared image would show up as a use of freed memory.
        Picture a;
        a.SetImage(shared);
        Picture b(a);
        Picture c;
        c = a;
        EXPECT_EQ(b.image.Get(), shared);
        EXPECT_EQ(c.image.Get(), shared);
    }
    EXPECT_EQ(shared->GetWidth(), 2);
    delete shared;
}

TEST(Picture, ReleaseDeletesOnlyAnOwnedImage)
{
    Korvo::MemoryImage* foreign = NamedImage(2, 2, "foreign");
    Picture p;
    p.SetImage(foreign);
    p.ReleaseImage();
    EXPECT_EQ(p.image.Get(), nullptr);
    EXPECT_EQ(foreign->GetWidth(), 2);
    delete foreign;

    p.image.Own(NamedImage(2, 2, "mine"), "x");
    p.ReleaseImage(); // deleted here, or the leak checker complains
    EXPECT_EQ(p.image.Get(), nullptr);
    // Releasing drops the image but keeps the name it was given.
    EXPECT_EQ(p.image.Name(), "x");
}

TEST(Picture, LoadWithoutAnApplicationGivesNoImage)
{
    Picture p;
    // The name is stored even though nothing could be loaded, and the failure shows as a null
    // image.
    p.Load("no/such/file");
    EXPECT_EQ(p.image.Name(), "no/such/file");
    EXPECT_EQ(p.image.Get(), nullptr);
}
