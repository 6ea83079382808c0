// Reading descriptor files: commands, quotes, lists, comments, encodings, and
// the fatal-error messages with file and line.
#include "tests/support/ImageTestUtil.h"
#include "tests/graphics/fonts/DescTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using desctest::RecordingParser;
using Korvo::ClearLastFatalError;
using Korvo::GetLastFatalError;

namespace {

// Feeds descriptor text to a RecordingParser and compares the commands, starting lines and error
// messages it records. Load writes the bytes into a temporary directory that is also the current
// one, then parses them with a new parser. With no application installed, messages land in the
// last fatal error, which is shared state and therefore cleared around each test. Tests that need
// other separator flags or leftover state build their own parser and set it up before loading. The
// two parameterised fixtures run tables of good and bad files through the same Load.
class DescFile : public ::testing::Test {
protected:
    void SetUp() override { ClearLastFatalError(); }
    void TearDown() override { ClearLastFatalError(); }

    // Writes the file and loads it with a fresh parser.
    bool Load(const std::string& bytes)
    {
        testsupport::WriteFile(mDir / "test.txt", bytes);
        // A test may call Load more than once; a new parser keeps the commands of the first file
        // out of the second result.
        mParser = std::make_unique<RecordingParser>();
        return mParser->Load();
    }

    // The order of these members matters: mCd needs the path of mDir, and as members are destroyed
    // in reverse, the working directory is restored before the temporary one goes away.
    testsupport::TempDir mDir;
    testsupport::ScopedChdir mCd{mDir.Path()};
    imagetest::ScopedApp mNoApp{nullptr};
    std::unique_ptr<RecordingParser> mParser;
};

struct SyntaxCase {
    const char* name;
    std::string file;
    // Each command is written out as text, with parentheses around it and around nested lists.
    // Quotes stay visible, so 'b' and b are told apart.
    std::vector<std::string> commands;
};

class DescSyntax : public DescFile, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(DescSyntax, CutsCommandsAndWords)
{
    const SyntaxCase& c = GetParam();
    EXPECT_TRUE(Load(c.file));
    EXPECT_EQ(mParser->mCommands, c.commands);
    EXPECT_EQ(GetLastFatalError(), "");
}

// The strings pass through C++ escaping first: the file for BackslashOutsideQuotesEscapesNextChar
// holds x\(y\,z and gives the single word x(y,z. A backslash does not protect a semicolon, because
// the text is cut into commands before escapes are resolved, so x\;B 1 gives two commands. In the
// last case the literal is split after \xFF, since the A that follows would otherwise be read as
// another hex digit.
INSTANTIATE_TEST_SUITE_P(Files, DescSyntax, ::testing::Values(
    SyntaxCase{"Simple", "Cmd a 1 -2;", {"(Cmd, a, 1, -2)"}},
    SyntaxCase{"TwoOnOneLine", "A 1; B 2;", {"(A, 1)", "(B, 2)"}},
    SyntaxCase{"LastCommandNeedsNoSemicolon", "A 1;\nB 2\n", {"(A, 1)", "(B, 2)"}},
    SyntaxCase{"SemicolonInQuotes", "A ';' \"x;y\";", {"(A, ';', \"x;y\")"}},
    SyntaxCase{"SpansLines", "A 1\n   2\n3;", {"(A, 1, 2, 3)"}},
    SyntaxCase{"CommentLines", "# head\n  # indented\nA 1;\n#A 2;\n", {"(A, 1)"}},
    SyntaxCase{"CommentInsideCommand", "A 1\n# not a word\n 2;", {"(A, 1, 2)"}},
    SyntaxCase{"HashAfterFirstCharacter", "A #1 b#;", {"(A, #1, b#)"}},
    SyntaxCase{"CarriageReturnsDropped", "A\r\n 1\r\n;\r\n", {"(A, 1)"}},
    SyntaxCase{"CommasAndBlanks", "A a,,b ,\tc;", {"(A, a, b, c)"}},
    SyntaxCase{"NestedLists", "A (1, (2 3), ()) x;", {"(A, (1, (2, 3), ()), x)"}},
    SyntaxCase{"ListThenWord", "A (x)y;", {"(A, (x), y)"}},
    SyntaxCase{"QuotedBlanksAndParens", "A 'a b (c)' \"d,e\";", {"(A, 'a b (c)', \"d,e\")"}},
    SyntaxCase{"OtherQuoteInsideQuotes", "A \"it's\" '\"';", {"(A, \"it's\", '\"')"}},
    SyntaxCase{"DoubledQuotesStay", "A 'it''s';", {"(A, 'it''s')"}},
    SyntaxCase{"BackslashOutsideQuotesEscapesNextChar", "A x\\(y\\,z;", {"(A, x(y,z)"}},
    SyntaxCase{"BackslashBeforeSemicolonStillEnds", "A x\\;B 1;", {"(A, x)", "(B, 1)"}},
    SyntaxCase{"EscapedQuoteInsideQuotes", "A 'it\\'s' 'b';", {"(A, 'it's', 'b')"}},
    SyntaxCase{"DoubleBackslashInsideQuotes", "A 'a\\\\b';", {"(A, 'a\\b')"}},
    SyntaxCase{"EmptyCommandsSkipped", ";;  ; A;", {"(A)"}},
    SyntaxCase{"OnlyPunctuation", ", , ;", {}},
    SyntaxCase{"EmptyFile", "", {}},
    SyntaxCase{"OnlyCommentsAndBlanks", "\n  \n# x\n\t# y;\n\n", {}},
    SyntaxCase{"HighBytesAreLatin1", "A \xE9t\xE9;", {"(A, \xE9t\xE9)"}},
    SyntaxCase{"OtherFirstPairReadFromFirstByte", "\xFF" "A 1;", {"(\xFF" "A, 1)"}}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.name); });

