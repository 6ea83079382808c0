/*
 * Runs INI text through the parser and compares the whole resulting store with an expected dump,
 * so a missing or extra section, key or comment fails a case just as a wrong value does. ParseDump
 * parses into a new object and walks it with the section and key iterators. The table tests pin
 * the rules for lines and comments; the later tests keep one object and check merging, look-ups
 * with defaults, writing and the iterators themselves.
 */
#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace std::string_literals;

namespace {

// Turns line-end characters into visible text, so that one kept inside a value or comment cannot
// be mistaken for the line breaks that Dump puts between its entries.
std::string Escape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else
            r += c;
    }
    return r;
}

// Every section and key in iteration order, one per line:
//   [name]{comment}
//   key=value{comment}
std::string Dump(IniFile_t& ini)
{
    std::string out;
    for (IniIterator s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s) {
        IniSection* section = s.GetSection();
        out += "[" + std::string(s.GetName()) + "]";
        if (!section->mComment.empty())
            out += "{" + Escape(section->mComment) + "}";
        out += "\n";
        for (IniIterator k = section->KeysBegin(); k != section->KeysEnd(); ++k) {
            out += Escape(k.GetName()) + "=" + Escape(k.GetValue());
            // at() can only find an entry, not add one, so dumping leaves the key set as it was.
            const std::string& comment = section->mKeys.at(k.GetName()).mComment;
            if (!comment.empty())
                out += "{" + Escape(comment) + "}";
            out += "\n";
        }
    }
    return out;
}

std::string ParseDump(const std::string& text)
{
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    return Dump(ini);
}

} // namespace

