/*
 * Reads a board description from XML into jewels, their stones and their places, and refuses a
 * file that is malformed, over a limit or impossible to finish. Read checks the size, then Reading
 * takes the parser's elements one by one: Start pushes each on a stack and fills the jewel or
 * stone being built, End pops it and stores the finished piece. Check then looks at the board as a
 * whole. A failure at any step gives an error of the form file:line: reason and an empty board.
 */
#include "game/minigames/jewels/JewelsXml.h"

#include "core/NumberReader.h"
#include "core/PakFile.h"
#include "core/StringUtil.h"
#include "core/XMLParser.h"

#include <cstdio>
#include <map>

std::size_t JewelsXmlBoard::StoneCount() const
{
    std::size_t count = 0;
    for (const JewelsXmlJewel& jewel : jewels)
        count += jewel.stones.size();
    return count;
}

namespace {

// What the reader is inside of, innermost last.
enum class Open { Other, Jewel, Stone, Place };

class Reading {
public:
    Reading(const std::string& fileName, JewelsXmlBoard& board, std::string& error)
        : mFileName(fileName), mBoard(board), mError(error)
    {
    }

    // Serves one file per object: the stack, the stone count and the jewel being built are not
    // cleared here, so a second run would start with what the first one left.
    bool Run(Korvo::XMLParser& parser)
    {
        mParser = &parser;
        Korvo::XMLElement element;
        while (parser.NextElement(&element)) {
            if (element.mType == Korvo::XMLElement::TYPE_START) {
                if (!Start(element))
                    return false;
            } else if (element.mType == Korvo::XMLElement::TYPE_END) {
                if (!End())
                    return false;
            }
        }
        // The loop ends both at the end of the file and on a parse error, so the two are told
        // apart here. The parser's own error goes first, since a broken file often leaves elements
        // open as well.
        if (parser.HasFailed())
            return Fail(Korvo::WStringToString(parser.GetErrorText()));
        if (!mOpen.empty())
            return Fail("the file ends inside an element that is not closed");
        return Check();
    }

private:
    bool Fail(const std::string& what, bool wholeFile = false)
    {
        const int line = wholeFile || mParser == nullptr ? 0 : mParser->GetCurrentLineNum();
        mError = mFileName + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // A missing attribute and an empty one both come back as an empty string, so callers cannot
    // tell them apart.
    static std::string Attribute(const Korvo::XMLElement& element, const char16_t* name)
    {
        const auto it = element.mAttributes.find(name);
        return it == element.mAttributes.end() ? std::string() : Korvo::WStringToString(it->second);
    }

    // As atoi reads it: a missing or bad number is 0; an out-of-range one is
    // clamped instead of undefined.
    static int Number(const Korvo::XMLElement& element, const char16_t* name)
    {
        const std::string text = Attribute(element, name);
        numbers::NumberScanner scanner(text);
        int value = 0;
        if (scanner.ReadInt(value, -JewelsXml::kMaxCoordinate, JewelsXml::kMaxCoordinate) ==
            numbers::NumberStatus::NoNumber)
            return 0;
        return value;
    }

    // Writes out before testing it, so a refused name is still left there. Start passes a local
    // jewel or stone, which is dropped on failure.
    bool ImageName(const Korvo::XMLElement& element, std::string& out)
    {
        out = Attribute(element, u"Image");
        if (out.empty())
            return Fail("a picture without an Image name");
        if (out.size() > JewelsXml::kMaxImageName)
            return Fail("the Image name is longer than " + std::to_string(JewelsXml::kMaxImageName) + " characters");
        // Pictures come from the game's own folder of jewel pictures only.
        if (out.find("..") != std::string::npos || out[0] == '/' || out[0] == '\\' ||
            out.find(':') != std::string::npos)
            return Fail("the Image name '" + out + "' leaves the folder of the jewel pictures");
        return true;
    }

    bool Start(const Korvo::XMLElement& element)
    {
        const std::u16string& tag = element.mValue;
        // With nothing open the reader counts as being in Other, so a Jewel may stand at the top
        // or inside outer elements of any name.
        const Open inside = mOpen.empty() ? Open::Other : mOpen.back();
        if (inside == Open::Place)
            return Fail("a Place holds no elements");
        if (tag == u"Jewel") {
            if (inside != Open::Other || mInJewel)
                return Fail("a Jewel inside a Jewel");
            if (mBoard.jewels.size() >= JewelsXml::kMaxJewels)
                return Fail("more than " + std::to_string(JewelsXml::kMaxJewels) + " jewels");
            JewelsXmlJewel jewel;
            jewel.x = Number(element, u"X");
            jewel.y = Number(element, u"Y");
            if (!ImageName(element, jewel.image))
                return false;
            // Any text in Removable, even "0", makes this false; a missing or empty attribute
            // makes it true.
            jewel.movable = Attribute(element, u"Removable").empty();
            // Replaces the whole previous jewel, so none of its stones or places carry over into
            // this one.
            mJewel = jewel;
            mInJewel = true;
            mOpen.push_back(Open::Jewel);
            return true;
        }
        if (tag == u"Stone") {
            if (inside != Open::Jewel)
                return Fail("a Stone outside a Jewel");
            // This limit runs over all jewels together, while the one on places holds for each
            // element. Stones cannot nest, so the number already closed is exact here.
            if (mStoneCount >= JewelsXml::kMaxStones)
                return Fail("more than " + std::to_string(JewelsXml::kMaxStones) + " stones");
            JewelsXmlStone stone;
            stone.x = Number(element, u"X");
            stone.y = Number(element, u"Y");
            if (!ImageName(element, stone.image))
                return false;
            mStone = stone;
            mOpen.push_back(Open::Stone);
            return true;
        }
        if (tag == u"Place") {
            // The innermost open element owns the Place: inside a Stone it is a spot that stone
            // accepts, directly inside a Jewel a spot the jewel offers. Check later compares the
            // two lists.
            std::vector<JewelsXmlPlace>* places = inside == Open::Stone   ? &mStone.places
                                                  : inside == Open::Jewel ? &mJewel.places
                                                                          : nullptr;
            if (places == nullptr)
                return Fail("a Place outside a Jewel or a Stone");
            if (places->size() >= JewelsXml::kMaxPlacesEach)
                return Fail("more than " + std::to_string(JewelsXml::kMaxPlacesEach) + " places in one element");
            places->push_back({Number(element, u"X"), Number(element, u"Y")});
            mOpen.push_back(Open::Place);
            return true;
        }
        // Elements of unknown name are let through only outside a Jewel. They are pushed too, so
        // that their end tag pops them and not the element around them.
        if (inside != Open::Other)
            return Fail("an unknown element '" + Korvo::WStringToString(tag) + "' inside a Jewel");
        mOpen.push_back(Open::Other);
        return true;
    }

    bool End()
    {
        if (mOpen.empty())
            return Fail("an end tag without its start");
        const Open closing = mOpen.back();
        mOpen.pop_back();
        // Inner elements close first, so a stone joins mJewel while that jewel is still being
        // built, and the jewel is copied to the board only once its stones are complete. Adding
        // the jewel at its start tag would store it without them.
        if (closing == Open::Stone) {
            mJewel.stones.push_back(mStone);
            ++mStoneCount;
        } else if (closing == Open::Jewel) {
            mBoard.jewels.push_back(mJewel);
            mInJewel = false;
        }
        return true;
    }

    // A stone that has no place both it and its jewel list could never be
    // placed, and the game could never end: the file is refused.
    bool Check()
    {
        if (mBoard.jewels.empty())
            return Fail("no Jewel", true);
        // A single jewel may have no stones; only the total must be above zero.
        if (mBoard.StoneCount() == 0)
            return Fail("no Stone to place", true);
        for (std::size_t j = 0; j < mBoard.jewels.size(); ++j) {
            const JewelsXmlJewel& jewel = mBoard.jewels[j];
            for (std::size_t s = 0; s < jewel.stones.size(); ++s) {
                const JewelsXmlStone& stone = jewel.stones[s];
                bool placeable = false;
                // One exact match of both coordinates is enough: a stone with places (10, 20) and
                // (30, 40) passes in a jewel that has just (30, 40), but not in one that has (30,
                // 41).
                for (const JewelsXmlPlace& own : stone.places)
                    for (const JewelsXmlPlace& place : jewel.places)
                        placeable = placeable || (own.x == place.x && own.y == place.y);
                if (!placeable)
                    return Fail("stone " + std::to_string(s + 1) + " ('" + stone.image + "') of jewel " +
                                    std::to_string(j + 1) + " ('" + jewel.image +
                                    "') has no Place that its jewel has too, so it can never be placed",
                                true);
            }
        }
        return true;
    }

    // The name, board and error belong to the caller and must outlive this object; jewels go
    // straight into the caller's board as they close.
    const std::string& mFileName;
    JewelsXmlBoard& mBoard;
    std::string& mError;
    Korvo::XMLParser* mParser = nullptr;
    std::vector<Open> mOpen;
    JewelsXmlJewel mJewel;
    JewelsXmlStone mStone;
    bool mInJewel = false;
    std::size_t mStoneCount = 0;
};

// The file's size, or -1 when it cannot be opened.
long FileSize(const std::string& fileName)
{
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return -1;
    // Stays -1 when the seek fails, so Read reports such a file as one that cannot be opened.
    long size = -1;
    if (PakFSeek(file, 0, SEEK_END) == 0)
        size = PakFTell(file);
    PakFClose(file);
    return size;
}

} // namespace

bool JewelsXml::Read(const std::string& fileName, JewelsXmlBoard& board, std::string& error)
{
    board = JewelsXmlBoard();
    error.clear();
    const long size = FileSize(fileName);
    if (size < 0) {
        error = fileName + ":0: cannot be opened";
        return false;
    }
    // Tested before the parser opens the file, so an oversized one is never parsed; a file of
    // exactly the limit is accepted.
    if (size > kMaxFileBytes) {
        error = fileName + ":0: " + std::to_string(size) + " bytes is more than the " + std::to_string(kMaxFileBytes) +
                " a board may have";
        return false;
    }
    Korvo::XMLParser parser;
    if (!parser.OpenFile(fileName)) {
        error = fileName + ":0: cannot be opened";
        return false;
    }
    Reading reading(fileName, board, error);
    if (!reading.Run(parser)) {
        // Jewels closed before the failure are already in the board, so it is emptied again and
        // the caller never gets half a board.
        board = JewelsXmlBoard();
        return false;
    }
    return true;
}
