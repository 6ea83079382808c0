// The main menu's data check: its animations and the sound descriptions
// the menu and the clothes screen play by name are there, and the sponsor
// link's address is either none or a real web address.
#include "tools/datalint/MenuLint.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

const char* const kFiles[] = {"data/wings1.anim", "data/wings2.anim", "data/clouds1.anim", "data/clouds2.anim",
                              "sounddescr/MouseEnter", "sounddescr/addclothes"};

void WriteMenuData(const std::string& dir)
{
    for (const char* rel : kFiles)
        WriteFile(dir + "/" + rel, "; a file\r\n");
}

TEST(MenuLint, ACompleteMenuIsClean)
{
    TempDir dir;
    WriteMenuData(dir.Path());
    datalint::Report report;
    datalint::CheckMainMenu(dir.Path(), report);
    EXPECT_TRUE(report.Clean());
}

TEST(MenuLint, EachMissingFileIsToldOnceAtItsName)
{
    for (const char* missing : kFiles) {
        TempDir dir;
        WriteMenuData(dir.Path());
        std::filesystem::remove(dir / missing);
        datalint::Report report;
        datalint::CheckMainMenu(dir.Path(), report);
        ASSERT_EQ(report.Findings().size(), 1u) << missing;
        EXPECT_EQ(report.Findings()[0].file, missing);
        EXPECT_NE(report.Findings()[0].message.find("not found"), std::string::npos);
    }
}

// The text table's "SponsorLink": none, or an http or https address whose
// host is no placeholder set aside for examples.
TEST(MenuLint, TheSponsorLinkIsNoneOrARealWebAddress)
{
    const struct {
        const char* value;
        bool fine;
    } cases[] = {
        {"", true},
        {"https://orvane.games/tessaline", true},
        {"http://www.orvane.games", true},
        {"https://example.com/tessaline", false},
        {"https://www.EXAMPLE.org/x", false},
        {"http://example.net", false},
        {"https://orvane.example/tessaline", false},
        {"https://shop.test/", false},
        {"https://nowhere.invalid", false},
        {"http://localhost:8080/", false},
        {"file:///etc/passwd", false},
        {"www.orvane.games", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteMenuData(dir.Path());
        WriteFile(dir / "termins.txt", std::string("[Main]\r\n; the link\r\nSponsorLink=") + c.value + "\r\n");
        datalint::Report report;
        datalint::CheckMainMenu(dir.Path(), report);
        if (c.fine) {
            EXPECT_TRUE(report.Clean()) << c.value << ": " << report.Findings()[0].message;
            continue;
        }
        ASSERT_EQ(report.Findings().size(), 1u) << c.value;
        EXPECT_EQ(report.Findings()[0].file, "termins.txt") << c.value;
        EXPECT_EQ(report.Findings()[0].line, 3) << c.value;
    }
}

} // namespace
