// The developer's pictures: screenshots numbered on from the highest file
// there and holding what the display shows, and the image dump with its
// report, full-size pictures and thumbnails.

#include "tests/support/AppTestSupport.h"

#include "core/StringUtil.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "tests/support/KillDuringWrites.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace KorvoTest {
// Apart from the helpers of the other test files built beside this one.
namespace appscreenshotstest {
namespace {

namespace fs = std::filesystem;

// Paints a fixed scene in which a wrong copy shows up: the small mark in the top left corner gives
// away a flipped or shifted picture, and the half transparent rectangle overlaps the blue one from
// 300, 240 to 420, 290, so blending is covered too.
class SceneWidget : public Widget {
public:
    void Draw(Graphics* g) override
    {
        ++mDraws;
        g->SetColor(Color(24, 24, 32));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(Color(60, 160, 220));
        g->FillRect(220, 190, 200, 100);
        g->SetColor(Color(255, 40, 40, 128));
        g->FillRect(300, 240, 160, 120);
        g->SetColor(Color(250, 250, 10));
        g->FillRect(0, 0, 3, 2);
    }
    // Counts the draws, which lets ShotFixture::Frame tell a new drawing from an old one.
    int mDraws = 0;
};

// Runs an application by hand on a clock that moves only when told to. The scene fills the window,
// and Frame gives a test the presented picture against which a screenshot can be compared.
struct ShotFixture {
    ShotFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        scene.Resize(0, 0, app.mWidth, app.mHeight);
        app.mWidgetManager->AddWidget(&scene);
        app.mLoaded = true;
        app.mRunning = true;
        // Timing is restarted once the application counts as loaded and running, so that time
        // spent in setup is not made up for in the first step.
        app.RestartFrameTiming();
    }
    // The scene is declared after the application and is therefore destroyed before it. It must
    // leave the widget manager here, while both still exist.
    ~ShotFixture() { app.mWidgetManager->RemoveWidget(&scene); }

    // The clock has to move before each update, otherwise no time passes for the application and
    // no frame would become due.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            env.mClock.AdvanceMs(5);
            app.UpdateAppStep();
        }
    }
    // The whole screen drawn anew and presented.
    platform::HeadlessFrame Frame()
    {
        const int draws = scene.mDraws;
        const size_t presents = env.mHost.PresentCount();
        app.mWidgetManager->MarkAllDirty();
        // Waits until the scene has been drawn and a frame presented since the call, because
        // either alone could leave LastFrame with an older picture. The limit of 400 steps, 2
        // seconds on the test's clock, keeps a display that never draws from hanging the test.
        for (int i = 0; i < 400 && (scene.mDraws == draws || env.mHost.PresentCount() == presents); ++i)
            Step(1);
        EXPECT_GT(scene.mDraws, draws);
        return env.mHost.LastFrame();
    }
    // The application-data folder as the disk knows it.
    std::string AppData() const { return env.mData + "/Studio/KorvoTest"; }
    std::string Shots() const { return AppData() + "/_screenshots"; }
    std::string Dump() const { return AppData() + "/_dump"; }

    AppEnvironment env;
    TestKorvoApp app;
    SceneWidget scene;
};

// The order in which a directory is walked is unspecified, so the names are sorted. With the error
// code a missing folder gives an empty list instead of an exception.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The screenshot's pixels against the presented frame, colour channels only.
void ExpectSamePicture(const ImageLib::Image& shot, const platform::HeadlessFrame& frame)
{
    ASSERT_EQ(shot.mWidth, frame.width);
    ASSERT_EQ(shot.mHeight, frame.height);
    int differing = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t s = shot.mBits[size_t(y) * size_t(shot.mWidth) + size_t(x)];
            // The counter moves only for a pixel that differs. The first three are printed with
            // their position, the rest are just counted, which keeps a wholly wrong picture from
            // flooding the log.
            if ((s & 0xFFFFFF) != (frame.At(x, y) & 0xFFFFFF) && differing++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << s << " vs " << frame.At(x, y);
            // The comparison above masks out alpha, so it is checked by itself: a screenshot must
            // be opaque whatever the frame carries there.
            EXPECT_EQ(s >> 24, 0xFFu);
        }
    EXPECT_EQ(differing, 0);
}

