/*
 * Feeds small documents to XMLParser and compares the elements it returns, each described as one
 * line of text, with an expected list. Parse, from the XMLFileTest base, writes the bytes to a
 * file, reads it to the end with a new parser and returns elements, error and line number as one
 * Outcome. Tests that need the parser itself, or one parser for two files, call OpenFile and
 * NextElement directly. In an expected line, the part before the bar is the section, the path of
 * open tags; the rest is the element.
 */
#include "core/XMLParser.h"
#include "tests/core/XMLTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Korvo::XMLElement;
using Korvo::XMLParser;
using xmltest::Outcome;
using xmltest::ReadAll;
using Strings = std::vector<std::string>;

namespace {

// GoogleTest builds a new fixture for each test, so each has its own mDir and file names can
// repeat between tests.
class XMLReading : public ::testing::Test, public xmltest::XMLFileTest {};

} // namespace

TEST_F(XMLReading, TagsAttributesAndTextWithSections)
{
    Outcome o = Parse("<a b=\"1\" c = \"x y\">\n  <t>   two \t  words   </t>\n</a>\n");
    EXPECT_EQ(o.elements, (Strings{"|<a b='1' c='x y'>", "a|<t>", "a/t|'two words'", "a/t|</t>", "a|</a>"}));
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.line, 4);
}

TEST_F(XMLReading, NestedSectionsFollowTheOpenTags)
{
    Outcome o = Parse("<a><b><c/>x</b></a>");
    // A start tag reports the section before its own name is added, an end tag the section that
    // still includes it: "a|<b>" but "a/b|</b>".
    EXPECT_EQ(o.elements,
              (Strings{"|<a>", "a|<b>", "a/b|<c>", "a/b/c|</c>", "a/b|'x'", "a/b|</b>", "a|</a>"}));
    EXPECT_FALSE(o.failed);
}

TEST_F(XMLReading, SelfClosingFormsGiveStartAndEnd)
{
    struct Case {
        const char* tag;
        const char* start;
    };
    // The slash is recognised straight after the name, after a blank, after a quoted value and
    // after an unquoted one, where it ends the value 1 instead of joining it.
    const Case cases[] = {
        {"<a/>", "r|<a>"},
        {"<a />", "r|<a>"},
        {"<a b=\"1\"/>", "r|<a b='1'>"},
        {"<a b=\"1\" />", "r|<a b='1'>"},
        {"<a b=1/>", "r|<a b='1'>"},
        {"<a b=\"1\"\n\t/>", "r|<a b='1'>"},
    };
    for (const Case& c : cases) {
        Outcome o = Parse(std::string("<r>") + c.tag + "</r>");
        EXPECT_EQ(o.elements, (Strings{"|<r>", c.start, "r/a|</a>", "r|</r>"})) << c.tag;
        EXPECT_FALSE(o.failed) << c.tag << ": " << o.error;
    }
}

TEST_F(XMLReading, AttributesKeepTheOrderTheyWereAddedIn)
{
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(Write("<a z=\"1\" b=\"2\" flag z=\"3\" e=\"\" q=\"p=q\"></a>")));
    XMLElement e;
    ASSERT_TRUE(parser.NextElement(&e));
    // The order list holds both mentions of z, but the map keeps one value per name, so both print
    // the later 3. That is why six names are listed and the map's size is 5.
    EXPECT_EQ(xmltest::Describe(e), "|<a z='3' b='2' flag='' z='3' e='' q='pq'>");
    EXPECT_EQ(e.mAttributes.size(), 5u);
    EXPECT_EQ(e.mAttributes[u"missing"], u"");
    EXPECT_EQ(e.mAttributes.size(), 6u); // a lookup adds the name
}

TEST_F(XMLReading, AddAttributeReplacesAndListsEveryNameButSlash)
{
    XMLParser parser;
    XMLElement e;
    EXPECT_TRUE(parser.AddAttribute(&e, u"b", u"1"));
    EXPECT_TRUE(parser.AddAttribute(&e, u"a", u"2"));
    // False means that the name was already there; the value is still replaced and the name is
    // listed a second time.
    EXPECT_FALSE(parser.AddAttribute(&e, u"b", u"3"));
    EXPECT_TRUE(parser.AddAttribute(&e, u"/", u""));
    // The "/" entry goes into the map but not into the order list, so code that walks the list
    // does not meet it.
    EXPECT_EQ(e.mAttributeOrder, (std::vector<std::u16string>{u"b", u"a", u"b"}));
    EXPECT_EQ(e.mAttributes[u"b"], u"3");
    EXPECT_EQ(e.mAttributes.begin()->first, u"/"); // plain code-unit order
}