TEST(IniParse, LineRules)
{
    struct Case { const char* name; std::string text; std::string dump; };
    // Only CR LF ends a line, so "[a]\n[b]\nk=v\n" is a single header line: the name stops at the
    // first ']' and the rest is dropped. After '=' the next character is judged as at the start of
    // a line, which is why "k=;note" makes a comment and no key k. In "=v" and "==w" the key is
    // empty both times; the second value, "=w", replaces the first and dumps as "==w". The sorting
    // case shows names compared in lower case: '_' is 95, below 'a' at 97 but above 'Z' at 90.
    const Case cases[] = {
        {"plain", "[s]\r\na=1\r\nb=two words\r\n", "[s]\na=1\nb=two words\n"},
        {"no final line end", "[s]\r\nk=v", "[s]\nk=v\n"},
        {"blanks around '='", "[s]\r\nkey = value \r\n", "[s]\nkey= value \n"},
        {"indented key", "[s]\r\n   key=v\r\n", "[s]\nkey=v\n"},
        {"tabs are not blanks", "[s]\r\n\tk =v\r\n", "[s]\n\tk=v\n"},
        {"header with text after it", "[abc]def=1\r\n", "[abc]\n"},
        {"blanks inside brackets", "[ a b ]\r\n", "[ a b ]\n"},
        {"leading '[' skipped", "[[s]\r\n", "[s]\n"},
        {"no closing bracket", "[s\r\n", "[s]\n"},
        {"'=' inside a header", "[a=b]\r\n", "[a=b]\n"},
        {"'=' in the value", "[s]\r\nk=a=b\r\n", "[s]\nk=a=b\n"},
        {"empty value", "[s]\r\nk=\r\n", "[s]\nk=\n"},
        {"line without '='", "[s]\r\n  lonely word \r\n", "[s]\nlonely word=\n"},
        {"blank line makes no key", "[s]\r\n   \r\n\r\n", "[s]\n"},
        {"line without '=' empties a value", "[s]\r\nk=v\r\n k \r\n", "[s]\nk=\n"},
        {"repeated key: last wins", "[s]\r\nk=1\r\nK=2\r\n", "[s]\nk=2\n"},
        {"repeated header merges", "[s]\r\na=1\r\n[t]\r\nx=0\r\n[S]\r\nb=2\r\n",
         "[s]\na=1\nb=2\n[t]\nx=0\n"},
        {"lines before the first section", "k=v\r\nword\r\n[s]\r\n", "[s]\n"},
        {"value starting with ';' is a comment",
         "[s]\r\nk=;note\r\nj=1\r\n", "[s]\nj=1{;note\\r\\n}\n"},
        {"value starting with '[' opens a section",
         "[s]\r\nk=[t] x\r\nj=1\r\n", "[s]\n[t]\nj=1\n"},
        {"line starting with '=' has an empty key", "[s]\r\n=v\r\n==w\r\n", "[s]\n==w\n"},
        {"';' after the '[' still names a section", "[;x]\r\n", "[;x]\n"},
        {"lone LF is text", "[a]\n[b]\nk=v\n", "[a]\n"},
        {"lone CR is text", "[s]\r\nk=a\rb\r\n", "[s]\nk=a\rb\n"},
        {"text after NUL ignored", "[s]\r\nk=v\0junk\r\nj=2\r\n"s, "[s]\nk=v\n"},
        {"NUL first", "\0[s]\r\n"s, ""},
        {"empty header", "[]\r\nk=v\r\n", "[]\nk=v\n"},
        {"sorted ignoring case", "[b]\r\n[A]\r\n[_]\r\n[c]\r\nZ=1\r\ny=2\r\n", "[_]\n[A]\n[b]\n[c]\ny=2\nZ=1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Escape(ParseDump(c.text)), Escape(c.dump)) << c.name;
}

// A ';' in the first column starts a comment, which is held with its line ends until a key with
// '=' or a section header takes it. Inside a section, a blank line or a line without '=' throws
// the held text away; before the first section such lines leave it alone. For ";c", "word", "k=v"
// in a section, word discards the comment, so k ends up with none.
TEST(IniParse, CommentRules)
{
    struct Case { const char* name; std::string text; std::string dump; };
    const Case cases[] = {
        {"before a key", "[s]\r\n; one\r\n;two\r\nk=v\r\n", "[s]\nk=v{; one\\r\\n;two\\r\\n}\n"},
        {"before the first section", "; top\r\n[s]\r\n", "[s]{; top\\r\\n}\n"},
        {"kept across ignored lines at the top", ";a\r\nstray=1\r\n;b\r\n[s]\r\n", "[s]{;a\\r\\n;b\\r\\n}\n"},
        {"before a line without '=': dropped", "[s]\r\n;c\r\nword\r\nk=v\r\n", "[s]\nk=v\nword=\n"},
        {"before a blank line: dropped", "[s]\r\n;c\r\n\r\nk=v\r\n", "[s]\nk=v\n"},
        {"before a section header", "[s]\r\n;c\r\n[t]\r\n", "[s]\n[t]{;c\\r\\n}\n"},
        {"indented key takes the comment", "[s]\r\n;c\r\n  key=v\r\n", "[s]\nkey=v{;c\\r\\n}\n"},
        {"comment ends at the line end", "[s]\r\n;a=b [x]\r\nk=1\r\n", "[s]\nk=1{;a=b [x]\\r\\n}\n"},
        {"repeated key without comment keeps it", "[s]\r\n;c\r\nk=1\r\nk=2\r\n", "[s]\nk=2{;c\\r\\n}\n"},
        {"repeated key with comment replaces it", "[s]\r\n;c\r\nk=1\r\n;d\r\nk=2\r\n", "[s]\nk=2{;d\\r\\n}\n"},
        {"repeated header without comment keeps it", ";c\r\n[s]\r\n[s]\r\n", "[s]{;c\\r\\n}\n"},
        {"repeated header with comment replaces it", ";c\r\n[s]\r\n;d\r\n[s]\r\n", "[s]{;d\\r\\n}\n"},
        {"indented ';' is a key", "[s]\r\n ;x=1\r\n", "[s]\n;x=1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Escape(ParseDump(c.text)), Escape(c.dump)) << c.name;
}

// A parse without clearing merges into what is there. The second text leaves x alone, sets y to 2
// and keeps the spelling "a" although it says "[A]".
TEST(IniParse, MergeAndClear)
{
    IniFile_t ini;
    const std::string first = "[a]\r\nx=1\r\ny=1\r\n";
    const std::string second = "k=ignored\r\n[A]\r\ny=2\r\n[b]\r\n";
    ini.Parse(first.data(), first.size(), false);
    // Each parse starts without a current section, so its first line is dropped.
    ini.Parse(second.data(), second.size(), false);
    EXPECT_EQ(Dump(ini), "[a]\nx=1\ny=2\n[b]\n");

    // Zero bytes do nothing, not even the clearing.
    ini.Parse("", 0, true);
    EXPECT_EQ(ini.GetSectionCount(), 2);

    // With clearing, the old section is gone first, so x disappears and the spelling "A" of the
    // new text is the one kept.
    ini.Parse(second.data(), second.size(), true);
    EXPECT_EQ(Dump(ini), "[A]\ny=2\n[b]\n");
}

TEST(IniLookup, LookupsWithDefaultsNeverAddKeys)
{
    const std::string text = "[Sec]\r\nname=Anna\r\nnum=12abc\r\nword=abc\r\nneg= -7\r\n"
                             "big=99999999999\r\nf=2.5\r\nhuge=1e300\r\n";
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    IniSection* s = ini.GetSection("SEC");
    ASSERT_NE(s, nullptr);
    // Taken before the look-ups and compared again at the end, since a getter that added the
    // missing key would raise the count.
    const int keys = s->GetKeyCount();
    EXPECT_EQ(keys, 7);

    std::string out = "stale";
    s->GetString("NAME", "x", out);
    EXPECT_EQ(out, "Anna");
    s->GetString("missing", "dflt", out);
    EXPECT_EQ(out, "dflt");
    // A null default counts as an empty string and still overwrites the "dflt" left in out.
    s->GetString("missing", nullptr, out);
    EXPECT_EQ(out, "");

    EXPECT_EQ(s->GetInt("num", 5), 12);
    // The default is for missing keys only: text without a number gives 0 here, whereas GetHex
    // falls back to its default.
    EXPECT_EQ(s->GetInt("word", 5), 0);
    // The parser kept the blank after '=', so the value is " -7" and the conversion has to skip
    // it.
    EXPECT_EQ(s->GetInt("neg", 5), -7);
    // 99999999999 does not fit in 32 bits and is held at the largest int instead of wrapping.
    EXPECT_EQ(s->GetInt("big", 5), INT32_MAX);
    EXPECT_EQ(s->GetInt("missing", 5), 5);
    EXPECT_FLOAT_EQ(s->GetFloat("f", 1.0f), 2.5f);
    EXPECT_FLOAT_EQ(s->GetFloat("word", 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(s->GetFloat("missing", 1.5f), 1.5f);
    // 1e300 fits a double but lies far above the largest float, about 3.4e38, so narrowing it
    // gives infinity.
    EXPECT_TRUE(std::isinf(s->GetFloat("huge", 0.0f)));
    EXPECT_TRUE(s->HasKey("Name"));
    EXPECT_FALSE(s->HasKey("missing"));
    EXPECT_EQ(s->GetKeyCount(), keys);
}

TEST(IniLookup, GetSectionAddsAMissingSection)
{
    IniFile_t ini;
    EXPECT_EQ(ini.GetSectionCount(), 0);
    // Unlike HasSection, this look-up creates what it does not find, so it must not be used merely
    // to ask whether a section exists.
    IniSection* a = ini.GetSection("New");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ini.GetSectionCount(), 1);
    EXPECT_EQ(ini.GetSection("NEW"), a); // same section, first spelling kept
    EXPECT_EQ(ini.GetSectionCount(), 1);
    EXPECT_STREQ(ini.SectionsBegin().GetName(), "New");
}

TEST(IniLookup, SetValueKeepsTheCommentAndFirstSpelling)
{
    const std::string text = "[s]\r\n;c\r\nKey=1\r\n";
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    IniSection* s = ini.GetSection("s");
    // "KEY" finds the entry "Key" and changes only its value; "other" is new and so has no
    // comment.
    s->SetValue("KEY", "2");
    s->SetValue("other", "3");
    EXPECT_EQ(Dump(ini), "[s]\nKey=2{;c\\r\\n}\nother=3\n");
}

TEST(IniIterator, SectionAndKeyIteratorsDoNotMix)
{
    IniFile_t ini;
    ini.GetSection("s")->SetValue("k", "v");
    IniIterator sec = ini.SectionsBegin();
    IniIterator key = sec.GetSection()->KeysBegin();
    // Each kind of iterator answers the other kind's question with a harmless result: null for the
    // section, an empty string for the value.
    EXPECT_EQ(key.GetSection(), nullptr);
    EXPECT_STREQ(sec.GetValue(), "");
    EXPECT_STREQ(key.GetValue(), "v");
    EXPECT_TRUE(sec != key);
    // The section holds one key, so a single step must reach the end.
    ++key;
    EXPECT_FALSE(key != sec.GetSection()->KeysEnd());
}
