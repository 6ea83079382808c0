// The hidden-object rooms: "data/rooms.txt" and each room's "Items.txt", the
// draw of the set to find and when it is drawn again, which items a set
// makes active, the pixel-exact click, and the hint's choice.
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/ItemsFile.h"
#include "game/minigames/ISpy/Room.h"
#include "game/minigames/ISpy/RoomList.h"
#include "platform/system/CRand.h"
#include "tests/game/minigames/ISpy/ISpyTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace ispytest;

// Keeps a record of what a room reports, so that a test can compare the order of finds as well as
// their number. It copies the item's name rather than the pointer, so the record stays readable
// whatever becomes of the item.
class RecordingRoomListener : public RoomListener {
public:
    void OnClickMissed() override { ++misses; }
    void OnItemFound(Item_t* item, int value) override
    {
        found.push_back(item->name);
        values.push_back(value);
    }
    int misses = 0;
    std::vector<std::string> found;
    std::vector<int> values;
};

// The names come back in the order the room collects them, and the tests compare them as vectors,
// so a change of order fails them too.
std::vector<std::string> ActiveNames(const Room& room)
{
    std::vector<std::string> names;
    room.CollectActiveNames(names);
    return names;
}

// --- "data/rooms.txt" -------------------------------------------------------------

TEST(RoomsFile, EverySectionIsARoomInCaseInsensitiveNameOrderWithItsPaths)
{
    RoomFolder folder;
    // The sections stand in the file as ispy2, Attic, ispy1, so the expected order can come only
    // from sorting. A semicolon parts two sets and a comma parts the names within one.
    folder.Write("data/rooms.txt", "[ispy2]\nFolder=rooms/ispy2/\nEndX=100\nEndY=700\nSets=a, b;c\n"
                                   "[Attic]\nSets=\n[ispy1]\nFolder=rooms/ispy1/\n");
    RoomList list;
    ASSERT_TRUE(list.LoadFromFile("data/rooms.txt"));
    ASSERT_EQ(list.rooms.size(), 3u);
    ASSERT_EQ(list.infos.size(), 3u);
    EXPECT_EQ(list.rooms[0]->name, "Attic");
    EXPECT_EQ(list.rooms[1]->name, "ispy1");
    EXPECT_EQ(list.rooms[2]->name, "ispy2");
    for (const auto& room : list.rooms)
        EXPECT_FALSE(room->active);

    const RoomInfo& two = *list.infos[2];
    EXPECT_EQ(two.backPath, "rooms/ispy2/back");
    EXPECT_EQ(two.itemsPath, "rooms/ispy2/Items.txt");
    EXPECT_EQ(two.objectsPath, "rooms/ispy2/Objects.txt");
    EXPECT_EQ(two.endX, 100);
    EXPECT_EQ(two.endY, 700);
    // At this stage a set is still one string: "a, b;c" is cut at the semicolon only, and the
    // comma and the blank after it stay.
    EXPECT_EQ(two.sets, (std::vector<std::string>{"a, b", "c"}));
    // Without EndX and EndY, the centre of the screen.
    EXPECT_EQ(list.infos[1]->endX, 512);
    EXPECT_EQ(list.infos[1]->endY, 384);
    EXPECT_TRUE(list.infos[0]->sets.empty());
    // SelectRoom hands out a pointer to the room the list owns, not a copy.
    EXPECT_EQ(list.SelectRoom("ispy1"), list.rooms[1].get());
}

TEST(RoomsFile, MissingOrEmptyFileLeavesNoRoomsAndNothingToSelect)
{
    RoomFolder folder;
    // This file exists but has no section. "data/rooms.txt" is not written at all, and since the
    // scratch folder is the current one, no real file can stand in for it. Both must make the load
    // fail.
    folder.Write("data/empty.txt", "; nothing here\n");
    for (const char* path : {"data/rooms.txt", "data/empty.txt"}) {
        RoomList list;
        EXPECT_FALSE(list.LoadFromFile(path)) << path;
        EXPECT_TRUE(list.rooms.empty());
        EXPECT_EQ(list.SelectRoom("ispy1"), nullptr);
        EXPECT_EQ(list.Current(), nullptr);
    }
}

// --- "Items.txt" -------------------------------------------------------------------