// Puts a byte order mark in front and then two bytes per unit. In little-endian form "A" becomes
// FF FE 41 00. The braces build a string of exactly two characters, so a zero byte is kept and
// does not end the string.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF);
        const char hi = static_cast<char>(c >> 8);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST_F(DescFile, SixteenBitLittleEndian)
{
    // U+0D0A carries a carriage-return byte and a line-feed byte: both belong
    // to the unit, not to the line structure.
    ASSERT_TRUE(Load(Utf16(u"A \u0416\u0D0A 1;\r\nB;", false)));
    ASSERT_EQ(mParser->mCommands.size(), 2u);
    // Two units above 0xFF give two question marks, one per unit. Had the file been treated as
    // bytes, the second unit would have broken the line.
    EXPECT_EQ(mParser->mCommands[0], "(A, ??, 1)");
    EXPECT_EQ(mParser->mCommands[1], "(B)");
}

TEST_F(DescFile, SixteenBitBigEndian)
{
    ASSERT_TRUE(Load(Utf16(u"A x\u00E9;\nB;", true)));
    EXPECT_EQ(mParser->mCommands, (std::vector<std::string>{"(A, x\xE9)", "(B)"}));
}

TEST_F(DescFile, UnitFFFFEndsACommand)
{
    // The quote is still open when the unit ends the command, so the first piece fails and nothing
    // is recorded. Without the quote, as in the second half, the unit works like a semicolon and
    // gives two commands.
    EXPECT_FALSE(Load(Utf16(u"A 'x\uFFFFB y", false)));
    // The unit ends the command even inside quotes; reading goes on after it.
    EXPECT_EQ(mParser->mCommands.size(), 0u);
    EXPECT_NE(GetLastFatalError().find("Unterminated Single Quotes"), std::string::npos);

    ClearLastFatalError();
    ASSERT_TRUE(Load(Utf16(u"A x\uFFFFB y", false)));
    EXPECT_EQ(mParser->mCommands, (std::vector<std::string>{"(A, x)", "(B, y)"}));
}

TEST_F(DescFile, OddTrailingByteOfSixteenBitFileIsIgnored)
{
    // The extra byte is half a unit; taken as a character it would have produced a second command.
    ASSERT_TRUE(Load(Utf16(u"A;", false) + "B"));
    EXPECT_EQ(mParser->mCommands, (std::vector<std::string>{"(A)"}));
}

TEST_F(DescFile, LineOfACommandIsWhereItBegins)
{
    ASSERT_TRUE(Load("\n# c\n  A 1\n\n 2;   B\n\n;\nC;"));
    EXPECT_EQ(mParser->mCommands, (std::vector<std::string>{"(A, 1, 2)", "(B)", "(C)"}));
    EXPECT_EQ(mParser->mLines, (std::vector<int>{3, 5, 8}));
    // Outside a file there is no line.
    EXPECT_EQ(mParser->mCurrentLineNum, 0);
    EXPECT_EQ(mParser->mCurrentLine, u"");
}

