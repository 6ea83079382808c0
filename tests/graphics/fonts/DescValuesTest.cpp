// Values of the descriptor language and the conversions command handlers use.
#include "tests/support/ImageTestUtil.h"
#include "tests/graphics/fonts/DescTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using desctest::Narrow;
using desctest::RecordingParser;
using Korvo::DataElement;
using Korvo::DescParserW;
using Korvo::ListDataElement;
using Korvo::SingleDataElementW;

namespace {

// Checks how the descriptor parser stores Define values and how its conversions turn tokenized
// elements into strings, lists and number vectors. Run executes commands on the fixture's parser,
// Parse just tokenizes a text so that a test can hand its elements to a conversion one by one, and
// DefineText reads a stored value back as text. The defines live in mParser, so a test calls Run
// before the conversions that look them up.
class DescValues : public ::testing::Test {
protected:
    // The last fatal error is kept outside the parser and would pass from one test to the next, so
    // it is cleared on both sides of each test.
    void SetUp() override { Korvo::ClearLastFatalError(); }
    void TearDown() override { Korvo::ClearLastFatalError(); }

    // The first parameter of a command, tokenized.
    ListDataElement Parse(const std::u16string& text)
    {
        ListDataElement list;
        EXPECT_TRUE(mParser.Tokenize(text, list)) << Narrow(text);
        return list;
    }
    void Run(const std::u16string& commands)
    {
        size_t start = 0;
        // The cut is made at every ';' without regard to quotes, so a quoted value given to Run
        // must not contain one. In "Define A 5; Define L (1 2)" the ';' is at index 10 and the
        // second piece starts at 11, with its leading blank.
        while (start <= commands.size()) {
            size_t end = commands.find(u';', start);
            if (end == std::u16string::npos)
                end = commands.size();
            ASSERT_TRUE(mParser.ParseLine(commands.substr(start, end - start))) << Narrow(commands);
            start = end + 1;
        }
    }
    std::string DefineText(const std::u16string& name)
    {
        const DataElement* d = mParser.GetDefine(name);
        return d ? Narrow(DescParserW::DataElementToString(*d)) : "<none>";
    }