TEST(ItemsFile, ItemElementsInFileOrderWithBareNamesAndPositions)
{
    RoomFolder folder;
    // Four of the six elements count. The folder part is cut at either kind of slash and the
    // extension goes too, an Item inside a Group is still read, and a missing or unreadable
    // coordinate becomes 0.
    folder.Write("Items.txt", "<?xml version=\"1.0\"?>\n<Room>\n"
                              "  <Item name=\"pics\\quill.png\" x=\"12\" y=\"34\"/>\n"
                              "  <Object name=\"ignored\" x=\"1\" y=\"1\"/>\n"
                              "  <Group><Item name=\"sub/key.tga\" x=\"-5\" y=\"oops\"></Item></Group>\n"
                              "  <item name=\"lower-case tag is not an item\"/>\n"
                              "  <Item name=\"lamp\"/>\n"
                              "  <Item name=\"far\" x=\"2147483648\" y=\"-99999999\"/>\n"
                              "</Room>\n");
    std::vector<std::unique_ptr<Item_t>> items;
    std::string error;
    ASSERT_EQ(ispy::ReadItemsFile("Items.txt", items, error), ispy::ItemsResult::Read) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(items.size(), 4u);
    // The coordinates expected after clamping to 1 << 20, that is 1048576, either way: 2147483648,
    // one more than a 32-bit int holds, becomes 1048576, and -99999999 becomes -1048576.
    struct Expect {
        const char* name;
        float x, y;
    };
    // A coordinate far off any screen is taken as the bound.
    const Expect expected[] = {{"quill", 12, 34}, {"key", -5, 0}, {"lamp", 0, 0}, {"far", 1 << 20, -(1 << 20)}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i]->name, expected[i].name);
        EXPECT_EQ(items[i]->imageName, expected[i].name);
        EXPECT_TRUE(items[i]->readyImageName.empty());
        EXPECT_EQ(items[i]->x, expected[i].x);
        // Reading sets the home position along with the current one. Activation later puts a moved
        // item back there, so the two must start equal.
        EXPECT_EQ(items[i]->homeX, expected[i].x);
        EXPECT_EQ(items[i]->y, expected[i].y);
        EXPECT_EQ(items[i]->homeY, expected[i].y);
        EXPECT_FALSE(items[i]->found);
    }
}

TEST(ItemsFile, MalformedHugeOrCrowdedFilesGiveNoItemsAndSayWhy)
{
    RoomFolder folder;
    std::string crowded = "<Items>";
    // The <= is meant: it writes kMaxItems + 1 items, one more than is allowed.
    for (int i = 0; i <= ispy::kMaxItems; ++i)
        crowded += "<Item name=\"i" + std::to_string(i) + "\"/>";
    crowded += "</Items>";
    // Blanks alone fill the whole byte limit and the tags push it over. The text is still
    // well-formed and has no items, so its size is the one reason to refuse it.
    std::string huge = "<Items>" + std::string(static_cast<size_t>(ispy::kMaxItemsFileBytes), ' ') + "</Items>";
    struct Case {
        const char* file;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"bad.txt", "<Items>\n<Item name=\"a\" x=\"1/>\n<Item name=\"b\"/>\n", "not well-formed"},
        {"huge.txt", huge, "too big"},
        {"crowded.txt", crowded, "more than 256 items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::WriteFile(folder.dir / c.file, c.text);
        std::vector<std::unique_ptr<Item_t>> items;
        // An item is put in beforehand, so the check below shows that a refused file empties the
        // vector and does not merely add nothing.
        items.push_back(std::make_unique<Item_t>());
        std::string error;
        EXPECT_EQ(ispy::ReadItemsFile(c.file, items, error), ispy::ItemsResult::Refused);
        EXPECT_TRUE(items.empty());
        // The message must name the file as well as the reason.
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::vector<std::unique_ptr<Item_t>> items;
    std::string error;
    // A missing file is a result of its own, apart from Refused, and leaves no error text.
    EXPECT_EQ(ispy::ReadItemsFile("nothing.txt", items, error), ispy::ItemsResult::Missing);
    EXPECT_TRUE(error.empty());
}

TEST(ItemsFile, ARoomWithABrokenListHasNoItemsAndKnowsIt)
{
    RoomFolder folder;
    folder.Write("data/rooms.txt", "[r]\nFolder=r/\nSets=a\n");
    folder.Write("r/Items.txt", "<Items><Item name=\"a\" x=\"1\"");
    RoomList list;
    // The room list itself is sound, so loading it succeeds. The broken item list shows only on
    // the room, through HasItemsError.
    ASSERT_TRUE(list.LoadFromFile("data/rooms.txt"));
    list.ActivateRooms({"r"}, true);
    Room* room = list.SelectRoom("r");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->HasItemsError());
    EXPECT_TRUE(room->items.empty());
    EXPECT_EQ(room->CountRemaining(), 0);
}