TEST_F(XMLReading, QuotesInTextAreKeptAndProtectSpecialCharacters)
{
    // Between double quotes, angle brackets and runs of blanks are plain text, and the quotes stay
    // in the value. The blanks in "  spaced  " survive because they lie inside the quotes.
    Outcome o = Parse("<a>say \"x < y >  z\" 'q'</a><b>\"  spaced  \"</b>");
    EXPECT_EQ(o.elements, (Strings{"|<a>", "a|'say \"x < y >  z\" 'q''", "a|</a>", "|<b>",
                                   "b|'\"  spaced  \"'", "b|</b>"}));
    EXPECT_FALSE(o.failed);
}

TEST_F(XMLReading, QuotedAttributeValuesKeepWhiteSpaceAndControlCharacters)
{
    // The same \x01 outside quotes is an "Illegal Character" error. The slash and brackets do not
    // end the tag here either.
    Outcome o = Parse("<a v=\" <x>\t/ \x01\"></a>");
    EXPECT_EQ(o.elements, (Strings{"|<a v=' <x>\\u0009/ \\u0001'>", "a|</a>"}));
    EXPECT_FALSE(o.failed);
}

TEST_F(XMLReading, CommentsAreSkippedAndInstructionsReturned)
{
    // The comment runs to "-->", so neither the tag nor the lone "--" inside it counts. An
    // instruction ends only at "?>", which lets "a>b" through, and what follows its target is kept
    // with the leading blank. Instructions do not change the section.
    const std::string file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<!-- note <b> -- x -->\n"
                             "<r><?pi a>b?><?bare?></r>";
    Outcome o = Parse(file);
    EXPECT_EQ(o.elements, (Strings{"|<?xml| version=\"1.0\" encoding=\"utf-8\"?>", "|<r>", "r|<?pi| a>b?>",
                                   "r|<?bare|?>", "r|</r>"}));
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.line, 3);
}

TEST_F(XMLReading, CommentsAreReturnedWhenAllowed)
{
    // The tab after the opening is consumed as the blank that marks a comment; the newline in the
    // body is kept and still counts as a line.
    Outcome o = Parse("<r><!--\tbody\nmore --></r>", true);
    EXPECT_EQ(o.elements, (Strings{"|<r>", "r|<!--body\\u000Amore -->", "r|</r>"}));
    EXPECT_EQ(o.line, 2);
}

TEST_F(XMLReading, CommentWithoutBlankAfterOpeningIsAStartTag)
{
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(Write("<!--x--><r/>")));
    XMLElement e;
    ASSERT_TRUE(parser.NextElement(&e));
    EXPECT_EQ(e.mType, XMLElement::TYPE_START);
    // With no blank to end it, the name runs on to the closing bracket.
    EXPECT_EQ(e.mValue, u"!--x--");
}

TEST_F(XMLReading, EntitiesDecodedOnceInNamesValuesAndText)
{
    // Decoding makes a single pass, so &amp;lt; becomes &lt; and not a bracket. The section keeps
    // the raw name a&amp;b while the element's value is decoded. White space written as &nbsp; and
    // &cr; escapes the trimming that plain white space gets at the end of a text.
    Outcome o = Parse("<a&amp;b t=\"&lt;&amp;lt;\" &quot;=\"1\">&amp;lt; x &bogus; y&nbsp;&cr;</a&amp;b>");
    EXPECT_EQ(o.elements,
              (Strings{"|<a&b t='<&lt;' \"='1'>", "a&amp;b|'&lt; x & y \\u000A'", "a&amp;b|</a&b>"}));
    EXPECT_FALSE(o.failed) << o.error;
}

TEST(XMLEntities, DecodeEntities)
{
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // Everything from an ampersand to the next semicolon is taken as one entity, and an unknown
    // one collapses to a bare ampersand: in "x & y; z" the name is " y", which leaves "x & z".
    // Without a semicolon the text stays as it is. Names are case-sensitive, so &LT; is unknown.
    const Case cases[] = {
        {u"&lt;&amp;&gt;&quot;&apos;&nbsp;&cr;", u"<&>\"' \n"},
        {u"&amp;lt;", u"&lt;"},
        {u"a &foo; b", u"a & b"},
        {u"x & y; z", u"x & z"},
        {u"AT&T", u"AT&T"},
        {u"a&", u"a&"},
        {u"&;", u"&"},
        {u"&&lt;", u"&"},
        {u"&LT;", u"&"},
        {u"&lt;&", u"<&"},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLParser::DecodeEntities(c.in), c.out) << xmltest::Show(c.in);
}

