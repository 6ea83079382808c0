// The particle-scene checks of datalint over small scenes written here: a
// sound scene passes, and each broken one shows its fault at its line.
#include "tests/support/TestSupport.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/ParticleLint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using linttest::Dump;

// A sound scene, one line per entry: an emitter of a resource picture on
// line 4 ([Item1] on line 3), a line on line 10.
std::vector<std::string> Base()
{
    // Entry n of the vector, from 0, is line n + 1 of the file. The expected lines in the cases
    // rest on this order.
    return {"[Main]",          "Time=1",          "[Item1]",   "Image=IMAGE_SPARKLE", "NUMBER=0,4",
            "ALPHA=0,255;1,0", "LineIndex=0",     "COLOR=0,0xFFFFFFFF;1,0xFF808080", "[Line1]", "Type=3",
            "Points=1;1;0,0,100,0,100,100,"};
}

// Puts entry in place of the first line with the same key, which keeps the line numbers; a new key
// goes to the end, which is inside [Line1] for the base.
std::vector<std::string> With(std::vector<std::string> lines, const std::string& entry)
{
    // The '=' is part of the key, so a longer name that starts alike does not match. Without a '='
    // find gives npos, npos + 1 wraps to 0 and the key is empty; the loop tests for that, as an
    // empty key would match the first line.
    const std::string key = entry.substr(0, entry.find('=') + 1);
    for (std::string& line : lines)
        if (!key.empty() && line.rfind(key, 0) == 0) {
            line = entry;
            return lines;
        }
    lines.push_back(entry);
    return lines;
}

// The base with the emitter's LineIndex line (line 7) replaced by the entry.
std::vector<std::string> InItem(const std::string& entry)
{
    std::vector<std::string> lines = Base();
    // With would append a new key under [Line1]; here it lands in [Item1]. The scene passes
    // without LineIndex, so the entry's own fault is the single finding.
    lines[6] = entry;
    return lines;
}

datalint::Report Check(const std::vector<std::string>& lines)
{
    testsupport::TempDir dir;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    testsupport::WriteFile(dir / "particles/test.ini", text);
    datalint::Report report;
    datalint::CheckParticleScene(dir.Path(), "particles/test.ini", report);
    return report;
}

} // namespace

TEST(ParticleLint, SoundSceneAndFlatParticleFilePass)
{
    EXPECT_TRUE(Check(Base()).Clean()) << Dump(Check(Base()));
    EXPECT_TRUE(Check({"[Default]", "nEmission=50"}).Clean()) << "a flat particle file is another reader's";
}

TEST(ParticleLint, EachFaultAtItsLine)
{
    struct Case {
        std::vector<std::string> lines;
        int line;
        const char* message;
    };
    // NUMBER=0,4;0.8,0 has its last item at 0.8, short of 1. The Type=5 case also sets LineIndex
    // to -1, so the item no longer names the line whose kind is wrong.
    const Case cases[] = {
        {With(Base(), "Time=0"), 2, "Time is not above 0"},
        {With(Base(), "Image=particles/none"), 4, "as a file it is not found"},
        {With(Base(), "Image=FONT_DEFAULT"), 4, "not a picture"},
        {With(Base(), "NUMBER=0,4;0.8,0"), 5, "NUMBER ends at t = 0.8, before 1"},
        {With(Base(), "NUMBER="), 5, "no NUMBER"},
        {With(Base(), "ALPHA=0,255;x"), 6, "ALPHA has items that are not 't,value'"},
        {With(Base(), "LineIndex=3"), 7, "LineIndex 3 names no line"},
        {With(Base(), "COLOR=0,white"), 8, "COLOR has items that are not 't,colour'"},
        {With(With(Base(), "Type=5"), "LineIndex=-1"), 10, "no line kind"},
        {With(Base(), "Points=1;1;0,0,"), 11, "fewer than 2 points"},
        {InItem("NeverEnding=1"), 7, "never ends"},
        {InItem("TextRect=0,0,40"), 7, "not x,y,width,height"},
        {{"[Main]", "Time=1"}, 1, "no Item section"},
    };
    for (const Case& c : cases) {
        const datalint::Report report = Check(c.lines);
        ASSERT_EQ(report.Findings().size(), 1u) << c.message << "\n" << Dump(report);
        EXPECT_EQ(report.Findings()[0].line, c.line) << Dump(report);
        EXPECT_NE(report.Findings()[0].message.find(c.message), std::string::npos) << Dump(report);
    }
}

TEST(ParticleLint, ItemsWithoutPictureOrAlphaShowNothing)
{
    // This scene has more than one fault, so the test looks for both messages in the whole dump
    // and does not count the findings.
    std::vector<std::string> lines = {"[Main]", "[Item1]", "NUMBER=0,1"};
    const datalint::Report report = Check(lines);
    const std::string all = Dump(report);
    EXPECT_NE(all.find("names no Image"), std::string::npos) << all;
    EXPECT_NE(all.find("no ALPHA"), std::string::npos) << all;
}