TEST(AppScreenshots, NumberingGoesOnAfterTheHighestFileAndGapsStay)
{
    ShotFixture f;
    f.Frame();
    fs::create_directories(f.Shots());
    // Only image7.png sets the next number. The 20 digit name does not fit an integer, 2147483647
    // is the largest signed 32-bit value and has no successor, and the others lack a number or
    // have another extension. The gap from 3 to 6 is not filled.
    for (const char* name : {"image1.png", "image2.png", "image7.png", "other.png", "image.png",
                             "image99999999999999999999.png", "image2147483647.png", "notes.txt", "image40.txt"})
        WriteFile(f.Shots() + "/" + name, "x");

    f.app.TakeScreenshot();
    EXPECT_TRUE(fs::exists(f.Shots() + "/image8.png"));
    f.app.TakeScreenshot();
    EXPECT_TRUE(fs::exists(f.Shots() + "/image9.png"));
    // Nothing else was made or touched.
    EXPECT_EQ(Names(f.Shots()).size(), 11u);
    EXPECT_EQ(ReadFile(f.Shots() + "/image7.png"), "x");
}

TEST(AppScreenshots, TheFirstScreenshotMakesTheFolderAndIsNumberOne)
{
    ShotFixture f;
    f.Frame();
    // Makes sure that the folder is created by the screenshot and not by the fixture.
    ASSERT_FALSE(fs::exists(f.Shots()));
    f.app.TakeScreenshot();
    EXPECT_EQ(Names(f.Shots()), std::vector<std::string>{"image1.png"});
}

TEST(AppScreenshots, ThePictureIsWhatTheDisplayShowsOnBothRoads)
{
    ShotFixture f;
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        if (is3D) {
            f.app.Set3DAcceleration(true);
            ASSERT_TRUE(f.app.mDDInterface->mIs3D);
        }
        // The reference is taken before the screenshot, so the shot is compared with what had
        // really been presented.
        const platform::HeadlessFrame frame = f.Frame();
        ASSERT_GT(frame.width, 0);
        platform::DDSurface* drawSurface = f.app.mDDInterface->mDrawSurface;
        // Upsets the timing on purpose: leftover update time and 40 ms on the clock. Without this
        // the checks for a restart further down could pass with nothing having been reset.
        f.app.mUpdateFTimeAcc = 7;
        f.env.mClock.AdvanceMs(40);

        f.app.TakeScreenshot();
        // The folder is kept between the two rounds, so the 3D picture gets the next number.
        const int number = is3D ? 2 : 1;
        std::unique_ptr<ImageLib::Image> shot =
            ImageLib::GetPNGImage(f.Shots() + "/image" + std::to_string(number) + ".png");
        ASSERT_TRUE(shot);
        ExpectSamePicture(*shot, frame);

        // Frame timing starts again from now, and the display has its
        // surface back and goes on drawing the same picture.
        EXPECT_EQ(f.app.mUpdateFTimeAcc, 0.0);
        EXPECT_EQ(f.app.mLastTimeCheck, platform::TickCountMs());
        // Compares the pointer, not the contents: the display must end up with the very surface it
        // had before the picture was taken.
        EXPECT_EQ(f.app.mDDInterface->mDrawSurface, drawSurface);
        const platform::HeadlessFrame again = f.Frame();
        EXPECT_EQ(again.pixels, frame.pixels);
    }
}

TEST(AppScreenshots, WithoutADisplayOrItsDrawSurfaceNothingIsWritten)
{
    {
        AppEnvironment env;
        // Init is not called, so this application has no display. The data folder is set by hand,
        // so that a missing folder cannot be the reason why nothing is written.
        TestKorvoApp app;
        SetAppDataFolder(env.mDir.Path() + "/appdata");
        app.TakeScreenshot();
        EXPECT_FALSE(fs::exists(env.mDir.Path() + "/appdata/_screenshots"));
        SetAppDataFolder("");
    }
    ShotFixture f;
    f.Frame();
    platform::DDSurface* drawSurface = f.app.mDDInterface->mDrawSurface;
    // Takes the surface away just for the call and puts it back before anything is checked, so the
    // application is later torn down with the surface it owns.
    f.app.mDDInterface->mDrawSurface = nullptr;
    f.app.TakeScreenshot();
    f.app.mDDInterface->mDrawSurface = drawSurface;
    EXPECT_FALSE(fs::exists(f.Shots()));
}