TEST_F(DescFile, SemicolonStartsAFreshLineState)
{
    // After a semicolon the next command starts as at the start of a line:
    // leading blanks go, and a '#' there opens a comment.
    ASSERT_TRUE(Load("A;  B; # C;\nD;"));
    EXPECT_EQ(mParser->mCommands, (std::vector<std::string>{"(A)", "(B)", "(D)"}));
}

TEST_F(DescFile, UnindentedLineEndsCommandWhenAsked)
{
    testsupport::WriteFile(mDir / "test.txt", "A 1\n  2\nB 3\n\tC\nD");
    RecordingParser parser;
    // The flags have to be set before loading. B and D stand in the first column and so start new
    // commands, while the blanks before 2 and the tab before C continue the command above.
    parser.mCmdSep = Korvo::DescParserW::CMDSEP_SEMICOLON | Korvo::DescParserW::CMDSEP_NO_INDENT;
    ASSERT_TRUE(parser.Load());
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"(A, 1, 2)", "(B, 3, C)", "(D)"}));
    EXPECT_EQ(parser.mLines, (std::vector<int>{1, 3, 5}));
}

TEST_F(DescFile, SemicolonIsOrdinaryWithoutItsFlag)
{
    testsupport::WriteFile(mDir / "test.txt", "A 1;2\nB");
    RecordingParser parser;
    parser.mCmdSep = Korvo::DescParserW::CMDSEP_NO_INDENT;
    ASSERT_TRUE(parser.Load());
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"(A, 1;2)", "(B)"}));
}

TEST_F(DescFile, LeftOverCommandTextIsNotGluedToTheFirstCommand)
{
    testsupport::WriteFile(mDir / "test.txt", "A 1;");
    RecordingParser parser;
    // Loading has to discard this text; otherwise the first command would read "stale A 1".
    parser.mCurrentLine = u"stale ";
    ASSERT_TRUE(parser.Load());
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"(A, 1)"}));
}

TEST_F(DescFile, MissingFileFailsSilently)
{
    RecordingParser parser("no-such-file.txt");
    EXPECT_FALSE(parser.Load());
    EXPECT_TRUE(parser.mErrors.empty());
    EXPECT_EQ(GetLastFatalError(), "");
}

TEST_F(DescFile, FileOpensThroughPackAwareNamesBothSeparators)
{
    // The file is written with forward slashes and opened with backslashes, so the parser's way of
    // opening files has to accept both.
    testsupport::WriteFile(mDir / "fonts/sub/f.txt", "A;");
    RecordingParser parser("fonts\\sub\\f.txt");
    EXPECT_TRUE(parser.Load());
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"(A)"}));
}

// ---------------------------------------------------------------- errors

const std::string kPrefix = "Font Descriptor Error in test.txt\r\n";

// The message is compared as a whole, including line breaks, and commandsBefore lists what had
// been handled when reading stopped.
struct ErrorCase {
    const char* name;
    std::string file;
    std::string message; // the last fatal-error text
    std::vector<std::string> commandsBefore;
};

class DescErrors : public DescFile, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DescErrors, ReportFileLineAndCommandThenStop)
{
    const ErrorCase& c = GetParam();
    EXPECT_FALSE(Load(c.file));
    EXPECT_EQ(GetLastFatalError(), c.message);
    EXPECT_EQ(mParser->mCommands, c.commandsBefore);
    // The message quotes the current command and line, so it has to be put together before these
    // are reset.
    EXPECT_EQ(mParser->mCurrentLine, u"");
    EXPECT_EQ(mParser->mCurrentLineNum, 0);
}