TEST_F(XMLReading, ErrorsGiveTheirTextAndLine)
{
    struct Case {
        std::string file;
        std::string error;
        int line;
    };
    const Case cases[] = {
        {"<a></b>", "End 'b' Doesn't Match Start 'a'", 1},
        {"<a>\n<b>\n</a>", "End 'a' Doesn't Match Start 'b'", 3},
        {"<x><a/b></a/b></x>", "End 'a/b' Doesn't Match Start 'b'", 1},
        {"</a>", "Unexpected End", 1},
        {"<a></a>\n</a>", "Unexpected End", 2},
        {"<a\n<b>", "Unexpected '<'", 2},
        {"</a <b>", "Unexpected '<'", 1},
        {"<a>\nx > y</a>", "Unexpected '>'", 2},
        {"\n\n>", "Unexpected '>'", 3},
        {"<r></r>\ntrailing", "Unexpected End of File", 2},
        {"<a b=\"1", "Unexpected End of File", 1},
        {"<a", "Unexpected End of File", 1},
        {"<!-- open\n", "Unexpected End of File", 2},
        {"<?pi ?", "Unexpected End of File", 1},
        {"<a>\n\n\x01</a>", "Illegal Character", 3},
        {"<a \x1f>", "Illegal Character", 1},
        {std::string("<a>\0</a>", 8), "Illegal Character", 1},
    };
    for (const Case& c : cases) {
        Outcome o = Parse(c.file);
        EXPECT_TRUE(o.failed) << xmltest::Show(std::u16string(c.file.begin(), c.file.end()));
        EXPECT_EQ(o.error, c.error) << c.file;
        EXPECT_EQ(o.line, c.line) << c.file;
    }
}

TEST_F(XMLReading, EndOfInputWithoutPendingElementIsNoError)
{
    // Trailing white space starts no element, unlike the word "trailing" in the error table.
    for (const char* file : {"", " \n\t ", "<r/>\n\n", "<r>\n</r>\n  "}) {
        Outcome o = Parse(file);
        EXPECT_FALSE(o.failed) << file << ": " << o.error;
        EXPECT_EQ(o.error, "");
    }
}

TEST_F(XMLReading, UnopenableFileIsReported)
{
    XMLParser parser;
    const std::string name = mDir / "missing.xml";
    EXPECT_FALSE(parser.OpenFile(name));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(xmltest::Show(parser.GetErrorText()), "Unable to open file " + name);
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    XMLElement e;
    EXPECT_FALSE(parser.NextElement(&e));
}

TEST_F(XMLReading, OpeningResetsTheState)
{
    XMLParser parser;
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    XMLElement e;
    EXPECT_FALSE(parser.NextElement(&e)); // nothing open: just the end
    EXPECT_FALSE(parser.HasFailed());

    const std::string first = Write("<a>\n\n</b>", "first.xml");
    ASSERT_TRUE(parser.OpenFile(first));
    EXPECT_EQ(parser.GetFileName(), first);
    ReadAll(parser);
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetCurrentLineNum(), 3);

    ASSERT_TRUE(parser.OpenFile(Write("<b></b>", "second.xml")));
    // Checked before anything is read, so it is OpenFile itself that must do the clearing.
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), u"");
    EXPECT_EQ(parser.GetCurrentLineNum(), 1);
    Outcome o = ReadAll(parser);
    // The empty section before the first tag shows that the open tag a is gone too.
    EXPECT_EQ(o.elements, (Strings{"|<b>", "b|</b>"}));
    EXPECT_FALSE(o.failed);
}

// The end tag a self-closing tag leaves pending belongs to its own file.
TEST_F(XMLReading, ReopeningDropsPendingEndTagOfTheEarlierFile)
{
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(Write("<a/>", "first.xml")));
    XMLElement e;
    // Stops after the start tag, while the matching end tag is still waiting to be returned.
    ASSERT_TRUE(parser.NextElement(&e));
    ASSERT_TRUE(parser.OpenFile(Write("<b></b>", "second.xml")));
    Outcome o = ReadAll(parser);
    // Had the pending end tag survived, the list would begin with </a>.
    EXPECT_EQ(o.elements, (Strings{"|<b>", "b|</b>"}));
    EXPECT_FALSE(o.failed) << o.error;
}
