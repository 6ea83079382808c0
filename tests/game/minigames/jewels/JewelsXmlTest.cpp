// Reading "data/jewels.xml": what a good file gives, and that a broken,
// oversized or unplayable one gives no board and a message saying where.
#include "game/minigames/jewels/JewelsXml.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the text in a file of its own and reads it back through JewelsXml::Read, so the tests go
// through the file-opening road as well as the parsing. The file is named jewels.xml because the
// failure tests look for "jewels.xml:" in the message. The directory object has to live until Read
// returns, which is why it is a local here.
bool ReadText(const std::string& text, JewelsXmlBoard& board, std::string& error)
{
    testsupport::TempDir dir;
    const std::string path = dir / "jewels.xml";
    testsupport::WriteFile(path, text);
    return JewelsXml::Read(path, board, error);
}

} // namespace

TEST(JewelsXml, ReadsJewelsWithTheirPlacesAndStonesInFileOrder)
{
    // The second jewel carries the awkward values: a negative X, a Y beyond the limit, a stone
    // whose X is no number and which has no Y, and a stone that lists its places in another order
    // than the jewel does.
    const std::string text = R"(<?xml version="1.0"?>
<Jewels>
  <!-- a pendant that can be moved -->
  <Jewel X="40" Y="50" Image="clasp" Removable="">
    <Place X="60" Y="70"/>
    <Stone X="1" Y="2" Image="amber"><Place X="60" Y="70"/></Stone>
  </Jewel>
  <Jewel X="-5" Y="99999999" Image="amulet_frame" Removable="no">
    <Place X="10" Y="20"/>
    <Place X="30" Y="40"/>
    <Stone X="7" Y="8" Image="jade">
      <Place X="30" Y="40"/>
      <Place X="10" Y="20"/>
    </Stone>
    <Stone X="x" Image="pearl"><Place X="10" Y="20"/></Stone>
  </Jewel>
</Jewels>
)";
    JewelsXmlBoard board;
    std::string error;
    // The checks below index into the jewels, so a failed read has to end the test here.
    ASSERT_TRUE(ReadText(text, board, error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(board.jewels.size(), 2u);
    const JewelsXmlJewel& clasp = board.jewels[0];
    EXPECT_EQ(clasp.image, "clasp");
    EXPECT_TRUE(clasp.movable);
    EXPECT_EQ(clasp.x, 40);
    ASSERT_EQ(clasp.stones.size(), 1u);
    const JewelsXmlJewel& amulet = board.jewels[1];
    EXPECT_FALSE(amulet.movable);
    EXPECT_EQ(amulet.x, -5);
    EXPECT_EQ(amulet.y, JewelsXml::kMaxCoordinate); // clamped, not overflowed
    ASSERT_EQ(amulet.places.size(), 2u);
    EXPECT_EQ(amulet.places[1].x, 30);
    ASSERT_EQ(amulet.stones.size(), 2u);
    EXPECT_EQ(amulet.stones[0].image, "jade");
    ASSERT_EQ(amulet.stones[0].places.size(), 2u);
    // The jade names (30, 40) first although the jewel lists it second, so a 40 here shows that a
    // stone keeps its own order.
    EXPECT_EQ(amulet.stones[0].places[0].y, 40);
    // Numbers read as atoi does: a missing or bad one is 0.
    EXPECT_EQ(amulet.stones[1].x, 0);
    EXPECT_EQ(amulet.stones[1].y, 0);
    // The count runs over all jewels: one stone in the clasp and two in the amulet.
    EXPECT_EQ(board.StoneCount(), 3u);
}

TEST(JewelsXml, ABrokenOrUnplayableFileGivesNoBoardAndSaysWhere)
{
    // This stone's only place is (1, 1), the same as the jewel's place below, so the two together
    // with a closed jewel are playable and a case fails for the fault it adds.
    const std::string stone = R"(<Stone X="0" Y="0" Image="s"><Place X="1" Y="1"/></Stone>)";
    const std::string place = R"(<Place X="1" Y="1"/>)";
    const std::string jewelOpen = R"(<Jewel X="0" Y="0" Image="j">)";
    // Each pair is the file's text and a part of the message it must give. In the first "can never
    // be placed" case the jewel offers (2, 2) while the stone takes only (1, 1); in the second the
    // stone names no place at all.
    const std::string cases[][2] = {
        {jewelOpen + place + stone, "not closed"},
        {jewelOpen + place + stone + "</Stone>", "Doesn't Match"},
        {stone, "a Stone outside a Jewel"},
        {"<Root>" + place + "</Root>", "a Place outside"},
        {jewelOpen + jewelOpen + "</Jewel></Jewel>", "a Jewel inside a Jewel"},
        {jewelOpen + R"(<Place X="1" Y="1"><Stone/></Place></Jewel>)", "a Place holds no elements"},
        {jewelOpen + "<Ring/></Jewel>", "unknown element 'Ring'"},
        {"<Jewels></Jewels>", "no Jewel"},
        {jewelOpen + place + "</Jewel>", "no Stone"},
        {jewelOpen + R"(<Place X="2" Y="2"/>)" + stone + "</Jewel>", "can never be placed"},
        {jewelOpen + place + R"(<Stone X="0" Y="0" Image="s"/></Jewel>)", "can never be placed"},
        {R"(<Jewel X="0" Y="0">)" + place + stone + "</Jewel>", "without an Image"},
        {R"(<Jewel X="0" Y="0" Image="../../secret">)" + place + stone + "</Jewel>", "leaves the folder"},
        {R"(<Jewel X="0" Y="0" Image="/etc/passwd">)" + place + stone + "</Jewel>", "leaves the folder"},
        {"<Jewel <", "Unexpected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        JewelsXmlBoard board;
        board.jewels.resize(1); // what was there before is cleared
        std::string error;
        EXPECT_FALSE(ReadText(c[0], board, error));
        EXPECT_TRUE(board.jewels.empty());
        EXPECT_NE(error.find("jewels.xml:"), std::string::npos) << error;
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
    }
}

TEST(JewelsXml, LimitsKeepAHugeFileOut)
{
    JewelsXmlBoard board;
    std::string error;
    EXPECT_FALSE(ReadText(std::string(JewelsXml::kMaxFileBytes + 1, ' '), board, error));
    EXPECT_NE(error.find("more than the"), std::string::npos) << error;

    std::string many;
    // The <= makes one jewel more than the limit, 65 against 64. They have no stones either, so
    // the limit must be reported ahead of that fault.
    for (std::size_t i = 0; i <= JewelsXml::kMaxJewels; ++i)
        many += R"(<Jewel X="0" Y="0" Image="j"></Jewel>)";
    EXPECT_FALSE(ReadText(many, board, error));
    EXPECT_NE(error.find("more than 64 jewels"), std::string::npos) << error;

    std::string places = R"(<Jewel X="0" Y="0" Image="j">)";
    for (std::size_t i = 0; i <= JewelsXml::kMaxPlacesEach; ++i)
        places += R"(<Place X="1" Y="1"/>)";
    EXPECT_FALSE(ReadText(places + "</Jewel>", board, error));
    EXPECT_NE(error.find("places in one element"), std::string::npos) << error;

    // Apart from its name, one character too long, this jewel is complete and playable, so only
    // the length can refuse it.
    EXPECT_FALSE(ReadText(R"(<Jewel X="0" Y="0" Image=")" + std::string(JewelsXml::kMaxImageName + 1, 'a') +
                              R"("><Place X="1" Y="1"/><Stone X="0" Y="0" Image="s"><Place X="1" Y="1"/></Stone></Jewel>)",
                          board, error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

TEST(JewelsXml, AMissingFileSaysSo)
{
    JewelsXmlBoard board;
    std::string error;
    EXPECT_FALSE(JewelsXml::Read("/nonexistent/korvo/jewels.xml", board, error));
    EXPECT_EQ(error, "/nonexistent/korvo/jewels.xml:0: cannot be opened");
}
