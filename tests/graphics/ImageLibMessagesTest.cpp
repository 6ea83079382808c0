// What libpng and libjpeg say about damaged files goes to the debugger output:
// a player's terminal stays quiet unless debug output is switched on.
#include "graphics/ImageLib.h"

#include "ImageLibTestUtil.h"
#include "platform/DebugOutput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace imagelibtest;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Checks that damaged PNG and JPEG files leave their library's message in the debug output and
// nothing on stderr. Two helpers write a good file of each type and read its bytes back; the test
// spoils those bytes, loads each result and compares both outputs. This class switches debug
// output off while it lives and puts the earlier setting back when it goes, even if an assertion
// ends the test early.
class QuietDebugOutput {
public:
    QuietDebugOutput() : mOld(platform::DebugOutputEnabled()) { platform::SetDebugOutputEnabled(false); }
    ~QuietDebugOutput() { platform::SetDebugOutputEnabled(mOld); }

private:
    bool mOld;
};

std::string PngBytes()
{
    TempDir dir;
    PngSpec spec;
    spec.width = 4;
    spec.height = 4;
    for (int y = 0; y < 4; ++y)
        spec.rows.push_back(std::vector<uint8_t>(16, static_cast<uint8_t>(y * 40)));
    EXPECT_TRUE(WritePngFile(dir / "a.png", spec));
    return testsupport::ReadFile(dir / "a.png");
}

std::string JpegBytes()
{
    TempDir dir;
    const int w = 32, h = 32;
    std::vector<uint8_t> noise;
    // Pattern gives 32 x 96 = 3072 words, and the low byte of each becomes one sample: 32 x 32
    // pixels of three components.
    for (uint32_t p : Pattern(w, h * 3, 7))
        noise.push_back(static_cast<uint8_t>(p));
    EXPECT_TRUE(WriteJpegFile(dir / "a.jpg", w, h, 3, JCS_RGB, noise));
    return testsupport::ReadFile(dir / "a.jpg");
}

} // namespace

TEST(ImageLibMessages, DamagedFilesAreReportedToTheDebuggerOutputOnly)
{
    const std::string png = PngBytes();
    const std::string jpeg = JpegBytes();
    ASSERT_GT(png.size(), 40u);
    ASSERT_GT(jpeg.size(), 100u);
    std::string badCrc = png;
    // Offset 29 follows the 8-byte signature, the chunk's length and type (4 + 4) and its 13 data
    // bytes.
    badCrc[29] = static_cast<char>(badCrc[29] ^ 0x55); // the header chunk's check value

    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
        const char* library;
    };
    // Cutting 20 bytes from the PNG removes the 12-byte end chunk and 8 bytes of the chunk before
    // it, so decoding fails. Half a JPEG still decodes, because libjpeg only warns and fills in
    // the rest.
    const Case cases[] = {
        {"bad-crc.png", badCrc, false, "libpng error"},
        {"cut.png", png.substr(0, png.size() - 20), false, "libpng error"},
        {"empty.jpg", "", false, "libjpeg"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), true, "libjpeg"},
    };
    QuietDebugOutput quiet;
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / c.name, c.bytes);
        platform::DebugOutputCapture debug;
        ::testing::internal::CaptureStderr();
        bool decoded = ImageLib::GetImage(dir / c.name) != nullptr;
        std::string terminal = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(decoded, c.decodes) << c.name;
        EXPECT_EQ(terminal, "") << c.name;
        EXPECT_NE(debug.Text().find(c.library), std::string::npos) << c.name << ": " << debug.Text();
    }
}
