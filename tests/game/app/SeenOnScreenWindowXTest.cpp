// What the game builds reaches the window: four moments of play in the
// game's own window on a private X server, each frozen by the developer's
// single-step key (F10) and grabbed from the X server, then held against the
// game's own read-back of the same frame (the developer's F11 screenshot):
// - a swap of the collection game in mid-air (frozen before the second
//   click, then let on update by update): the two tiles' pictures on their
//   way between their places;
// - a jewel on the board, once the level's jewels have appeared (a minute
//   or two into the level, reached in seconds by the developer's fast
//   forward);
// - the tally with the heroine, her wings beating;
// - a page of the opening comic, its line in the story bubble (the tip's
//   frame).
// Each grab and read-back is kept as a PNG picture in seen_on_screen/ of the
// working folder; a grab that does not fit its read-back is kept with their
// difference, which the message names.
#include "game/layout/Layout.h"
#include "game/profile/ProfileManager.h"
#include "graphics/ImageLib.h"
#include "tests/game/app/GameOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace seenonscreenxtest {

namespace {

using namespace testsupport;
using gamewindow::CanRun;
using gamewindow::kHeight;
using gamewindow::kWidth;

constexpr const char* kKeepFolder = "seen_on_screen";
// Where the pointer rests while a moment is grabbed: over nothing that
// lights up, and left out of the comparison (the window draws the pointer,
// the game's read-back does not).
constexpr int kAwayX = 1000, kAwayY = 20;
constexpr Box kPointerBox{kAwayX - 48, 0, kWidth - (kAwayX - 48), kAwayY + 40};
// The window's renderer may round a blend differently from the game's
// surface: a channel may differ this much...
constexpr int kTolerance = 12;
// ...and this share of the pixels (per thousand) farther.
constexpr int kOutliersPerMille = 8;

// The tally (640 x 480 about the middle, "ui/LevelComplete.txt") and the
// niche the heroine stands in.
constexpr Box kTallyBox{192, 144, 640, 480};
constexpr Box kHeroineNiche{192 + 24, 144 + 90, 170, 300};
// The side of the tip frame's corner looked for.
constexpr int kCornerSize = 14;
// The middle of the screen, where the comic and the board's moments play.
constexpr Box kComicMiddle{0, 100, kWidth, 560};

// A shot kept as a PNG picture under the name; its path.
std::string KeepPng(const std::string& name, const Shot& shot)
{
    std::filesystem::create_directories(kKeepFolder);
    const std::string path = std::string(kKeepFolder) + "/" + name + ".png";
    Korvo::ImageLib::Image image;
    image.mWidth = shot.width;
    image.mHeight = shot.height;
    image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(shot.width) * size_t(shot.height)));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            image.mBits[size_t(y) * size_t(shot.width) + size_t(x)] = 0xFF000000u | shot.At(x, y);
    Korvo::ImageLib::WritePNGImage(path, image);
    return path;
}

// A PNG picture as a shot (empty when it cannot be read).
Shot ReadPng(const std::string& path)
{
    Shot shot;
    std::unique_ptr<Korvo::ImageLib::Image> image = Korvo::ImageLib::GetPNGImage(path);
    if (image == nullptr || image->mBits == nullptr)
        return shot;
    shot.width = image->mWidth;
    shot.height = image->mHeight;
    shot.rgb.resize(size_t(shot.width) * size_t(shot.height) * 3);
    for (size_t i = 0; i < size_t(shot.width) * size_t(shot.height); ++i) {
        const uint32_t p = image->mBits[i];
        shot.rgb[i * 3] = uint8_t(p >> 16);
        shot.rgb[i * 3 + 1] = uint8_t(p >> 8);
        shot.rgb[i * 3 + 2] = uint8_t(p);
    }
    return shot;
}

// The pixels (per thousand of the box) in which some channel differs by
// more than the tolerance, the box less what is left out.
struct Difference {
    long outliers = 0;
    long compared = 0;
    int largest = 0;
};
Difference Compare(const Shot& a, const Shot& b, const Box& box, const std::vector<Box>& leftOut)
{
    Difference d;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, std::min(a.height, b.height)); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, std::min(a.width, b.width)); ++x) {
            if (std::any_of(leftOut.begin(), leftOut.end(), [&](const Box& out) { return out.Holds(x, y); }))
                continue;
            ++d.compared;
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            d.largest = std::max(d.largest, most);
            if (most > kTolerance)
                ++d.outliers;
        }
    return d;
}

