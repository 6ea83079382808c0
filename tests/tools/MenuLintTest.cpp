// The main menu's data check: its animations and the sound descriptions
// the menu and the clothes screen play by name are there.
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

} // namespace