// --- Sets ---------------------------------------------------------------------------

struct TwoRooms : ::testing::Test {
    // Writes three rooms. "bare" shares the folder of "one", so it has the same six items but no
    // set to draw from.
    TwoRooms()
    {
        folder.Write("data/rooms.txt", "[one]\nFolder=one/\nSets=a,b;c,d;e,f\n"
                                       "[two]\nFolder=two/\nSets=x\n[bare]\nFolder=one/\nSets=\n");
        folder.Write("one/Items.txt", ItemsXml({"a", "b", "c", "d", "e", "f"}));
        folder.Write("two/Items.txt", ItemsXml({"x", "y"}));
        // An EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(list.LoadFromFile("data/rooms.txt"));
    }
    // The result is dereferenced unchecked, so pass only names that the constructor wrote.
    Room& Named(const std::string& name) { return *list.SelectRoom(name); }

    // The folder must be declared before the list: it is then made first and removed last, so the
    // scratch folder is the current one for the list's whole life.
    RoomFolder folder;
    RoomList list;
};

TEST_F(TwoRooms, ActivationDrawsASetAndMakesOnlyItsItemsActive)
{
    platform::CSRand(7);
    list.ActivateRooms({"one"}, true);
    Room& one = Named("one");
    EXPECT_TRUE(one.active);
    EXPECT_FALSE(Named("two").active);
    ASSERT_EQ(one.items.size(), 6u);
    ASSERT_EQ(one.sets.size(), 3u);
    ASSERT_GE(one.chosenSet, 0);
    ASSERT_LT(one.chosenSet, 3);
    // chosenSet is an index into sets: if 1 is drawn, the active names are "c" and "d", and two
    // items remain to be found.
    EXPECT_EQ(ActiveNames(one), one.sets[static_cast<size_t>(one.chosenSet)]);
    EXPECT_EQ(one.CountRemaining(), 2);
    for (const auto& item : one.items)
        EXPECT_TRUE(item->listed);
}

TEST_F(TwoRooms, EverySetCanBeDrawnAndNeverOnePastTheLast)
{
    std::set<int> drawn;
    for (uint32_t seed = 1; seed < 200; ++seed) {
        platform::CSRand(seed);
        list.ActivateRooms({"two"}, true); // "one" turns inactive, so the next is drawn afresh
        list.ActivateRooms({"one"}, true);
        drawn.insert(Named("one").chosenSet);
    }
    // Comparing the whole set checks both ends at once: each of the three indexes must turn up
    // over the 199 seeds, and an index of -1 or 3 would fail.
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST_F(TwoRooms, PlayingTheSameRoomAgainKeepsItsSetAndClearsWhatWasFound)
{
    platform::CSRand(3);
    list.ActivateRooms({"one"}, true);
    // The reference stays good across the activations below, because they reuse the room object
    // that the list owns.
    Room& one = Named("one");
    const int chosen = one.chosenSet;
    const std::vector<std::string> names = ActiveNames(one);
    for (auto& item : one.items)
        if (item->active)
            item->found = true;
    // Moves the first item off its place, so that the last check can tell whether activation puts
    // it back at its home position.
    one.items[0]->x = 999;
    // A new seed before each activation would let a fresh draw land on another set, so 39 equal
    // results show that none is taken.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        platform::CSRand(seed);
        list.ActivateRooms({"one"}, true);
        EXPECT_EQ(one.chosenSet, chosen);
    }
    EXPECT_EQ(ActiveNames(one), names);
    EXPECT_EQ(one.CountRemaining(), 2);
    EXPECT_EQ(one.items[0]->x, one.items[0]->homeX);
}

