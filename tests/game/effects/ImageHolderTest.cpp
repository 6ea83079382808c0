// The owned-or-borrowed image of pictures: an owned image is deleted once
// and never shared by a copy, a move hands it over, a borrowed one is never
// deleted.
#include "game/effects/ImageHolder.h"

#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Counts the images alive, so a leak or a second delete shows in the count
// (and a second delete under the address sanitizer).
class CountedImage : public Korvo::MemoryImage {
public:
    CountedImage() : MemoryImage(nullptr) { ++sAlive; }
    ~CountedImage() override { --sAlive; }
    static int sAlive;
};
int CountedImage::sAlive = 0;

class ImageHolderTest : public ::testing::Test {
protected:
    void SetUp() override { CountedImage::sAlive = 0; }
    void TearDown() override { EXPECT_EQ(CountedImage::sAlive, 0); }
};

TEST_F(ImageHolderTest, AnOwnedImageIsDeletedOnceAndNeverSharedByACopy)
{
    {
        ImageHolder owner;
        CountedImage* image = new CountedImage();
        owner.Own(image, "images/own");
        EXPECT_TRUE(owner.Owns());

        ImageHolder copy(owner);
        EXPECT_EQ(copy.Get(), nullptr);
        EXPECT_TRUE(copy.Name().empty());
        EXPECT_FALSE(copy.Owns());
        ImageHolder assigned;
        assigned.Own(new CountedImage(), "images/other");
        assigned = owner; // its own image goes, the owner's stays with the owner
        EXPECT_EQ(assigned.Get(), nullptr);
        EXPECT_EQ(CountedImage::sAlive, 1);

        // A vector of owners survives growth: moves hand the image along.
        std::vector<ImageHolder> holders;
        holders.push_back(std::move(owner));
        EXPECT_EQ(owner.Get(), nullptr);
        EXPECT_FALSE(owner.Owns());
        for (int i = 0; i < 20; ++i)
            holders.emplace_back();
        EXPECT_EQ(holders[0].Get(), image);
        EXPECT_EQ(holders[0].Name(), "images/own");
        EXPECT_TRUE(holders[0].Owns());

        // Moving onto an owner deletes what it owned.
        ImageHolder target;
        target.Own(new CountedImage(), "images/target");
        target = std::move(holders[0]);
        EXPECT_EQ(target.Get(), image);
        EXPECT_EQ(CountedImage::sAlive, 1);

        // Owning the same image again changes nothing.
        target.Own(image, "images/renamed");
        EXPECT_EQ(target.Get(), image);
        EXPECT_EQ(CountedImage::sAlive, 1);
    }
    EXPECT_EQ(CountedImage::sAlive, 0);
}

TEST_F(ImageHolderTest, ABorrowedImageIsSharedByCopiesAndNeverDeleted)
{
    CountedImage* shared = new CountedImage();
    {
        ImageHolder a;
        a.Borrow(shared);
        EXPECT_FALSE(a.Owns());
        ImageHolder b(a);
        ImageHolder c;
        c = a;
        ImageHolder d(std::move(b));
        EXPECT_EQ(c.Get(), shared);
        EXPECT_EQ(d.Get(), shared);
        EXPECT_EQ(b.Get(), nullptr);
        a.Release();
        EXPECT_EQ(a.Get(), nullptr);
    }
    EXPECT_EQ(CountedImage::sAlive, 1);
    delete shared;
}

TEST_F(ImageHolderTest, BorrowingInPlaceOfAnOwnedImageDeletesTheOwnedOne)
{
    // Before, a picture that had loaded its image and was then given a
    // foreign one lost its own image and deleted the foreign one later.
    CountedImage* foreign = new CountedImage();
    {
        ImageHolder holder;
        holder.Own(new CountedImage(), "images/own");
        holder.Borrow(foreign);
        EXPECT_EQ(CountedImage::sAlive, 1);
        EXPECT_TRUE(holder.Name().empty());
        EXPECT_EQ(holder.Get(), foreign);
    }
    EXPECT_EQ(CountedImage::sAlive, 1);
    delete foreign;
}

TEST_F(ImageHolderTest, ReleaseKeepsTheNameAndALoadWithoutAnApplicationGivesNoImage)
{
    ImageHolder holder;
    holder.Own(new CountedImage(), "images/mine");
    holder.Release();
    EXPECT_EQ(CountedImage::sAlive, 0);
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(holder.Name(), "images/mine");

    holder.Load("no/such/file");
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(holder.Name(), "no/such/file");
}

} // namespace