// The quoted text shows what the reader had gathered. In UnterminatedList the line breaks stay but
// the blanks before 3 are gone. In UnterminatedSingleQuotes the semicolon lies inside the open
// quote, so the rest of the file belongs to the command. Define is carried out without being
// recorded, which leaves the list of earlier commands empty in UnableToDereference.
INSTANTIATE_TEST_SUITE_P(Files, DescErrors, ::testing::Values(
    ErrorCase{"UnexpectedListEnd", "A 1;\nB x);\nC;",
              kPrefix + "Unexpected List End on Line 2:\r\n\r\nB x)", {"(A, 1)"}},
    ErrorCase{"UnexpectedListStart", "B x(y);",
              kPrefix + "Unexpected List Start on Line 1:\r\n\r\nB x(y)", {}},
    ErrorCase{"UnterminatedList", "\n\nB (1\n2\n  3;\nC;",
              kPrefix + "Unterminated List on Line 3:\r\n\r\nB (1\n2\n3", {}},
    ErrorCase{"UnterminatedSingleQuotes", "B 'x;\nC;",
              kPrefix + "Unterminated Single Quotes on Line 1:\r\n\r\nB 'x;\nC;", {}},
    // The file reader sees a closed pair; the tokenizer takes the first quote
    // as escaped and the second as opening.
    ErrorCase{"UnterminatedAfterEscapedQuote", "B \\\"x\";",
              kPrefix + "Unterminated Double Quotes on Line 1:\r\n\r\nB \\\"x\"", {}},
    ErrorCase{"MissingCommand", "A;\n(x) y;",
              kPrefix + "Missing Command on Line 2:\r\n\r\n(x) y", {"(A)"}},
    ErrorCase{"UnableToDereference", "Define a 5;\nDefine b (a, c);",
              kPrefix + "Unable to Dereference \"c\" on Line 2:\r\n\r\nDefine b (a, c)", {}},
    ErrorCase{"CommandFailureStopsFile", "A;\nFail;\nB;",
              kPrefix + "Failed on Line 2:\r\n\r\nFail", {"(A)"}}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(DescFile, OpenQuoteAndOpenListReportBoth)
{
    EXPECT_FALSE(Load("B ('x"));
    // One command can report two errors, the open quote before the open list.
    EXPECT_EQ(mParser->mErrors, (std::vector<std::u16string>{u"Unterminated Single Quotes", u"Unterminated List"}));
}

TEST_F(DescFile, ErrorGoesToTheApplicationWhenThereIsOne)
{
    struct PopupApp : imagetest::FakeApp {
        void PopupAnsi(const std::string& text) override { mTexts.push_back(text); }
        std::vector<std::string> mTexts;
    } app;
    // This replaces the null application of the fixture for the rest of the test. It is declared
    // after app, so it is undone before app is destroyed.
    imagetest::ScopedApp scoped(&app);
    EXPECT_FALSE(Load("A )"));
    EXPECT_EQ(app.mTexts, (std::vector<std::string>{kPrefix + "Unexpected List End on Line 1:\r\n\r\nA )"}));
    EXPECT_EQ(GetLastFatalError(), "");
}

TEST_F(DescFile, ApplicationWithoutItsOwnBoxRecordsTheText)
{
    // Unlike PopupApp above, this application does not override PopupAnsi, and the text ends up in
    // the last fatal error.
    imagetest::FakeApp app;
    imagetest::ScopedApp scoped(&app);
    EXPECT_FALSE(Load("A )"));
    EXPECT_EQ(GetLastFatalError(), kPrefix + "Unexpected List End on Line 1:\r\n\r\nA )");
}

TEST_F(DescFile, MessageTextsAreCutAndNarrowed)
{
    RecordingParser parser;
    parser.mCurrentLineNum = 12;
    parser.mCurrentLine = std::u16string(300, u'c');
    const std::string message = parser.FormatErrorMessage("P\r\n", std::u16string(300, u'e') + u"\u0416");
    EXPECT_EQ(message, "P\r\n" + std::string(255, 'e') + " on Line 12:\r\n\r\n" + std::string(255, 'c'));

    parser.mCurrentLine = u"x\u0416\u00FF";
    // Characters above 0xFF turn into question marks, while 0xFF itself still fits into one byte
    // and stays.
    EXPECT_EQ(parser.FormatErrorMessage("", u"\u0416!"), "?! on Line 12:\r\n\r\nx?\xFF");
    // Without a command being read, only the error.
    parser.mCurrentLine.clear();
    // The line number is still 12 here, so it is the empty command text that leaves out the line
    // part.
    EXPECT_EQ(parser.FormatErrorMessage("P:", u"oops"), "P:oops");
}

TEST(DescBaseError, KeepsTheTextAndGivesFalse)
{
    // Only HandleCommand is supplied, so the error handling under test is that of the base class.
    struct Plain : Korvo::DescParserW {
        bool HandleCommand(const Korvo::ListDataElement&) override { return true; }
    } parser;
    EXPECT_FALSE(parser.ParseLine(u"x )"));
    EXPECT_EQ(parser.mError, u"Unexpected List End");
    // Text without a single word counts as success and not as a missing command.
    EXPECT_TRUE(parser.ParseLine(u""));
    EXPECT_TRUE(parser.ParseLine(u" , ,"));
}

} // namespace
