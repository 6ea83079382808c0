// The resource-id table: names and ids both ways, and the extraction of the
// slots of a group from a resource manager.
#include "game/base/ResourceIds.h"

#include "framework/resources/ResourceManager.h"
#include "graphics/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Korvo::Font;
using Korvo::ResourceManager;
using Korvo::ResourceManagerException;
using Korvo::SharedImageRef;

// The fixed numbers hold the table's order still: a resource put in the middle shifts the ids
// after it and fails here. IMAGE_HELP_BACK, at 112, has the last valid id, and RESOURCE_ID_MAX is
// one past it.
TEST(ResourceIds, NamesAndIdsBothWays)
{
    EXPECT_EQ(GetResourceIdByName("FONT_DEFAULT"), 0);
    EXPECT_EQ(GetResourceIdByName("IMAGE_TITLE_BACK"), 12);
    EXPECT_EQ(GetResourceIdByName("SOUND_TIMER"), 15);
    EXPECT_EQ(GetResourceIdByName("IMAGE_HELP_BACK"), 112);
    // Lookup is case-sensitive, and a name the table lacks gives RESOURCE_ID_MAX rather than -1,
    // so a caller has to test against that bound.
    EXPECT_EQ(GetResourceIdByName("font_default"), RESOURCE_ID_MAX);
    EXPECT_EQ(GetResourceIdByName(""), RESOURCE_ID_MAX);
    EXPECT_EQ(RESOURCE_ID_MAX, 113);
    EXPECT_EQ(GetResourceName(113), "");
    EXPECT_EQ(GetResourceName(-1), "");
    EXPECT_EQ(GetResourceName(0), "FONT_DEFAULT");
    // Every id's name leads back to the id, and no two ids share a name.
    std::set<std::string> names;
    for (int id = 0; id < RESOURCE_ID_MAX; ++id) {
        EXPECT_EQ(GetResourceIdByName(GetResourceName(id)), id) << id;
        names.insert(GetResourceName(id));
    }
    // The set keeps equal names once, so a shared name would leave fewer than 113.
    EXPECT_EQ(names.size(), 113u);
}

TEST(ResourceIds, TellFontsAndImagesApart)
{
    for (int id = 0; id < RESOURCE_ID_MAX; ++id) {
        const std::string name = GetResourceName(id);
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // comparison works both ways: a SOUND_ name must be refused by both functions.
        EXPECT_EQ(IsFontId(id), name.rfind("FONT_", 0) == 0) << name;
        EXPECT_EQ(IsImageId(id), name.rfind("IMAGE_", 0) == 0) << name;
    }
    EXPECT_TRUE(IsFontId(FONT_NUMBERS));
    EXPECT_FALSE(IsFontId(IMAGE_CUSTOM_POINTER));
    EXPECT_FALSE(IsImageId(SOUND_TIMER));
    for (int outside : {-1, int(RESOURCE_ID_MAX), 1000}) {
        EXPECT_FALSE(IsFontId(outside));
        EXPECT_FALSE(IsImageId(outside));
    }
}

// Holds every name except those it is told to miss, and records what was
// asked of it in order.
class FakeManager : public ResourceManager {
public:
    FakeManager() : ResourceManager(nullptr) {}
    SharedImageRef GetImageThrow(const std::string& id) override
    {
        Ask(id, "Image");
        // The reference is empty, so a filled image slot looks like an unfilled one here; images
        // are judged by mAsked and mKinds instead.
        return SharedImageRef();
    }
    int GetSoundThrow(const std::string& id) override
    {
        Ask(id, "Sound");
        // Ask has already added the name, so the first request gives 41 and the third 43: never
        // -1, which marks an empty sound slot.
        return 40 + int(mAsked.size());
    }
    Font* GetFontThrow(const std::string& id) override
    {
        Ask(id, "Font");
        // The address only has to differ from null. No Font lives there, so nothing may
        // dereference it.
        return reinterpret_cast<Font*>(&mFontStandIn);
    }

    std::set<std::string> mMissing;
    std::vector<std::string> mAsked;
    std::vector<std::string> mKinds;
    int mFontStandIn = 0;

private:
    void Ask(const std::string& id, const char* kind)
    {
        // The name is recorded before the check, so a missing one is still the last entry of
        // mAsked. Fail comes before the throw because the exception takes its text from
        // GetErrorText.
        mAsked.push_back(id);
        mKinds.push_back(kind);
        if (mMissing.count(id) != 0) {
            Fail(std::string(kind) + " resource not found: " + id);
            throw ResourceManagerException(GetErrorText());
        }
    }
};