// The difference of two shots as a picture: black where they agree, the
// larger channel difference in red elsewhere.
Shot DifferencePicture(const Shot& a, const Shot& b)
{
    Shot d;
    d.width = std::min(a.width, b.width);
    d.height = std::min(a.height, b.height);
    d.rgb.assign(size_t(d.width) * size_t(d.height) * 3, 0);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            d.rgb[(size_t(y) * size_t(d.width) + size_t(x)) * 3] = uint8_t(std::min(255, most * 4));
        }
    return d;
}

// The game in its window with the developer's keys on, for freezing a
// moment and asking the game for its own picture of it.
class GameSeen : public gamewindow::GameOnScreen {
public:
    GameSeen(const std::function<void(UserProfile&)>& shape, const std::vector<std::string>& switches)
        : gamewindow::GameOnScreen(shape, switches, kKeepFolder)
    {
    }
    bool Click(int x, int y) const { return Mouse(std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1"); }
    bool PointerAway() const { return Mouse(std::to_string(kAwayX) + " " + std::to_string(kAwayY)); }
    // The framework's developer keys (Ctrl+Alt+D), once.
    bool DeveloperKeys()
    {
        if (mDeveloperKeys)
            return true;
        mDeveloperKeys = Keys("ctrl+alt+d");
        return mDeveloperKeys;
    }
    // F10: the loop runs no more updates (the frame stays as it is);
    // Shift+F10 lets it run again.
    bool Freeze() { return DeveloperKeys() && Keys("F10"); }
    // Alt+F10: the loop runs several updates for each of the clock's; again:
    // the clock's own pace.
    bool FastForward()
    {
        mFast = DeveloperKeys() && Keys("alt+F10");
        return mFast;
    }
    bool NormalSpeed()
    {
        if (!mFast)
            return true;
        mFast = !(DeveloperKeys() && Keys("alt+F10"));
        return !mFast;
    }
    bool Thaw() { return DeveloperKeys() && Keys("shift+F10"); }
    // F11: the game writes its own picture of the frame ("_screenshots"
    // of its data folder); that picture, once written.
    Shot ReadBack()
    {
        const std::string folder = DataFolder() + "_screenshots";
        auto count = [&] {
            int n = 0;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                n += entry.path().extension() == ".png" ? 1 : 0;
            return n;
        };
        const int before = count();
        if (!DeveloperKeys() || !Keys("F11"))
            return {};
        std::string path;
        Shot shot;
        WaitUntil([&] {
            if (count() <= before)
                return false;
            shot = ReadPng(folder + "/image" + std::to_string(before + 1) + ".png");
            return shot.width != 0;
        });
        return shot;
    }
    // The frozen moment: the X server's grab and the game's read-back, kept
    // under the moment's name, agree (less the pointer's corner).
    ::testing::AssertionResult GrabMatchesReadBack(const std::string& moment, Shot& grab)
    {
        PointerAway();
        grab = Grab();
        const Shot own = ReadBack();
        const std::string grabbed = KeepPng(moment + "-grab", grab);
        if (grab.width == 0 || own.width == 0)
            return ::testing::AssertionFailure() << moment << ": no grab or no read-back of the frozen frame";
        KeepPng(moment + "-readback", own);
        const Difference d = Compare(grab, own, Box{0, 0, kWidth, kHeight}, {kPointerBox});
        std::printf("Seen on screen: %s, %ld of %ld pixels differ by more than %d (the largest by %d)\n",
                    moment.c_str(), d.outliers, d.compared, kTolerance, d.largest);
        if (d.compared > 0 && d.outliers * 1000 <= d.compared * kOutliersPerMille)
            return ::testing::AssertionSuccess();
        const std::string difference = KeepPng(moment + "-difference", DifferencePicture(grab, own));
        return ::testing::AssertionFailure()
               << moment << ": the window shows another picture than the game drew: " << d.outliers << " of "
               << d.compared << " pixels differ by more than " << kTolerance << " (see " << grabbed << " and "
               << difference << ")";
    }

private:
    bool mDeveloperKeys = false;
    bool mFast = false;
};

// A player of the adventure whose tips and help pages are all seen, at the
// given stage and level.
std::function<void(UserProfile&)> PlayerAt(int stage, int level)
{
    return [stage, level](UserProfile& ann) {
        ProgressRecord& progress = ann.progress[UserProfile::kAdventure];
        progress.stageIndex = stage;
        progress.levelPosition = level;
        progress.gameStarted = true;
        progress.helpDontShow = true;
        progress.pairLeftDontShow = true;
        progress.tipSeen.fill(true);
        progress.showFree = false;
    };
}

// The jewel points of a background, read from the program folder's
// "data/backs.txt".
std::vector<std::pair<int, int>> JewelPoints(const std::string& back)
{
    std::ifstream file(std::string(KORVO_PROGRAM_DIR) + "/data/backs.txt");
    std::string line;
    bool inside = false;
    std::vector<std::pair<int, int>> points;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            inside = line == "[" + back + "]";
        else if (inside && line.rfind("Points=", 0) == 0) {
            std::stringstream list(line.substr(7));
            std::string point;
            while (std::getline(list, point, ';')) {
                int x = 0, y = 0;
                if (std::sscanf(point.c_str(), "%d,%d", &x, &y) == 2)
                    points.push_back({x, y});
            }
        }
    }
    return points;
}

// The board's Shuffle ("ui/board.txt").
constexpr int kShuffleX = 36 + 60, kShuffleY = 688 + 24;
// An exchange whose tiles lie this far apart flies well clear of both.
constexpr int kFarApart = 150;
int Distance(const gamewindow::BoardLine& line)
{
    const int dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    return int(std::sqrt(double(dx * dx + dy * dy)));
}

// Single updates (the developer's F10 while frozen) from a click to the
// middle of an exchange's flights.
constexpr const char* kHalfWay = "F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10";

Box AroundPoint(int x, int y, int half) { return Box{x - half, y - half, 2 * half, 2 * half}; }
// A tile's place about its centre, with its edge.
Box TilePlace(int x, int y)
{
    return Box{x - Layout_t::kTileWidth / 2 - 10, y - Layout_t::kTileHeight / 2 - 10, Layout_t::kTileWidth + 20,
               Layout_t::kTileHeight + 20};
}

// The pixels of the box, less the places, that turned darker from the first
// shot to the second: something opaque was drawn over them (a flight's
// sparks, glows and puffs only lighten what they cross).
long DarkenedPixels(const Shot& before, const Shot& after, const Box& box, const std::vector<Box>& places)
{
    long count = 0;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, kHeight); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, kWidth); ++x) {
            if (std::any_of(places.begin(), places.end(), [&](const Box& place) { return place.Holds(x, y); }))
                continue;
            const uint32_t p = before.At(x, y), q = after.At(x, y);
            int was = 0, is = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                was += int((p >> shift) & 0xFF);
                is += int((q >> shift) & 0xFF);
            }
            count += is < was - 60 ? 1 : 0;
        }
    return count;
}
// A flying tile's marks and edges cover more than this.
constexpr long kFlyingPicturePixels = 300;