    imagetest::ScopedApp mNoApp{nullptr};
    RecordingParser mParser;
};

TEST(DescLiterals, IsImmediate)
{
    struct Case {
        std::u16string word;
        bool immediate;
    };
    // The first character decides: a digit, a sign or either quote makes a literal even when the
    // rest is no number, as in 9x and -a. A leading point does not, so .5 is no literal.
    const Case cases[] = {
        {u"0", true}, {u"9x", true}, {u"-a", true}, {u"+1", true}, {u"'a'", true}, {u"\"a\"", true},
        {u"", false}, {u"a1", false}, {u".5", false}, {u"_x", false}, {u"(", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescParserW::IsImmediate(c.word), c.immediate) << Narrow(c.word);
}

TEST(DescLiterals, Unquote)
{
    struct Case {
        std::u16string in, out;
    };
    // Quotes are removed just from a word that begins with one, so a'b' stays whole. Inside, the
    // doubled quote of 'it''s' gives one quote, the single one of 'a'b' is dropped, and the other
    // kind of quote is kept.
    const Case cases[] = {
        {u"abc", u"abc"},          {u"a'b'", u"a'b'"},      {u"", u""},
        {u"'abc'", u"abc"},        {u"'it''s'", u"it's"},   {u"'''", u"''"},
        {u"\"a'b\"", u"a'b"},      {u"'a\"b'", u"a\"b"},    {u"\"say \"\"hi\"\" x\"", u"say \"hi\" x"},
        {u"'a'b'", u"ab"},         {u"'", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescParserW::Unquote(c.in), c.out) << Narrow(c.in);
}

TEST_F(DescValues, DefinesHoldDereferencedValues)
{
    // The inner (A) shows that names are replaced at depth too. Quotes go when a value is stored
    // inside a list, as for 'x y', but stay on a single word, as for E.
    Run(u"Define A 5; Define B (A, 6, 'x y', (A)); Define c B; Define D word; Define E 'q'");
    EXPECT_EQ(DefineText(u"B"), "(5, 6, x y, (5))");
    EXPECT_EQ(DefineText(u"C"), "(5, 6, x y, (5))");   // a word naming a Define copies it
    EXPECT_EQ(DefineText(u"d"), "word");               // an unknown name stays as written
    EXPECT_EQ(DefineText(u"e"), "'q'");                // a literal word stays as written
    EXPECT_EQ(DefineText(u"zz"), "<none>");

    // A later Define replaces the value; one built from the old value still sees it.
    Run(u"Define a (a 1)");
    // The value (a 1) is dereferenced while a is still 5, and the result then replaces it, so the
    // define does not refer to itself.
    EXPECT_EQ(DefineText(u"A"), "(5, 1)");
    EXPECT_EQ(DefineText(u"B"), "(5, 6, x y, (5))");
}

TEST_F(DescValues, DereferenceList)
{
    Run(u"Define A 5; Define L (1 2)");
    ListDataElement out;
    ListDataElement in = Parse(u"A, 'it''s', -3, (L, \"q\"), L");
    in.mElementVector.push_back(std::make_unique<SingleDataElementW>()); // empty words are skipped
    ASSERT_TRUE(mParser.DereferenceList(in, out));
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(out)), "(5, it's, -3, ((1, 2), q), (1, 2))");

    // out may be the input itself.
    ASSERT_TRUE(mParser.DereferenceList(in, in));
    // Clearing the output before the input has been read would lose the elements here.
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(in)), "(5, it's, -3, ((1, 2), q), (1, 2))");

    ListDataElement bad = Parse(u"1, (2, nope)");
    EXPECT_FALSE(mParser.DereferenceList(bad, out));
    EXPECT_EQ(mParser.mErrors.back(), u"Unable to Dereference \"nope\"");
}

TEST_F(DescValues, DataToString)
{
    Run(u"Define W 'abc'; Define L (1)");
    std::u16string s;
    ListDataElement p = Parse(u"'x''y' plain W w L (1)");
    const auto& e = p.mElementVector;
    ASSERT_TRUE(mParser.DataToString(*e[0], s));
    EXPECT_EQ(s, u"x'y");
    ASSERT_TRUE(mParser.DataToString(*e[1], s));
    EXPECT_EQ(s, u"plain");
    ASSERT_TRUE(mParser.DataToString(*e[2], s));
    EXPECT_EQ(s, u"abc");
    ASSERT_TRUE(mParser.DataToString(*e[3], s));
    EXPECT_EQ(s, u"abc");
    EXPECT_FALSE(mParser.DataToString(*e[4], s)); // a list Define
    EXPECT_FALSE(mParser.DataToString(*e[5], s)); // a list
    EXPECT_TRUE(mParser.mErrors.empty());
}

TEST_F(DescValues, DataToList)
{
    Run(u"Define W 'abc'; Define L (1, 'a')");
    ListDataElement out;
    ListDataElement p = Parse(u"(W 2) L W other");
    const auto& e = p.mElementVector;
    ASSERT_TRUE(mParser.DataToList(*e[0], out));
    // W was defined as a single word and kept its quotes, so they appear here; those of 'a' in L
    // went when the list was stored.
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(out)), "('abc', 2)");
    ASSERT_TRUE(mParser.DataToList(*e[1], out));
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(out)), "(1, a)");
    EXPECT_FALSE(mParser.DataToList(*e[2], out));
    EXPECT_FALSE(mParser.DataToList(*e[3], out));
    EXPECT_TRUE(mParser.mErrors.empty()); // words fail without a message
}

