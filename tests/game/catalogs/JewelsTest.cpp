// The jewel kinds: one a section of the catalog, and where their pictures
// come from.
#include "core/IniFile.h"
#include "game/catalogs/JewelCatalog.h"
#include "graphics/MemoryImage.h"
#include "tests/game/catalogs/RunningApp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace catalogtest {
namespace {

TEST(JewelKinds, OneKindPerSectionWithItsImageNameAndPlace)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "jewels.txt", "[ruby]\r\nImage=ruby\r\n[amber]\r\nImage=IMAGE_RING_RED\r\n[Plain]\r\n");
    JewelCatalog catalog;
    catalog.Load(dir / "jewels.txt");
    ASSERT_EQ(catalog.mTypes.size(), 3u);
    // The ini reader hands the sections over in case-insensitive name order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"amber", "IMAGE_RING_RED"}, {"Plain", ""}, {"ruby", "ruby"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(catalog.mTypes[i].mName, expected[i].first);
        EXPECT_EQ(catalog.mTypes[i].mImageName, expected[i].second);
        EXPECT_EQ(catalog.mTypes[i].mIndex, int(i));
        EXPECT_EQ(catalog.mTypes[i].GetImage(), nullptr);
    }
    EXPECT_EQ(catalog.Find("ruby"), &catalog.mTypes[2]);
    // Exact bytes.
    EXPECT_EQ(catalog.Find("Ruby"), nullptr);
    EXPECT_EQ(catalog.Find("plain"), nullptr);

    catalog.Load(dir / "gone.txt");
    EXPECT_TRUE(catalog.mTypes.empty());
}

TEST(JewelKinds, APictureIsAResourceByItsIdNameOrAFileUnderImagesJewels)
{
    RunningApp running;
    KorvoTest::WritePicture(running.env.mDir / "images/jewels/ruby.png", 12, 9);
    testsupport::WriteFile(running.env.mDir / "jewels.txt",
                           "[ruby]\r\nImage=ruby\r\n[ring]\r\nImage=IMAGE_RING_RED\r\n[lost]\r\nImage=lost\r\n");
    JewelCatalog catalog;
    catalog.Load("jewels.txt");
    catalog.ResolveImages();
    const JewelType* ruby = catalog.Find("ruby");
    ASSERT_NE(ruby, nullptr);
    ASSERT_NE(ruby->GetImage(), nullptr);
    EXPECT_EQ(ruby->GetImage()->GetWidth(), 12);
    EXPECT_TRUE(ruby->mImage.Owns());
    // A resource id's name is never looked for as a file; its slot is empty
    // here, as before the resources are extracted.
    EXPECT_FALSE(catalog.Find("ring")->mImage.Owns());
    EXPECT_EQ(catalog.Find("ring")->GetImage(), nullptr);
    EXPECT_EQ(catalog.Find("lost")->GetImage(), nullptr);
}

} // namespace
} // namespace catalogtest