TEST_F(TwoRooms, AnotherRoomInBetweenMakesTheNextGameDrawAgain)
{
    // Find seeds that draw different sets for the two activations: the
    // second draw must be taken, not the first one kept.
    platform::CSRand(1);
    list.ActivateRooms({"one"}, true);
    const int first = Named("one").chosenSet;
    int again = first;
    // The loop ends at the first seed whose draw differs. If the old set were kept, "again" would
    // still equal "first" after the last seed, and the final check would fail.
    for (uint32_t seed = 2; seed < 100 && again == first; ++seed) {
        platform::CSRand(seed);
        list.ActivateRooms({"two"}, true);
        EXPECT_FALSE(Named("one").active);
        // A room that turns inactive drops its items. They are read again at its next activation,
        // so pointers to them must not be kept across a change of room.
        EXPECT_TRUE(Named("one").items.empty());
        list.ActivateRooms({"one"}, true);
        again = Named("one").chosenSet;
    }
    EXPECT_NE(again, first);
}

TEST_F(TwoRooms, ARoomWithoutSetsHasNothingToFind)
{
    list.ActivateRooms({"bare"}, true);
    Room& bare = Named("bare");
    EXPECT_EQ(bare.items.size(), 6u);
    EXPECT_TRUE(bare.sets.empty());
    EXPECT_TRUE(ActiveNames(bare).empty());
    EXPECT_EQ(bare.CountRemaining(), 0);
    EXPECT_EQ(bare.PickHintItem(), nullptr);
    // With a 50 x 50 picture, item "a" at (0, 0) covers the click at (5, 5). The miss therefore
    // comes from the item not being active, not from a lack of pixels.
    GivePictures(bare, 50, 50);
    RecordingRoomListener heard;
    bare.listener = &heard;
    bare.Click(5, 5);
    EXPECT_TRUE(heard.found.empty());
    EXPECT_EQ(heard.misses, 1);
}

TEST_F(TwoRooms, ApplySetSkipsUnknownNamesAndCountsARepeatedNameOnce)
{
    list.ActivateRooms({"one"}, true);
    Room& one = Named("one");
    struct Case {
        std::vector<std::string> set;
        std::vector<std::string> active;
    };
    const Case cases[] = {
        {{"a", "a", "c"}, {"a", "c"}},
        {{"nothing", "f", "zz"}, {"f"}},
        {{}, {}},
        {{"F", "e "}, {}}, // names are compared exactly
    };
    for (const Case& c : cases) {
        // Puts the set in place directly, without a draw, so that ApplySet is tested alone.
        one.sets = {c.set};
        one.chosenSet = 0;
        // Item "b" is in none of the cases, so the check below shows that ApplySet clears the
        // found mark of items outside the set too.
        one.items[1]->found = true;
        one.ApplySet();
        EXPECT_EQ(ActiveNames(one), c.active);
        EXPECT_EQ(one.CountRemaining(), static_cast<int>(c.active.size()));
        EXPECT_FALSE(one.items[1]->found);
    }
    // A chosen set beyond the list (the sets emptied) leaves nothing active.
    one.sets.clear();
    // Index 2 now points past an empty list, and ApplySet must check the range before it reads the
    // set.
    one.chosenSet = 2;
    one.ApplySet();
    EXPECT_TRUE(ActiveNames(one).empty());
}

// --- Clicks -------------------------------------------------------------------------

// Three items: "under" and "over" overlap (over is later in the file and
// drawn on top); "ring" is opaque only on its edge.
struct ClickRoom : ::testing::Test {
    // Builds the room by hand, with no files and no activation, so the flags that these would set
    // are set here. "idle" alone is then made inactive.
    ClickRoom() : room("r")
    {
        for (const char* name : {"under", "over", "ring", "idle"}) {
            auto item = std::make_unique<Item_t>();
            item->name = name;
            item->active = true;
            item->listed = true;
            room.items.push_back(std::move(item));
        }
        Place(0, 100, 100, OpaquePicture(40, 40));
        // "under" covers 100 to 139 both ways and "over" 120 to 159, so they share the square from
        // 120 to 139.
        Place(1, 120, 120, OpaquePicture(40, 40));
        // Pixels 3 to 26 are transparent both ways, which leaves an opaque border three pixels
        // wide.
        Place(2, 300, 300, PictureWithHoles(30, 30, [](int x, int y) { return x > 2 && x < 27 && y > 2 && y < 27; }));
        Place(3, 500, 500, OpaquePicture(20, 20));
        room.items[3]->active = false;
        room.listener = &heard;
    }
    // Sets the home position as well, as reading "Items.txt" would, and hands the picture over to
    // the item.
    void Place(size_t i, int x, int y, std::unique_ptr<Korvo::MemoryImage> picture)
    {
        room.items[i]->SetPosition(x, y);
        room.items[i]->homeX = static_cast<float>(x);
        room.items[i]->homeY = static_cast<float>(y);
        room.items[i]->SetImage(std::move(picture));
    }