// The pixels of the box that differ between the shots.
long ChangedIn(const Shot& a, const Shot& b, const Box& box) { return Compare(a, b, box, {}).outliers; }

// The second level of the second stage is a collection game: an exchange
// sends both tiles flying. Frozen in mid-air, the window shows what the game
// drew, and the two tiles' pictures are on their way. Then the level's
// jewels appear (a minute or two into the level, fast forwarded): one on the
// board, frozen.
// Last, the level is completed (the developer's board keys) and the tally
// shows the heroine with her wings beating.
TEST(SeenOnScreenWindowX, ASwapInMidAirAJewelAndTheWingedHeroineOnTheTally)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameSeen game(PlayerAt(1, 1), {"KORVO_START_SCREEN=board"});
    ASSERT_TRUE(game.Ready("Start-up: developer start screen")) << game.Output();
    ASSERT_TRUE(game.Program().WaitToSay("Board: score 0, pairs")) << game.Output();
    ASSERT_TRUE(game.PointerAway());
    gamewindow::BoardLine line = gamewindow::LastBoardLine(game.Output());
    ASSERT_TRUE(line.found && line.pairs > 0) << game.Output();
    // Tiles far enough apart that their flights leave their places: the
    // board is shuffled until its first exchange is such.
    for (int shuffles = 0; Distance(line) < kFarApart && shuffles < 8; ++shuffles) {
        ASSERT_TRUE(game.Click(kShuffleX, kShuffleY));
        const size_t count = line.count;
        ASSERT_TRUE(WaitUntil([&] {
            line = gamewindow::LastBoardLine(game.Output());
            return line.count > count;
        })) << game.Output();
        ASSERT_TRUE(line.found && line.pairs > 0) << game.Output();
        ASSERT_TRUE(game.PointerAway());
    }
    // The board before the exchange, once still.
    Shot before, previous;
    WaitUntil([&] {
        before = game.Grab();
        const bool still = previous.width != 0 && ChangedIn(previous, before, kComicMiddle) == 0;
        previous = before;
        return still;
    });
    KeepPng("swap-before", before);

    // The exchange: the first tile; the game frozen; the second tile, then
    // the game let on by single updates until the tiles are half way.
    ASSERT_TRUE(game.Click(line.x1, line.y1));
    ASSERT_TRUE(game.Freeze());
    ASSERT_TRUE(game.Click(line.x2, line.y2));
    ASSERT_TRUE(game.Keys(kHalfWay));
    Shot swap;
    EXPECT_TRUE(game.GrabMatchesReadBack("swap-in-mid-air", swap));
    // Both tiles have left their places, and their pictures fly on the arc
    // between them: beside the two places, within the arc's reach, a tile's
    // marks and edges darken what showed there before (the sparks that
    // trail a flight only lighten it).
    const int dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    const int bulge = int(std::sqrt(double(dx * dx + dy * dy)) / 3.0) + 48;
    const Box arc{std::min(line.x1, line.x2) - bulge, std::min(line.y1, line.y2) - bulge,
                  std::abs(dx) + 2 * bulge, std::abs(dy) + 2 * bulge};
    const long flying = DarkenedPixels(before, swap, arc, {TilePlace(line.x1, line.y1), TilePlace(line.x2, line.y2)});
    std::printf("Seen on screen: the exchange of %d,%d and %d,%d, %ld pixels of pictures in flight\n", line.x1,
                line.y1, line.x2, line.y2, flying);
    EXPECT_GT(flying, kFlyingPicturePixels)
        << "no tile picture in flight between " << line.x1 << "," << line.y1 << " and " << line.x2 << "," << line.y2
        << " (see " << kKeepFolder << "/swap-in-mid-air-grab.png)";
    ASSERT_TRUE(game.Thaw());

    // The board still again after the exchange (a collection it made has
    // left).
    Shot settled;
    previous = {};
    WaitUntil([&] {
        settled = game.Grab();
        const bool still = previous.width != 0 && ChangedIn(previous, settled, kComicMiddle) == 0;
        previous = settled;
        return still;
    });
    KeepPng("jewels-before", settled);
    // A minute or two into the level the jewels fade in on the points of
    // the stage's background ("bridge") that no tile covers: the
    // developer's fast forward (Alt+F10) brings that moment in seconds.
    const std::vector<std::pair<int, int>> points = JewelPoints("bridge");
    ASSERT_FALSE(points.empty()) << "no jewel points for the background \"bridge\"";
    ASSERT_TRUE(game.FastForward());
    Shot shown;
    int at = -1;
    const bool appeared = WaitUntil([&] {
        shown = game.Grab();
        for (size_t i = 0; i < points.size() && shown.width != 0; ++i)
            if (ChangedIn(settled, shown, AroundPoint(points[i].first, points[i].second, 10)) > 60)
                at = int(i);
        return at >= 0;
    });
    EXPECT_TRUE(appeared) << "no jewel showed on the board, at any of the background's " << points.size()
                          << " points (see " << KeepPng("jewels-never", shown) << ")";
    if (appeared) {
        // Fully faded in (its place stands still from one grab to the
        // next), then frozen at the clock's own pace.
        const Box place = AroundPoint(points[size_t(at)].first, points[size_t(at)].second, 14);
        Shot previousJewel = shown;
        WaitUntil([&] {
            const Shot next = game.Grab();
            const bool still = next.width != 0 && ChangedIn(previousJewel, next, place) == 0;
            previousJewel = next;
            return still;
        });
        ASSERT_TRUE(game.NormalSpeed());
        ASSERT_TRUE(game.Freeze());
        Shot jewel;
        EXPECT_TRUE(game.GrabMatchesReadBack("jewel-on-the-board", jewel));
        EXPECT_GT(ChangedIn(settled, jewel, place), 100)
            << "the jewel at " << points[size_t(at)].first << "," << points[size_t(at)].second << " is not on the frame";
        ASSERT_TRUE(game.Thaw());
    } else {
        ASSERT_TRUE(game.NormalSpeed());
    }

    // The level completed through the board's developer keys: the tally,
    // its lines revealed, the heroine standing in her niche.
    ASSERT_TRUE(game.Keys("grave"));
    ASSERT_TRUE(game.Keys("Delete"));
    ASSERT_TRUE(game.Program().WaitToSay("Board: tally open")) << game.Output();
    ASSERT_TRUE(game.PointerAway());
    Shot tally;
    previous = {};
    WaitUntil([&] {
        tally = game.Grab();
        const bool still = previous.width != 0 && Compare(previous, tally, kTallyBox, {kHeroineNiche}).outliers == 0;
        previous = tally;
        return still;
    });
    // Her wings beat: the niche changes from one grab to the next while
    // the rest of the tally stands still.
    long beating = 0;
    WaitUntil([&] {
        const Shot next = game.Grab();
        beating = std::max(beating, ChangedIn(tally, next, kHeroineNiche));
        return beating > 200;
    }, std::chrono::seconds(5));
    std::printf("Seen on screen: %ld pixels of the heroine's niche moved\n", beating);
    EXPECT_GT(beating, 200) << "the heroine on the tally shows no beating wings (see "
                            << KeepPng("tally-heroine-still", tally) << ")";
    ASSERT_TRUE(game.Freeze());
    Shot frozen;
    EXPECT_TRUE(game.GrabMatchesReadBack("tally-with-the-winged-heroine", frozen));
    ASSERT_TRUE(game.Thaw());
    EXPECT_TRUE(game.Quit()) << game.Output();
}