TEST_F(DescValues, DataToStringVector)
{
    Run(u"Define W x; Define L ('a', 'b2')");
    std::vector<std::u16string> v;
    ListDataElement p = Parse(u"('p', -1, W) L (1 (2)) W nope");
    const auto& e = p.mElementVector;
    ASSERT_TRUE(mParser.DataToStringVector(*e[0], v));
    EXPECT_EQ(v, (std::vector<std::u16string>{u"p", u"-1", u"x"}));
    ASSERT_TRUE(mParser.DataToStringVector(*e[1], v));
    EXPECT_EQ(v, (std::vector<std::u16string>{u"a", u"b2"}));

    EXPECT_FALSE(mParser.DataToStringVector(*e[2], v)); // a nested list
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(mParser.DataToStringVector(*e[3], v)); // a word Define: no message
    EXPECT_TRUE(mParser.mErrors.empty());
    EXPECT_FALSE(mParser.DataToStringVector(*e[4], v));
    // A name without a define is reported by the conversion itself, so a handler that adds its own
    // message produces two, as LayerRequireTags Face Bold does in the error cases.
    EXPECT_EQ(mParser.mErrors, (std::vector<std::u16string>{u"Unable to Dereference \"nope\""}));
}

TEST_F(DescValues, NumberVectors)
{
    Run(u"Define N (4, 0x10)");
    std::vector<int> ints;
    std::vector<double> doubles;
    ListDataElement p = Parse(u"(1, -2, 0x1F) N (1, '2') (1, 'x') (0.5, -1, 2.25) (1e3)");
    const auto& e = p.mElementVector;
    ASSERT_TRUE(mParser.DataToIntVector(*e[0], ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -2, 31}));
    ASSERT_TRUE(mParser.DataToIntVector(*e[1], ints));
    EXPECT_EQ(ints, (std::vector<int>{4, 16}));
    ASSERT_TRUE(mParser.DataToIntVector(*e[2], ints)); // a quoted number is still a number
    EXPECT_EQ(ints, (std::vector<int>{1, 2}));
    EXPECT_FALSE(mParser.DataToIntVector(*e[3], ints));
    // The 1 before 'x' is a valid number, yet a single bad entry empties the whole result.
    EXPECT_TRUE(ints.empty());
    ASSERT_TRUE(mParser.DataToDoubleVector(*e[4], doubles));
    EXPECT_EQ(doubles, (std::vector<double>{0.5, -1, 2.25}));
    EXPECT_FALSE(mParser.DataToDoubleVector(*e[5], doubles));
}

TEST(DescElements, ToStringAndDeepCopies)
{
    RecordingParser parser;
    ListDataElement a;
    ASSERT_TRUE(parser.Tokenize(u"x (y, (z)) ()", a));
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(a)), "(x, (y, (z)), ())");

    ListDataElement copy(a);
    auto clone = a.Clone();
    ListDataElement assigned;
    assigned = a;
    // The source is changed and shortened after the copies were made; a copy sharing its elements
    // would show it.
    static_cast<SingleDataElementW&>(*a.mElementVector[0]).mString = u"changed";
    a.mElementVector.pop_back();
    const DataElement* copies[] = {&copy, clone.get(), &assigned};
    for (const DataElement* d : copies)
        EXPECT_EQ(Narrow(DescParserW::DataElementToString(*d)), "(x, (y, (z)), ())");
    EXPECT_TRUE(clone->mIsList);

    // Assigning a list one of its own parts.
    ListDataElement& inner = static_cast<ListDataElement&>(*copy.mElementVector[1]);
    ListDataElement innerCopy(inner);
    copy = innerCopy;
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(copy)), "(y, (z))");
    // The source is owned by the list being assigned, so its elements must be copied before the
    // old ones are released.
    copy = static_cast<ListDataElement&>(*copy.mElementVector[1]);
    EXPECT_EQ(Narrow(DescParserW::DataElementToString(copy)), "(z)");
}

} // namespace