// --- The image dump ---------------------------------------------------------------------------------

// One row of the report: its number and its cells after the thumbnail.
struct Row {
    int number = -1;
    std::vector<std::string> cells;
};

// The report taken apart for checking: its full text, the image rows in file order, and the cells
// of the totals row without their label.
struct Report {
    std::string text;
    std::vector<Row> rows;
    std::vector<std::string> totals;
    std::string allocation; // the number after "Total Image Allocation: "
};

// Splits the report into lines and gathers the cells between the opening and closing row tags. A
// row is told by its first cell: the totals label, or a thumbnail linked to its picture. Any other
// start fails the test, so a change of layout does not go unnoticed.
Report ReadReport(const std::string& path)
{
    Report report;
    report.text = ReadFile(path);
    const std::regex allocation("Total Image Allocation: ([0-9,]+) bytes<BR>");
    std::smatch m;
    if (std::regex_search(report.text, m, allocation))
        report.allocation = m[1];
    // Rows are the lines between "<TR>" and "</TR>".
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < report.text.size()) {
        size_t end = report.text.find("\r\n", at);
        if (end == std::string::npos)
            end = report.text.size();
        lines.push_back(report.text.substr(at, end - at));
        // Steps over the two characters of the line end. After a last line without one, the
        // position passes the end of the text and the loop stops.
        at = end + 2;
    }
    const std::regex thumb(R"(<TD><A HREF=img(\d{4})\.png><IMG SRC=thumb(\d{4})\.jpg WIDTH=64 HEIGHT=64></A></TD>)");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Only the end of the line is compared, because the first row opens on the same line as
        // the table tag.
        if (l.size() < 4 || l.compare(l.size() - 4, 4, "<TR>") != 0)
            continue;
        std::vector<std::string> cells;
        size_t j = i + 1;
        for (; j < lines.size() && lines[j] != "</TR>"; ++j)
            cells.push_back(lines[j]);
        if (!cells.empty() && cells[0] == "<TD>Totals</TD>") {
            report.totals.assign(cells.begin() + 1, cells.end());
        } else if (!cells.empty() && std::regex_match(cells[0], m, thumb)) {
            // The picture and the thumbnail of a row must carry the same number.
            EXPECT_EQ(m[1], m[2]);
            Row row;
            row.number = std::stoi(m[1]);
            // The thumbnail cell is left out, so in an image row cell 0 holds size and total and
            // the last cell holds the name.
            row.cells.assign(cells.begin() + 1, cells.end());
            report.rows.push_back(row);
        } else {
            ADD_FAILURE() << "unexpected row start: " << (cells.empty() ? "" : cells[0]);
        }
        // Goes on from the closing tag, so the cells just read are not looked at again.
        i = j;
    }
    return report;
}

// The row of the image with the name, or null.
const Row* RowOf(const Report& report, const std::string& name)
{
    // The name is in the last cell. The pointer refers into the report and is valid only as long
    // as the report is.
    for (const Row& row : report.rows)
        if (!row.cells.empty() && row.cells.back() == std::string("<TD>") + name + "</TD>")
            return &row;
    return nullptr;
}

// Collects every digit, so "20,000" gives 20000. A caller has to cut off other numbers first: the
// whole cell "100 x 50<BR>20,000 bytes" would give 1005020000. Text without digits gives -1, which
// no real size can equal.
int64_t Ungroup(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    return digits.empty() ? -1 : std::stoll(digits);
}

// An image of the test's own, in the application's image set.
std::unique_ptr<MemoryImage> MakeImage(KorvoAppBase& app, const std::string& name, int width, int height,
                                       const std::function<uint32_t(int, int)>& pixel)
{
    // Constructing the image with the application puts it into the set that the dump walks. The
    // caller owns it and must keep it alive until the dump is over.
    auto image = std::make_unique<MemoryImage>(&app);
    std::vector<uint32_t> bits(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
    image->SetBits(bits.data(), width, height);
    image->mFileName = name;
    return image;
}

// Each channel changes at its own rate over x and y, so a shifted or transposed picture differs
// from the right one. The pixel at 1, 2 has red 7, green 26 and blue 3, that is 0xFF071A03.
uint32_t Opaque(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 13 % 256) << 8 | uint32_t((x + y) % 256);
}