    Room room;
    RecordingRoomListener heard;
};

TEST_F(ClickRoom, AClickFindsWhatItsPixelShows)
{
    struct Case {
        int x, y;
        const char* found; // null: a miss
    };
    const Case cases[] = {
        {100, 100, "under"},   // the top-left pixel
        {139, 139, "under"},   // the overlap: the earlier item in the file wins
        {140, 140, "over"},    // just past "under"
        {159, 159, "over"},    // the last pixel
        {160, 160, nullptr},   // one past it
        {99, 110, nullptr},
        {301, 301, "ring"},    // the opaque edge
        {315, 315, nullptr},   // the transparent middle, inside the rectangle
        {505, 505, nullptr},   // opaque, but not in the set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Clears the finds of the case before, since a found item no longer takes clicks and would
        // change the next result.
        for (auto& item : room.items)
            item->found = false;
        // Assigns to the same object, so the room's listener pointer stays valid while the record
        // starts empty.
        heard = RecordingRoomListener();
        room.Click(c.x, c.y);
        if (c.found == nullptr) {
            EXPECT_TRUE(heard.found.empty());
            EXPECT_EQ(heard.misses, 1);
        } else {
            EXPECT_EQ(heard.found, std::vector<std::string>{c.found});
            EXPECT_EQ(heard.values, std::vector<int>{0});
            EXPECT_EQ(heard.misses, 0);
        }
    }
}

TEST_F(ClickRoom, AFoundItemLetsTheOneBelowBeFoundAndIsNotFoundTwice)
{
    // (130, 130) lies in the overlap: the first click finds "under", the second "over", and the
    // third finds nothing and counts as the one miss. Of the three active items only "ring" is
    // left.
    room.Click(130, 130);
    room.Click(130, 130);
    room.Click(130, 130);
    EXPECT_EQ(heard.found, (std::vector<std::string>{"under", "over"}));
    EXPECT_EQ(heard.misses, 1);
    EXPECT_EQ(room.CountRemaining(), 1);
}

TEST_F(ClickRoom, AnItemThatIsNotListedCannotBeClicked)
{
    room.items[0]->listed = false;
    // Only "under" covers (110, 110), as "over" starts at 120, so no other item can take the click
    // in its place.
    room.Click(110, 110);
    EXPECT_TRUE(heard.found.empty());
    EXPECT_EQ(heard.misses, 1);
}

TEST_F(ClickRoom, AnItemWithoutAPictureIsNeverHit)
{
    // (100, 100) is a hit while the picture is there. Without one there is no pixel to test, and
    // the position alone is not enough.
    room.items[0]->ReleaseImages();
    EXPECT_FALSE(room.items[0]->HitTest(100, 100));
}

// --- Hints ----------------------------------------------------------------------------

TEST_F(ClickRoom, AHintNeverNamesAFoundOrInactiveItem)
{
    room.items[0]->found = true;
    std::set<std::string> hinted;
    for (uint32_t seed = 1; seed < 300; ++seed) {
        platform::CSRand(seed);
        Item_t* item = room.PickHintItem();
        ASSERT_NE(item, nullptr);
        hinted.insert(item->name);
    }
    // "under" is found and "idle" inactive, so neither may turn up, while both of the others must
    // within the 299 seeds.
    EXPECT_EQ(hinted, (std::set<std::string>{"over", "ring"}));
    room.items[1]->found = true;
    // "ring" is still active and not found, but an unlisted item is not hinted at either. With
    // "over" found as well, nothing is left and the result is null.
    room.items[2]->listed = false;
    EXPECT_EQ(room.PickHintItem(), nullptr);
}

TEST_F(ClickRoom, ClearFoundBringsEveryItemBack)
{
    room.Click(110, 110);
    // (150, 150) lies beyond "under", so this click finds "over".
    room.Click(150, 150);
    EXPECT_EQ(room.CountRemaining(), 1);
    room.ClearFound();
    // Three and not four: clearing the found marks does not make "idle" active.
    EXPECT_EQ(room.CountRemaining(), 3);
}

} // namespace