class ResourceExtraction : public ::testing::Test {
protected:
    // The slots are global, so they are cleared on both sides of a test: a font left by one would
    // otherwise satisfy the null checks of the next, or point into a manager that is gone.
    ResourceExtraction() { ClearResourceSlots(); }
    ~ResourceExtraction() override { ClearResourceSlots(); }
    FakeManager mManager;
};

TEST_F(ResourceExtraction, EachGroupFillsItsOwnIdsByKind)
{
    ASSERT_TRUE(ExtractInitResources(mManager));
    ASSERT_EQ(mManager.mAsked.size(), 12u);
    // This group is asked for in the order of the ids, so an index into mAsked is the id itself: 0
    // to 7 are fonts, 8 to 11 images.
    for (int id = 0; id < 12; ++id) {
        EXPECT_EQ(mManager.mAsked[id], GetResourceName(id));
        EXPECT_EQ(mManager.mKinds[id], id < 8 ? "Font" : "Image");
    }
    EXPECT_NE(GetFontById(FONT_NUMBERS), nullptr);

    mManager.mAsked.clear();
    ASSERT_TRUE(ExtractTitleScreenResources(mManager));
    EXPECT_EQ(mManager.mAsked, (std::vector<std::string>{"IMAGE_TITLE_BACK", "IMAGE_TITLE_PROGRESS"}));

    mManager.mAsked.clear();
    ASSERT_TRUE(ExtractGameResources(mManager));
    ASSERT_EQ(mManager.mAsked.size(), 99u);
    EXPECT_EQ(mManager.mAsked.front(), "IMAGE_BANKA");
    EXPECT_EQ(mManager.mAsked.back(), "SOUND_TIMER");
    // The game's group goes by name, not by id: SOUND_TIMER has id 15 and yet comes last.
    EXPECT_TRUE(std::is_sorted(mManager.mAsked.begin(), mManager.mAsked.end()));
    EXPECT_NE(GetSoundById(SOUND_MUTATOR), -1);
    EXPECT_NE(GetSoundById(SOUND_TIMER), -1);
    // None of the first two groups' ids is asked for again.
    for (const std::string& name : mManager.mAsked)
        EXPECT_GE(GetResourceIdByName(name), 14) << name;
}

TEST_F(ResourceExtraction, AMissingNameStopsTheGroupAndNamesItInTheError)
{
    mManager.mMissing = {"SOUND_MUTATOR"};
    // The manager's exception must end inside the extraction, which reports it as false.
    EXPECT_FALSE(ExtractGameResources(mManager));
    EXPECT_EQ(mManager.mAsked.back(), "SOUND_MUTATOR");
    EXPECT_EQ(GetSoundById(SOUND_MUTATOR), -1);
    EXPECT_EQ(GetSoundById(SOUND_TIMER), -1); // after it: never reached
    EXPECT_TRUE(mManager.HadError());
    EXPECT_NE(mManager.GetErrorText().find("SOUND_MUTATOR"), std::string::npos);

    // A second manager brings a fresh error state and list, while the slots stay the shared ones.
    // What was filled before the failure is not rolled back.
    FakeManager init;
    init.mMissing = {"FONT_DEFAULT12"};
    EXPECT_FALSE(ExtractInitResources(init));
    EXPECT_NE(GetFontById(FONT_DEFAULTBOLD), nullptr); // before it: filled
    EXPECT_EQ(GetFontById(FONT_DEFAULT12), nullptr);
    EXPECT_EQ(GetFontById(FONT_NUMBERS), nullptr);
}

TEST_F(ResourceExtraction, IdsOutsideTheTableGiveAnEmptySlot)
{
    // Filling the fonts first gives the checks their force: a lookup that fell back to slot 0
    // would now return a font.
    ASSERT_TRUE(ExtractInitResources(mManager));
    EXPECT_EQ(GetResourceById(RESOURCE_ID_MAX).mFont, nullptr);
    EXPECT_EQ(GetResourceById(-5).mSound, -1);
    EXPECT_EQ(GetImageById(500), nullptr);
}

} // namespace