const char* const kBlank = "<TD>&nbsp;</TD>";

// Builds images that each hold a known set of parts and compares their rows cell by cell, then
// checks the report as a whole: order, numbering and totals.
TEST(AppImageDump, RowsFollowTheMemoryAccountingOfEachPart)
{
    ShotFixture f;
    TestKorvoApp& app = f.app;

    auto plain = MakeImage(app, "dump/plain.png", 100, 50, Opaque);

    // Palette form with its native alpha, nothing else.
    auto palette = std::make_unique<MemoryImage>(&app);
    palette->mWidth = 10;
    palette->mHeight = 10;
    // The test never frees these arrays, they belong to the image from here on. They come to 256 x
    // 4 + 100 = 1,124 bytes for the palette form and 1,024 for the native alpha, 2,148 in the row.
    palette->mPalette = new uint32_t[256]();
    palette->mPaletteIndices = new uint8_t[100]();
    palette->mNativeAlpha = new uint32_t[256]();
    palette->mFileName = "dump/palette.png";

    // Bits with native alpha and both run-length tables; flagged.
    auto cached = MakeImage(app, "dump/cached.png", 10, 10, [](int x, int) { return x == 0 ? 0u : 0x80FFFFFFu; });
    cached->SetVolatile(true);
    cached->mForced = true;
    // Adds 400 bytes of native alpha and 100 for each run-length table to the 400 of pixels, 1,000
    // in all. The first column of the image is fully transparent and the rest half transparent,
    // hence both HasTrans and HasAlpha in its row.
    cached->mNativeAlpha = new uint32_t[100]();
    cached->mRLAlpha = new uint8_t[100]();
    cached->mRLAdditive = new uint8_t[100]();

    // Bits and a display surface.
    auto surfaced = std::make_unique<DDImage>(app.mDDInterface);
    {
        std::vector<uint32_t> bits(20 * 10, 0xFF336699u);
        surfaced->SetBits(bits.data(), 20, 10);
        surfaced->mFileName = "dump/surface.png";
        ASSERT_TRUE(surfaced->GenerateSurface());
        // Asked for after the surface is made, so that the pixels are in memory beside it. The row
        // must count both: 20 x 10 x 4 = 800 bytes each, 1,600 together.
        surfaced->GetBits();
        ASSERT_NE(surfaced->mBits, nullptr);
    }

    // Texture data of each format the report names, and one it does not.
    struct TextureCase {
        int format;
        int bytes;
        const char* cell;
    };
    // The byte counts are made up and need not fit a 2 x 2 image: the report has to print what the
    // texture data says. Format 3 has no name, so its cell keeps an empty line where the name
    // would be.
    const TextureCase textureCases[] = {
        {kTextureA8R8G8B8, 4096, "<TD>Texture<BR>A8R8G8B8<BR>4,096</TD>"},
        {kTextureA4R4G4B4, 2048, "<TD>Texture<BR>A4R4G4B4<BR>2,048</TD>"},
        {kTextureR5G6B5, 1000, "<TD>Texture<BR>R5G6B5<BR>1,000</TD>"},
        {kTexturePalette8, 64, "<TD>Texture<BR>Palette8<BR>64</TD>"},
        {3, 12, "<TD>Texture<BR><BR>12</TD>"},
    };
    std::vector<std::unique_ptr<MemoryImage>> textured;
    for (const TextureCase& c : textureCases) {
        // With bits beside it, so that nothing reads the made-up texture.
        auto image = MakeImage(app, "", 2, 2, Opaque);
        auto* data = new TextureData;
        data->mFormat = c.format;
        data->mTextureBytes = c.bytes;
        image->mTexture = data;
        image->mFileName = std::string("dump/texture") + std::to_string(c.format) + ".png";
        textured.push_back(std::move(image));
    }

    app.DumpImages();
    // The texture data was put in by the test, so the test deletes it and clears the pointer.
    // Otherwise the image's destructor would find a texture that the display never made.
    for (auto& image : textured) {
        delete static_cast<TextureData*>(image->mTexture);
        image->mTexture = nullptr;
    }

    const Report report = ReadReport(f.Dump() + "/imagelist.html");
    struct Expected {
        std::string name;
        std::vector<std::string> cells;
    };
    // After the size cell come pixels, palette, surface and texture, then the four flags, then
    // native alpha and the two run-length tables, and last the name. A part that an image lacks is
    // a blank cell, so the columns stay aligned.
    const std::vector<Expected> expected = {
        {"dump/plain.png",
         {"<TD ALIGN=RIGHT>100 x 50<BR>20,000 bytes</TD>", "<TD>mBits<BR>20,000</TD>", kBlank, kBlank, kBlank, kBlank,
          kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, "<TD>dump/plain.png</TD>"}},
        {"dump/palette.png",
         {"<TD ALIGN=RIGHT>10 x 10<BR>2,148 bytes</TD>", kBlank, "<TD>Palletized<BR>1,124</TD>", kBlank, kBlank, kBlank,
          kBlank, kBlank, kBlank, "<TD>NativeAlpha<BR>1,024</TD>", kBlank, kBlank, "<TD>dump/palette.png</TD>"}},
        {"dump/cached.png",
         {"<TD ALIGN=RIGHT>10 x 10<BR>1,000 bytes</TD>", "<TD>mBits<BR>400</TD>", kBlank, kBlank, kBlank,
          "<TD>Volatile</TD>", "<TD>Forced</TD>", "<TD>HasAlpha</TD>", "<TD>HasTrans</TD>",
          "<TD>NativeAlpha<BR>400</TD>", "<TD>RLAlpha<BR>100</TD>", "<TD>RLAdditive<BR>100</TD>",
          "<TD>dump/cached.png</TD>"}},
        {"dump/surface.png",
         {"<TD ALIGN=RIGHT>20 x 10<BR>1,600 bytes</TD>", "<TD>mBits<BR>800</TD>", kBlank, "<TD>DDSurface<BR>800</TD>",
          kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, "<TD>dump/surface.png</TD>"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const Row* row = RowOf(report, e.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->cells, e.cells);
    }
    for (const TextureCase& c : textureCases) {
        const Row* row = RowOf(report, std::string("dump/texture") + std::to_string(c.format) + ".png");
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->cells.size(), 13u);
        EXPECT_EQ(row->cells[4], c.cell);
        // The 16 are the 2 x 2 pixels of 4 bytes held beside the texture: for 4,096 bytes of
        // texture the row total is 4,112. The cell is cut at the break because the image size in
        // front of it contains digits as well.
        EXPECT_EQ(Ungroup(row->cells[0].substr(row->cells[0].find("<BR>"))), c.bytes + 16);
    }

    // The whole report: header, rows largest first, and totals that add up.
    EXPECT_EQ(report.text.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
    // The date has the layout of the C library's ctime, whose text ends in a line break; this is
    // why the closing bold tag stands on the next line. A day below 10 is padded with a space.
    EXPECT_TRUE(std::regex_search(report.text,
                                  std::regex(R"(<B>\w{3} \w{3} [ 123]\d \d\d:\d\d:\d\d \d{4}\r\n</B></FONT><BR>\r\n)"
                                             R"(Total Image Allocation: [0-9,]+ bytes<BR>)"
                                             R"(<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\r\n)")));
    const std::string end = "</TABLE></CENTER></BODY></HTML>\r\n";
    ASSERT_GE(report.text.size(), end.size());
    EXPECT_EQ(report.text.substr(report.text.size() - end.size()), end);
    EXPECT_EQ(report.text.find('\n'), report.text.find("\r\n") + 1) << "every line ends with a carriage return";

    // Every image of the application must have its row, also those it made for itself and not only
    // the ones of this test.
    ASSERT_EQ(report.rows.size(), app.mMemoryImageSet.size());
    int64_t sum = 0, previous = INT64_MAX;
    for (size_t k = 0; k < report.rows.size(); ++k) {
        EXPECT_EQ(report.rows[k].number, int(k));
        const int64_t total = Ungroup(report.rows[k].cells[0].substr(report.rows[k].cells[0].find("<BR>")));
        // Equal totals are allowed next to each other; the largest possible start value lets the
        // first row pass.
        EXPECT_LE(total, previous);
        previous = total;
        sum += total;
    }
    EXPECT_EQ(Ungroup(report.allocation), sum);
    EXPECT_EQ(report.allocation, WStringToString(FormatWithCommas(int(sum))));
    ASSERT_EQ(report.totals.size(), 13u);
    EXPECT_EQ(report.totals[0], std::string("<TD>") + report.allocation + "</TD>");
    // The four flags and the name have nothing to add up, so their cells in the totals row stay
    // blank.
    for (int i : {5, 6, 7, 8, 12})
        EXPECT_EQ(report.totals[size_t(i)], kBlank) << i;
    // Each part's total is the sum of its cells above.
    for (int column : {1, 2, 3, 4, 9, 10, 11}) {
        int64_t partSum = 0;
        for (const Row& row : report.rows)
            if (row.cells[size_t(column)] != kBlank) {
                const std::string& cell = row.cells[size_t(column)];
                // The last break is searched for because a texture cell has two, and the digits of
                // a format name such as A8R8G8B8 would otherwise be read as part of the size.
                partSum += Ungroup(cell.substr(cell.rfind("<BR>")));
            }
        EXPECT_EQ(Ungroup(report.totals[size_t(column)]), partSum) << "column " << column;
    }
}

TEST(AppImageDump, EqualTotalsKeepTheWalkOrderAndPicturesMatchTheirImages)
{
    ShotFixture f;
    TestKorvoApp& app = f.app;
    auto first = MakeImage(app, "dump/twin-a.png", 8, 8, Opaque);
    // The same size but with x and y exchanged. The totals are equal, yet the pixels differ, so
    // two pictures swapped between rows would be found.
    auto second = MakeImage(app, "dump/twin-b.png", 8, 8, [](int x, int y) { return Opaque(y, x); });
    // Four greys far apart, one per pixel of a 4 x 4 image (greys: the
    // thumbnail's colour planes are sampled coarser and would blur edges).
    const uint32_t colours[4] = {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu};
    auto small = MakeImage(app, "dump/small.png", 4, 4, [&](int x, int y) { return colours[(x + 2 * y) % 4]; });
    // One held only in its palette form: its pictures are its palette colours.
    const uint32_t shades[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    auto palettised = MakeImage(app, "dump/palettised.png", 30, 20, [&](int x, int) { return shades[x % 3]; });
    ASSERT_TRUE(palettised->Palletize());
    // The image must really have lost its plain pixels, or the dump would not have to go through
    // the palette.
    ASSERT_EQ(palettised->mBits, nullptr);

    // A stale dump goes first.
    fs::create_directories(f.Dump() + "/old");
    WriteFile(f.Dump() + "/old/stale.txt", "x");
    // A number far above any that this dump reaches. It would not be overwritten, so it disappears
    // only if the folder is emptied first.
    WriteFile(f.Dump() + "/img9999.png", "x");

    app.DumpImages();
    EXPECT_FALSE(fs::exists(f.Dump() + "/old"));
    EXPECT_FALSE(fs::exists(f.Dump() + "/img9999.png"));
    EXPECT_EQ(palettised->mBits, nullptr) << "the dump leaves the image as it was";

    const Report report = ReadReport(f.Dump() + "/imagelist.html");
    const Row* a = RowOf(report, "dump/twin-a.png");
    const Row* b = RowOf(report, "dump/twin-b.png");
    ASSERT_TRUE(a && b);
    // Images of equal total keep the order in which the set is walked, and that goes by address.
    // Which twin comes first depends on the allocator, so the expected order is worked out here.
    // std::less orders pointers to separate objects reliably, which the plain operator does not
    // promise.
    const bool firstWalkedFirst = std::less<MemoryImage*>()(first.get(), second.get());
    EXPECT_EQ(a->number < b->number, firstWalkedFirst);

    // Full-size pictures, exact.
    const std::vector<std::pair<const Row*, std::vector<uint32_t>>> pictures = {
        {a, std::vector<uint32_t>(first->mBits, first->mBits + 64)},
        {b, std::vector<uint32_t>(second->mBits, second->mBits + 64)},
    };
    for (const auto& [row, pixels] : pictures) {
        auto png = ImageLib::GetPNGImage(f.Dump() + StrFormat("/img%04d.png", row->number));
        ASSERT_TRUE(png);
        ASSERT_EQ(png->mWidth, 8);
        ASSERT_EQ(png->mHeight, 8);
        EXPECT_EQ(std::vector<uint32_t>(png->mBits, png->mBits + 64), pixels);
    }
    const Row* p = RowOf(report, "dump/palettised.png");
    ASSERT_NE(p, nullptr);
    auto palettePng = ImageLib::GetPNGImage(f.Dump() + StrFormat("/img%04d.png", p->number));
    ASSERT_TRUE(palettePng);
    ASSERT_EQ(palettePng->mWidth, 30);
    ASSERT_EQ(palettePng->mHeight, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(palettePng->mBits[size_t(y * 30 + x)], shades[x % 3]) << x << "," << y;

    // The thumbnail of the 4 x 4 image repeats each pixel in a 16 x 16 block.
    const Row* s = RowOf(report, "dump/small.png");
    ASSERT_NE(s, nullptr);
    auto thumb = ImageLib::GetJPEGImage(f.Dump() + StrFormat("/thumb%04d.jpg", s->number));
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->mWidth, 64);
    ASSERT_EQ(thumb->mHeight, 64);
    int far = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Dividing by 16 leads from the thumbnail back to the source pixel. For 20, 40 that is
            // 1, 2, and (1 + 4) % 4 = 1 picks 0xFF555555.
            const uint32_t want = colours[(x / 16 + 2 * (y / 16)) % 4];
            const uint32_t got = thumb->mBits[size_t(y) * 64 + size_t(x)];
            for (int shift : {0, 8, 16})
                if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 8)
                    ++far;
        }
    EXPECT_EQ(far, 0);

    // Every image of the report has both of its files.
    for (const Row& row : report.rows) {
        EXPECT_TRUE(fs::exists(f.Dump() + StrFormat("/img%04d.png", row.number))) << row.number;
        EXPECT_TRUE(fs::exists(f.Dump() + StrFormat("/thumb%04d.jpg", row.number))) << row.number;
    }
}

// A dump starts by emptying its folder, so following the link would delete keep.txt and fill a
// foreign folder with pictures. The dump has to give up instead and leave both the link and its
// target alone.
TEST(AppImageDump, ALinkInTheDumpFoldersPlaceIsNeitherEmptiedNorWrittenThrough)
{
    ShotFixture f;
    const std::string outside = f.env.mDir.Path() + "/outside";
    fs::create_directories(outside);
    WriteFile(outside + "/keep.txt", "keep");
    fs::create_directories(f.AppData());
    fs::create_directory_symlink(outside, f.Dump());

    f.app.DumpImages();
    EXPECT_EQ(Names(outside), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(f.Dump()));
}

TEST(AppImageDump, TheFirstDumpMakesTheMissingApplicationDataFolder)
{
    ShotFixture f;
    ASSERT_FALSE(fs::exists(f.AppData()));
    auto image = MakeImage(f.app, "dump/only.png", 3, 3, Opaque);
    f.app.DumpImages();
    const Report report = ReadReport(f.Dump() + "/imagelist.html");
    EXPECT_NE(RowOf(report, "dump/only.png"), nullptr);

    // Without an application-data folder no dump is made anywhere.
    SetAppDataFolder("");
    // Dump() is put together from env.mData and not from the application's setting, so it still
    // names the earlier folder. Removing that dump lets the check below notice a new one.
    fs::remove_all(f.Dump());
    f.app.DumpImages();
    // A relative path, to catch a dump that lands in the working directory.
    EXPECT_FALSE(fs::exists("_dump"));
    EXPECT_FALSE(fs::exists(f.Dump()));
}

// --- How pictures reach the disk ---------------------------------------------------------------------

// Sets the umask for the life of the object.
class ScopedUmask {
public:
    // umask returns the mask it replaces, which is kept for the destructor. The mask belongs to
    // the whole process, and a copy of this object would restore it a second time, so copying is
    // ruled out.
    explicit ScopedUmask(mode_t mask) : mOld(::umask(mask)) {}
    ~ScopedUmask() { ::umask(mOld); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t mOld;
};

// lstat describes a link itself and not its target. The mask removes the file type and keeps the
// permission bits. A missing file gives 0, which cannot be taken for the expected 0644.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Here the folder of the screenshots is the link. No picture may appear in the folder it points
// to, and the link must not be replaced by a real folder either.
TEST(AppScreenshots, ALinkInTheFoldersPlaceIsNotWrittenThrough)
{
    ShotFixture f;
    f.Frame();
    const std::string outside = f.env.mDir.Path() + "/outside";
    fs::create_directories(outside);
    fs::create_directories(f.AppData());
    fs::create_directory_symlink(outside, f.Shots());

    f.app.TakeScreenshot();
    EXPECT_TRUE(Names(outside).empty());
    EXPECT_TRUE(fs::is_symlink(f.Shots()));
}

TEST(AppScreenshots, PicturesAreReadableByAllAndWritableByTheOwnerOnly)
{
    ShotFixture f;
    f.Frame();
    auto image = MakeImage(f.app, "dump/mode.png", 3, 3, Opaque);
    // A umask that takes nothing away shows the mode the files are made with.
    ScopedUmask open(0);
    f.app.TakeScreenshot();
    f.app.DumpImages();
    EXPECT_EQ(ModeOf(f.Shots() + "/image1.png"), mode_t(0644));
    std::vector<std::string> pictures;
    for (const std::string& name : Names(f.Dump()))
        if (name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos)
            pictures.push_back(name);
    // One image alone gives a PNG and a thumbnail. Without this check an empty list would let the
    // loop below pass without testing anything.
    EXPECT_GE(pictures.size(), 2u);
    for (const std::string& name : pictures)
        EXPECT_EQ(ModeOf(f.Dump() + "/" + name), mode_t(0644)) << name;
}

// A picture of noise over the whole screen: its PNG file is large and slow
// to write.
class NoiseWidget : public Widget {
public:
    // A simple generator with a fixed start value gives the same noise in every run. Its upper 24
    // bits become the colour and alpha is set to opaque. Noise hardly compresses, which keeps the
    // write long enough for a kill to land in it.
    explicit NoiseWidget(KorvoAppBase& app) : mNoise(&app)
    {
        std::vector<uint32_t> bits(640 * 480);
        uint32_t state = 12345;
        for (uint32_t& pixel : bits) {
            state = state * 1664525u + 1013904223u;
            pixel = 0xFF000000u | (state >> 8);
        }
        mNoise.SetBits(bits.data(), 640, 480);
    }
    void Draw(Graphics* g) override { g->DrawImage(&mNoise, 0, 0); }
    MemoryImage mNoise;
};

TEST(AppScreenshots, AKillWhileAScreenshotIsWrittenLeavesNoTornPicture)
{
    ShotFixture f;
    NoiseWidget noise(f.app);
    noise.Resize(0, 0, f.app.mWidth, f.app.mHeight);
    f.app.mWidgetManager->AddWidget(&noise);
    f.Frame();
    // Every picture there reads whole; those seen are cleared for the next round.
    auto whole = [&] {
        bool allWhole = true;
        for (const std::string& name : Names(f.Shots())) {
            if (name.rfind("image", 0) != 0)
                continue;
            std::unique_ptr<ImageLib::Image> shot = ImageLib::GetPNGImage(f.Shots() + "/" + name);
            allWhole = allWhole && shot && shot->mWidth == f.app.mWidth && shot->mHeight == f.app.mHeight;
            fs::remove(f.Shots() + "/" + name);
        }
        return allWhole;
    };
    // The helper gets the work to interrupt and the check to make afterwards, and returns the
    // number of rounds in which the check failed. A round whose kill came before any picture
    // existed counts as whole, because there is nothing torn to find.
    const int torn = RoundsLeftTornByKills([&](int) { f.app.TakeScreenshot(); }, whole, 40, 60000);
    // The widget is destroyed before the fixture, so it has to be taken out of the widget manager
    // first.
    f.app.mWidgetManager->RemoveWidget(&noise);
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace appscreenshotstest
} // namespace KorvoTest
