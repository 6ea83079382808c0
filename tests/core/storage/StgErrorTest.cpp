/*
 * Pins down the text and fields of storage errors, down to the exact wording and line breaks. A
 * message is the code's text, the storage name and the file name on lines parted by CR LF, and
 * then a mode line that depends on the mode. Codes 1 to 22 and modes 0 to 12 have texts of their
 * own; mode 13 stands for no mode line. Each error object holds its own message, cut at 255
 * characters.
 */
#include "core/storage/StgError.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrBase, UnknownUnlessOverridden)
{
    err_e e;
    EXPECT_STREQ(e.GetName(), "UnknownError");
    EXPECT_STREQ(e.GetMessage(), "UnknownError");
}

TEST(ErrStg, NameAndCopyKeepEverything)
{
    errStg_e e("sounds", "a.wav", 15, 8);
    // Called through the base reference, GetName must still reach the derived class.
    const err_e& base = e;
    EXPECT_STREQ(base.GetName(), "Storage Error");
    errStg_e copy(e);
    EXPECT_EQ(copy.GetStorageName(), "sounds");
    EXPECT_EQ(copy.GetFileName(), "a.wav");
    EXPECT_EQ(copy.GetCode(), 15);
    EXPECT_EQ(copy.GetMode(), 8);
    EXPECT_STREQ(copy.GetMessage(), e.GetMessage());
}

TEST(ErrStg, MessageWithAndWithoutModeLine)
{
    // The same error twice: mode 13 ends after the file name, mode 8 adds one more line.
    EXPECT_STREQ(errStg_e("stg", "f.txt", 15, 13).GetMessage(),
                 "Read error\r\nStorage name : stg\r\nFile name : f.txt");
    EXPECT_STREQ(errStg_e("stg", "f.txt", 15, 8).GetMessage(),
                 "Read error\r\nStorage name : stg\r\nFile name : f.txt\r\nMode=ReadFile");
    // A mode outside the table leaves the line break alone.
    EXPECT_STREQ(errStg_e("s", "f", 2, 14).GetMessage(),
                 "Invalid argument\r\nStorage name : s\r\nFile name : f\r\n");
    // Codes start at 1, so 0 falls outside the table.
    EXPECT_STREQ(errStg_e("s", "f", 0, 13).GetMessage(),
                 "Unknown error\r\nStorage name : s\r\nFile name : f");
}

TEST(ErrStg, EveryCodeAndModeText)
{
    const char* codes[] = {
        "Generic error", "Invalid argument", "Invalid directory", "Invalid file handle",
        "Invalid storage handle", "Invalid File Mode", "Open stream error", "Open storage error",
        "Create storage error", "Open file error", "File is already used", "Invalid storage mode",
        "File size error", "Seek error", "Read error", "Write error", "Stat error", "Deleting error",
        "Memory error", "File is already exist", "Storage is already exist", "Function is not realized",
    };
    for (int code = 1; code <= 22; ++code) {
        // Codes count from 1 and the array from 0: code 15 takes codes[14], "Read error". Mode 13
        // keeps the mode line out of the comparison.
        std::string want = std::string(codes[code - 1]) + "\r\nStorage name : \r\nFile name : ";
        EXPECT_EQ(errStg_e("", "", code, 13).GetMessage(), want) << code;
    }
    // The first value past the table and one below it; both must give the fallback text, not read
    // outside the array.
    EXPECT_STREQ(errStg_e::CodeText(23), "Unknown error");
    EXPECT_STREQ(errStg_e::CodeText(-1), "Unknown error");

    const char* modes[] = {
        "Mode=TestFilePresent", "Mode=TestDirPresent", "Mode=seek", "Mode=size", "Mode=openStg",
        "Mode=openFileRead", "Mode=openFileWrite", "Mode=CloseFile", "Mode=ReadFile",
        "Mode=WriteFile", "Mode=CreateDir", "Mode=DeleteDir", "Mode=DeleteFile",
    };
    // Modes count from 0, so they index the array directly: mode 8 is "Mode=ReadFile".
    for (int mode = 0; mode <= 12; ++mode) {
        std::string want = std::string("Generic error\r\nStorage name : \r\nFile name : \r\n") + modes[mode];
        EXPECT_EQ(errStg_e("", "", 1, mode).GetMessage(), want) << mode;
    }
}

TEST(ErrStg, EachErrorKeepsItsOwnMessage)
{
    // Two errors alive at once (one caught while another is reported) must not
    // share one text.
    errStg_e first("one", "a", 15, 13);
    errStg_e second("two", "b", 16, 9);
    // Both pointers are taken before either text is compared; with one shared buffer the first
    // would now show the second's message.
    const char* firstText = first.GetMessage();
    const char* secondText = second.GetMessage();
    EXPECT_STREQ(firstText, "Read error\r\nStorage name : one\r\nFile name : a");
    EXPECT_STREQ(secondText, "Write error\r\nStorage name : two\r\nFile name : b\r\nMode=WriteFile");
    EXPECT_NE(firstText, secondText);
    // Asking again does not move or change the text.
    EXPECT_EQ(first.GetMessage(), firstText);
}

TEST(ErrStg, MessageIsCutAt255Characters)
{
    std::string longName(300, 'x');
    // Copied into a string in the same statement, because the temporary error is gone at its end.
    std::string text = errStg_e(longName, "f", 15, 8).GetMessage();
    EXPECT_EQ(text.size(), 255u);
    // "Read error" with its line break is 12 characters and "Storage name : " 15, which makes 27.
    // That leaves room for 228 of the 300 x's, so the file name and mode lines are lost.
    EXPECT_EQ(text.substr(0, 27), "Read error\r\nStorage name : ");
}

TEST(ErrStg, AssignmentReplacesAllFields)
{
    errStg_e a("a", "x", 2, 5);
    errStg_e b("b", "y", 3, 13);
    a = b;
    EXPECT_EQ(a.GetStorageName(), "b");
    EXPECT_EQ(a.GetCode(), 3);
    // The message also covers the file name and the mode: had the old mode 5 stayed, a's text
    // would end in a mode line.
    EXPECT_STREQ(a.GetMessage(), b.GetMessage());
}