// Where the picture's corner (size x size, its opaque pixels) shows in the
// shot, unscaled; false when nowhere.
bool FindCorner(const Shot& shot, const Korvo::ImageLib::Image& picture, int size, int& atX, int& atY)
{
    std::vector<std::pair<int, int>> opaque;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((picture.mBits[size_t(y) * size_t(picture.mWidth) + size_t(x)] >> 24) == 0xFF)
                opaque.push_back({x, y});
    if (opaque.size() < size_t(size))
        return false;
    for (int y = 0; y + size <= shot.height; ++y)
        for (int x = 0; x + size <= shot.width; ++x) {
            bool fits = true;
            for (const auto& [px, py] : opaque) {
                const uint32_t want = picture.mBits[size_t(py) * size_t(picture.mWidth) + size_t(px)];
                const uint32_t got = shot.At(x + px, y + py);
                for (int shift = 0; shift < 24 && fits; shift += 8)
                    fits = std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) <= kTolerance;
                if (!fits)
                    break;
            }
            if (fits) {
                atX = x;
                atY = y;
                return true;
            }
        }
    return false;
}

// The opening comic, its first page's first line typed out in the story
// bubble, frozen: the window shows what the game drew, and the line stands
// in the story pop-up's bubble, the tip's frame ("images/tip.png", whose
// corner shows unscaled where the bubble is).
TEST(SeenOnScreenWindowX, AComicPageInTheStoryBubble)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameSeen game(PlayerAt(0, 0), {"KORVO_START_SCREEN=comix"});
    ASSERT_TRUE(game.Ready("Start-up: developer start screen")) << game.Output();
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 27 done")) << game.Output();
    ASSERT_TRUE(game.PointerAway());
    ASSERT_TRUE(game.DeveloperKeys());
    std::unique_ptr<Korvo::ImageLib::Image> tip =
        Korvo::ImageLib::GetPNGImage(std::string(KORVO_PROGRAM_DIR) + "/images/tip.png");
    ASSERT_TRUE(tip != nullptr && tip->mWidth >= kCornerSize && tip->mHeight >= kCornerSize) << "no images/tip.png";
    // The comic turns its own pages, and a loaded machine grabs slowly: the
    // window is frozen as soon as a grab shows the bubble, and if the page
    // moved on between that grab and the freeze, it is let go and caught at
    // the next line.
    int x = 0, y = 0;
    bool bubble = false;
    Shot frozen;
    for (int attempt = 0; attempt < 6 && !bubble; ++attempt) {
        Shot page;
        const bool seen = WaitUntil([&] {
            page = game.Grab();
            return page.width != 0 && FindCorner(page, *tip, kCornerSize, x, y);
        });
        if (!seen)
            break;
        KeepPng("comic-page", page);
        ASSERT_TRUE(game.Freeze());
        frozen = game.Grab();
        bubble = frozen.width != 0 && FindCorner(frozen, *tip, kCornerSize, x, y);
        if (!bubble) {
            ASSERT_TRUE(game.Thaw());
        }
    }
    EXPECT_TRUE(bubble) << "the comic's line is not in the story bubble: the tip's frame shows nowhere (see "
                        << kKeepFolder << "/comic-page.png)";
    if (bubble) {
        std::printf("Seen on screen: the story bubble's corner at %d,%d\n", x, y);
        EXPECT_TRUE(game.GrabMatchesReadBack("comic-page-in-the-story-bubble", frozen));
        EXPECT_TRUE(FindCorner(frozen, *tip, kCornerSize, x, y))
            << "the frozen frame lost its bubble (see " << kKeepFolder << "/comic-page-in-the-story-bubble-grab.png)";
    }
    ASSERT_TRUE(game.Thaw());
    EXPECT_TRUE(game.Quit()) << game.Output();
}

} // namespace

} // namespace seenonscreenxtest
