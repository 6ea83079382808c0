// The screen gallery: every screen and pop-up of the real game (the program
// folder the build assembles, headless, on the virtual clock), drawn at a
// fixed moment and audited for what a player reads at a glance: every text
// inside its box, covered by nothing drawn after it, legible against what
// lies behind it; on the board, every tile inside the play area the frame
// leaves; a tip, shot open, wholly on the screen and over none of the
// pieces, names, buttons, items and jewels it must leave in sight; a
// mini-game won, under its bonus banner. Each frame is kept as
// "gallery/<moment>.png" in the test's working folder (the build's tests
// folder); tools/screenshots.sh takes the README's pictures from them.
//
// A fault the gallery finds fails it, unless the list of known faults below
// names it (the moment, the text and the reason, as the gallery tells
// them): those are printed on every run, and an entry that no longer fails
// fails the run, so that the list only shrinks as the mends land.
#include "tests/gallery/ScreenGallery.h"

#include "framework/widgets/WidgetManager.h"
#include "game/catalogs/StageList.h"
#include "game/layout/Layouts.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/memory/MemoryWidget2.h"
#include "game/screens/ClothesWidget.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/RoomAutoPlayer.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace gallerytest {
namespace {

using campaign::Campaign;
using campaign::CampaignPlayer;
using gallery::Camera;
using gallery::Fault;
using gallery::KnownFault;

// The faults the gallery lets pass while their mends are under way: each
// line the moment, the text (or, for tiles, the layout) and the reason, as
// the gallery tells them; '*' and '?' match as in file names, '|' parts
// any of several texts. An entry that lets nothing pass fails the run:
// take it out as its mend lands.
const std::vector<KnownFault> kKnownFaults = {};

// Whether the text matches one of the '|' parts of the pattern.
bool Matches(const std::string& pattern, const std::string& text)
{
    size_t from = 0;
    for (;;) {
        const size_t bar = pattern.find('|', from);
        const std::string part = pattern.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (fnmatch(part.c_str(), text.c_str(), 0) == 0)
            return true;
        if (bar == std::string::npos)
            return false;
        from = bar + 1;
    }
}

bool Knows(const KnownFault& known, const Fault& fault)
{
    return Matches(known.moment, fault.moment) && Matches(known.text, fault.text) && fault.reason == known.reason;
}

bool CanRun() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/data/comix.txt"); }

// Frames between the moments go by undrawn, one in this many drawn.
constexpr int kDrawEveryOnTheWay = 30;

class Gallery {
public:
    Gallery(Campaign& run, Camera& camera) : c(run), mPlayer(run), mCamera(camera) {}

    // The pop-up the game opened last: the newest dialog of the widget
    // manager that is none of the screens.
    Korvo::Widget* NewestPopup() const
    {
        GameApp& app = *c.mApp;
        std::set<Korvo::Widget*> screens;
        for (int role = 0; role < static_cast<int>(ScreenRole::Count); ++role)
            screens.insert(app.Screens()->GetScreen(static_cast<ScreenRole>(role)));
        const Korvo::WidgetList& all = app.mWidgetManager->mWidgets;
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (dynamic_cast<Korvo::Dialog*>(*it) != nullptr && screens.count(*it) == 0 && (*it)->mVisible)
                return *it;
        return nullptr;
    }
    // Waits for a new pop-up to open and, when it flies, to be in place.
    Korvo::Widget* WaitForPopup(Korvo::Widget* before, const std::string& what)
    {
        Korvo::Widget* popup = nullptr;
        const bool shown = c.RunUntil(
            [&] {
                popup = NewestPopup();
                if (popup == nullptr || popup == before)
                    return false;
                auto* fly = dynamic_cast<FlyWidget_t*>(popup);
                return fly == nullptr || fly->mState == FlyWidget_t::kShown;
            },
            10000);
        EXPECT_TRUE(shown) << what << " never opened";
        return shown ? popup : nullptr;
    }
    // Escape leaves the pop-up (or, where it does not, the pop-up is taken
    // away, and the run fails).
    void Leave(Korvo::Widget* popup, const std::string& what)
    {
        if (popup == nullptr)
            return;
        c.PressKey(SDLK_ESCAPE);
        if (c.RunUntil([&] { return NewestPopup() != popup; }, 5000))
            return;
        ADD_FAILURE() << "Escape does not leave " << what << "; taken away";
        if (auto* dialog = dynamic_cast<Korvo::Dialog*>(popup))
            c.mApp->KillDialog(dialog->mId);
        c.RunFor(500);
    }
    // The pointer parked away, the game left to run (doing `each` at every
    // step).
    void Settle(uint32_t ms, const std::function<void()>& each = {})
    {
        c.MoveTo(kAwayX, kAwayY);
        c.RunUntil(
            [&] {
                if (each)
                    each();
                return false;
            },
            ms);
    }
    // The board back in play: stories and mini-games skipped, tips and
    // help closed.
    void BackInPlay()
    {
        ASSERT_TRUE(mPlayer.WaitForScreen("board"));
        ASSERT_TRUE(c.RunUntil(
            [&] {
                mPlayer.DismissTip();
                if (Board().GetBoardState() == BoardWidjet_t::kMiniGame)
                    if (Korvo::Widget* skip = campaign::ButtonById(&Board(), BoardConstants::kSkipGame))
                        c.Click(skip);
                return Board().GetBoardState() == BoardWidjet_t::kPlay && Board().Dialogs().PauseCount() == 0 &&
                       c.Dialog(BoardConstants::kLevelCompleteDialog) == nullptr;
            },
            60000))
            << "the board never came back into play (state " << Board().GetBoardState() << ")";
    }
    // A hidden-object room: one listed item found by a click where it
    // shows, so that its name is struck.
    void FindOneItem(ISpyWidget& game)
    {
        ASSERT_NE(game.room, nullptr);
        Room& room = *game.room;
        const int panelTop =
            game.panel.GetImage() != nullptr ? static_cast<int>(game.panel.y) : GameApp::kScreenHeight;
        for (const auto& item : room.items) {
            if (!item->IsActive() || !item->listed || item->found)
                continue;
            int x = 0, y = 0;
            if (!ispytest::VisiblePoint(room, *item, x, y,
                                        [&](int px, int py) { return py < panelTop && c.WidgetAt(px, py) == &Board(); }))
                continue;
            c.ClickAt(x, y);
            ASSERT_TRUE(c.RunUntil([&] { return item->found; }, 3000)) << "a click did not find " << item->name;
            return;
        }
        FAIL() << "no item of the room could be found by a click";
    }
    BoardWidjet_t& Board() { return c.Board(); }

    // Something a tip must leave in sight: what it is, and where.
    struct Kept {
        std::string what;
        Korvo::Rect box;
    };
    // The tip of that id, once it opens, shot with every text of the frame
    // checked and the things kept looked at: a tip that the player sees
    // over any of them (2% of its box, and more than a corner's few pixels)
    // hides what it is there to explain. Closed by its OK after.
    void ShootTip(const std::string& moment, int tipId, const std::function<std::vector<Kept>()>& kept)
    {
        TipWidget* tip = nullptr;
        ASSERT_TRUE(c.RunUntil(
            [&] {
                tip = dynamic_cast<TipWidget*>(c.Dialog(GameServices::kTipDialogId));
                return tip != nullptr && tip->mTipId == tipId;
            },
            30000))
            << moment << ": tip " << tipId << " never opened";
        Settle(1000);
        mCamera.Shoot(moment, nullptr, [&](const frameaudit::FrameAudit& audit, std::vector<Fault>& faults) {
            // Wholly on the screen, its arrow too.
            const Korvo::Rect screen(0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight);
            for (const auto& [part, box] : {std::pair<const char*, Korvo::Rect>{"window", tip->WindowBox()},
                                            std::pair<const char*, Korvo::Rect>{"arrow", tip->ArrowBox()}}) {
                const Korvo::Rect shown = box.Intersection(screen);
                if (box.mWidth > 0 && box.mHeight > 0 && shown != box)
                    faults.push_back({moment, std::string("the tip's ") + part, "off the screen",
                                      "(" + std::to_string(box.mX) + "," + std::to_string(box.mY) + " " +
                                          std::to_string(box.mWidth) + "x" + std::to_string(box.mHeight) +
                                          ") reaches past the screen's edge"});
            }
            for (const Kept& k : kept()) {
                int hidden = 0;
                for (int y = k.box.mY; y < k.box.mY + k.box.mHeight; ++y)
                    for (int x = k.box.mX; x < k.box.mX + k.box.mWidth; ++x)
                        if (const int call = audit.Owner(x, y); call >= 0 && audit.mCalls[size_t(call)].top == tip)
                            ++hidden;
                const int area = k.box.mWidth * k.box.mHeight;
                if (hidden > kTipCornerPixels && hidden * 50 >= area)
                    faults.push_back({moment, k.what, "under the tip",
                                      std::to_string(hidden) + " of its " + std::to_string(area) + " pixels at (" +
                                          std::to_string(k.box.mX) + "," + std::to_string(k.box.mY) + " " +
                                          std::to_string(k.box.mWidth) + "x" + std::to_string(k.box.mHeight) +
                                          ") show the tip (" + std::to_string(tip->mX) + "," + std::to_string(tip->mY) +
                                          " " + std::to_string(tip->mWidth) + "x" + std::to_string(tip->mHeight) +
                                          " and its arrow)"});
            }
        });
        mPlayer.DismissTip();
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(GameServices::kTipDialogId) == nullptr; }, 5000))
            << moment << ": the tip stays after its OK";
    }
    static constexpr int kTipCornerPixels = 12;

    // A screen whose layout file lays pictures out apart (its static
    // pictures that do not fill the screen, such as the band along the
    // bottom and the rug Mei stands on), shot with a look at them: where
    // one is opaque, the frame shows none of the others drawn over it, or
    // the one crosses the other.
    void ShootApart(const std::string& moment, Korvo::Widget* screen, const std::string& uiFile)
    {
        std::set<Korvo::Image*> apart;
        for (const UIDescription* ui : UIDescription::Live())
            if (ui->FileName() == uiFile)
                for (const UIDescription::StaticPicture& picture : ui->Pictures())
                    if (picture.image != nullptr && (picture.image->GetWidth() < GameApp::kScreenWidth ||
                                                     picture.image->GetHeight() < GameApp::kScreenHeight))
                        apart.insert(picture.image);
        EXPECT_GE(apart.size(), 2u) << moment << ": " << uiFile << " lays out no pictures apart";
        mCamera.Shoot(moment, screen, [&](const frameaudit::FrameAudit& audit, std::vector<Fault>& faults) {
            std::vector<size_t> calls;
            for (size_t i = 0; i < audit.mCalls.size(); ++i)
                if (apart.count(audit.mCalls[i].image) != 0)
                    calls.push_back(i);
            for (size_t a = 0; a < calls.size(); ++a) {
                const frameaudit::DrawCall& under = audit.mCalls[calls[a]];
                auto* bits = dynamic_cast<Korvo::MemoryImage*>(under.image);
                if (bits == nullptr || bits->GetBits() == nullptr)
                    continue;
                for (size_t b = a + 1; b < calls.size(); ++b) {
                    const frameaudit::DrawCall& over = audit.mCalls[calls[b]];
                    const Korvo::Rect both = under.bounds.Intersection(over.bounds);
                    int crossed = 0;
                    for (int y = both.mY; y < both.mY + both.mHeight; ++y)
                        for (int x = both.mX; x < both.mX + both.mWidth; ++x) {
                            const int px = x - under.bounds.mX, py = y - under.bounds.mY;
                            if (px < 0 || py < 0 || px >= bits->GetWidth() || py >= bits->GetHeight())
                                continue;
                            const uint32_t argb = bits->GetBits()[size_t(py) * size_t(bits->GetWidth()) + size_t(px)];
                            if ((argb >> 24) >= 128 && audit.Owner(x, y) == int(calls[b]))
                                ++crossed;
                        }
                    if (crossed > kTipCornerPixels)
                        faults.push_back({moment, under.image->mFileName, "crossed",
                                          std::to_string(crossed) + " of its opaque pixels show " +
                                              over.image->mFileName + " drawn over them"});
                }
            }
        });
    }

    // What a hidden-object room's tips leave in sight: every listed name
    // (its letters and a pixel about them) and the room's buttons.
    std::vector<Kept> RoomKept(ISpyWidget& room)
    {
        std::vector<Kept> kept;
        for (const ItemNameList::Cell& cell : room.names.cells) {
            if (cell.text.empty() || cell.font == nullptr)
                continue;
            kept.push_back({"the name " + cell.key,
                            Korvo::Rect(cell.textX - 1, cell.textY - cell.font->GetAscent() - 1,
                                        cell.font->StringWidth(cell.text) + 2, cell.font->GetHeight() + 2)});
        }
        const std::pair<const char*, Korvo::Widget*> buttons[] = {
            {"Hint", static_cast<Korvo::Widget*>(Board().Buttons().Hint())},
            {"Skip", campaign::ButtonById(&Board(), BoardConstants::kSkipGame)},
            {"Menu", campaign::ButtonById(&Board(), BoardConstants::kMenu)}};
        for (const auto& [name, button] : buttons)
            if (button != nullptr && button->mVisible)
                kept.push_back({std::string("the button ") + name,
                                Korvo::Rect(button->mX, button->mY, button->mWidth, button->mHeight)});
        // And the items still to be found, which the player is looking for.
        if (room.room != nullptr)
            for (const auto& item : room.room->items)
                if (item->IsActive() && !item->found && item->GetImage() != nullptr)
                    kept.push_back({"the item " + item->name, item->hitRect});
        return kept;
    }
    // What the jewel tip leaves in sight: the jewel it points at and the
    // tiles the player may take.
    std::vector<Kept> JewelTipKept(const JewelOnBoard& jewel)
    {
        std::vector<Kept> kept = {{"the jewel it points at", BoardJewels::JewelBox(jewel)}};
        Layout_t* layout = Board().CurrentLayout();
        for (int i = 0; layout != nullptr && i < layout->GetItemCount(); ++i) {
            const LayoutCell& cell = layout->Item(i)->q[0];
            if (cell.active && cell.picture != nullptr && cell.picture->GetImage() != nullptr && layout->IsSelectable(i))
                kept.push_back({"free tile " + std::to_string(i), TileInk(*cell.picture)});
        }
        return kept;
    }
    // A found name of a hidden-object room is struck through: its stroke
    // crosses its letters, as it is meant to. Only the stroke: a name that
    // anything else covers is still told.
    static void LetStrokesPass(ISpyWidget& room, const frameaudit::FrameAudit& audit, std::vector<Fault>& found)
    {
        for (const ItemNameList::Cell& cell : room.names.cells) {
            if (cell.strikeState == ItemNameList::kNotFound || cell.strike.GetImage() == nullptr)
                continue;
            bool byStrokeAlone = false;
            for (const frameaudit::TextRun& run : audit.mTexts)
                if (run.text == cell.text && !run.coveredBy.empty())
                    byStrokeAlone = std::all_of(run.coveredBy.begin(), run.coveredBy.end(), [&](const auto& by) {
                        return audit.mCalls[size_t(by.first)].image == cell.strike.GetImage();
                    });
            if (!byStrokeAlone)
                continue;
            const std::string name = frameaudit::Utf8(cell.text);
            std::erase_if(found, [&](const Fault& f) { return f.text == name && f.reason == "covered"; });
        }
    }
    // The memory game's tiles, where they show.
    static std::vector<Kept> MemoryKept()
    {
        std::vector<Kept> kept;
        for (int i = 0; i < gLayoutMemory.GetItemCount(); ++i) {
            const LayoutCell& cell = gLayoutMemory.Item(i)->q[0];
            if (!cell.active || cell.picture == nullptr || cell.picture->GetImage() == nullptr)
                continue;
            kept.push_back({"tile " + std::to_string(i), TileInk(*cell.picture)});
        }
        return kept;
    }
    // The amulet game's jewels and stones, where they show.
    static std::vector<Kept> AmuletKept(JewelsWidget& game)
    {
        std::vector<Kept> kept;
        for (size_t i = 0; i < game.board.pieces.size(); ++i) {
            TreePiece& piece = *game.board.pieces[i];
            if (piece.picture.GetImage() == nullptr)
                continue;
            kept.push_back({std::string(piece.isJewel != 0 ? "jewel " : "stone ") + piece.imageName,
                            TileInk(piece.picture)});
        }
        return kept;
    }

    // The board's play area: between the rows of the top frame's picture
    // and of the bottom frame's that hold any opaque pixel.
    Korvo::Rect PlayArea()
    {
        BoardWidjet_t& board = Board();
        int top = 0, bottom = GameApp::kScreenHeight;
        auto opaqueRows = [](Korvo::MemoryImage* image, int& first, int& last) {
            first = -1;
            last = -1;
            if (image == nullptr)
                return;
            const uint32_t* bits = image->GetBits();
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < image->GetWidth(); ++x)
                    if ((bits[size_t(y) * size_t(image->GetWidth()) + size_t(x)] >> 24) >= 128) {
                        if (first < 0)
                            first = y;
                        last = y;
                        break;
                    }
        };
        int first = -1, last = -1;
        opaqueRows(board.Frames().Top().image.Get(), first, last);
        if (last >= 0)
            top = static_cast<int>(board.Frames().Top().y) + last + 1;
        opaqueRows(board.Frames().Bottom().image.Get(), first, last);
        if (first >= 0)
            bottom = static_cast<int>(board.Frames().Bottom().y) + first;
        return Korvo::Rect(0, top, GameApp::kScreenWidth, bottom - top);
    }

    // The board in play, shot with its tiles held against the play area.
    void ShootBoard(const std::string& moment)
    {
        BoardWidjet_t& board = Board();
        const Korvo::Rect area = PlayArea();
        mCamera.Shoot(moment, &board, [&](const frameaudit::FrameAudit&, std::vector<Fault>& faults) {
            Layout_t* layout = board.CurrentLayout();
            if (layout == nullptr)
                return;
            int above = 0, below = 0, aside = 0, worstAbove = 0, worstBelow = 0, worstAside = 0;
            for (int i = 0; i < layout->GetItemCount(); ++i) {
                const LayoutCell& cell = layout->Item(i)->q[0];
                if (!cell.active || cell.picture == nullptr || cell.picture->GetImage() == nullptr)
                    continue;
                const Korvo::Rect tile = TileInk(*cell.picture);
                if (const int over = area.mY - tile.mY; over > 0) {
                    ++above;
                    worstAbove = std::max(worstAbove, over);
                }
                if (const int over = tile.mY + tile.mHeight - (area.mY + area.mHeight); over > 0) {
                    ++below;
                    worstBelow = std::max(worstBelow, over);
                }
                if (const int over = std::max(area.mX - tile.mX, tile.mX + tile.mWidth - (area.mX + area.mWidth));
                    over > 0) {
                    ++aside;
                    worstAside = std::max(worstAside, over);
                }
            }
            std::string detail;
            auto tell = [&](int count, int worst, const char* where) {
                if (count == 0)
                    return;
                detail += (detail.empty() ? "" : "; ") + std::to_string(count) + " tiles reach up to " +
                          std::to_string(worst) + " px " + where;
            };
            tell(above, worstAbove, "under the top frame");
            tell(below, worstBelow, "under the bottom frame");
            tell(aside, worstAside, "past the screen's side");
            if (!detail.empty())
                faults.push_back({moment, layout->mLayoutName, "tiles outside the play area",
                                  detail + " (the play area the frames leave: rows " + std::to_string(area.mY) +
                                      " to " + std::to_string(area.mY + area.mHeight - 1) + ")"});
        });
    }
    // Where a tile's picture is opaque, on the screen.
    static Korvo::Rect TileInk(Picture& picture)
    {
        Korvo::MemoryImage* image = picture.GetImage();
        const Korvo::Rect src = picture.srcRect.mWidth > 0 ? picture.srcRect
                                                           : Korvo::Rect(0, 0, image->GetWidth(), image->GetHeight());
        const uint32_t* bits = image->GetBits();
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (int y = 0; y < src.mHeight; ++y)
            for (int x = 0; x < src.mWidth; ++x)
                if ((bits[size_t(src.mY + y) * size_t(image->GetWidth()) + size_t(src.mX + x)] >> 24) >= 128) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        if (right <= left)
            return Korvo::Rect();
        // Placed as the picture draws itself: a centred one about (x, y).
        float px = picture.x, py = picture.y;
        if (picture.centred) {
            px -= static_cast<float>(src.mWidth / 2);
            py -= static_cast<float>(src.mHeight / 2);
        }
        const int x = static_cast<int>(px), y = static_cast<int>(py);
        return Korvo::Rect(x + left, y + top, right - left, bottom - top);
    }

    Campaign& c;
    CampaignPlayer mPlayer;
    Camera& mCamera;
    static constexpr int kAwayX = 1000, kAwayY = 4;
};

TEST(ScreenGallery, EveryScreenReadsAtAGlance)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR;
    const double start = campaign::CampaignApp::Now();
    // The frames go beside the test (the build folder), before the game
    // takes a current folder of its own.
    const std::string folder = (std::filesystem::current_path() / "gallery").string();
    Campaign c("Ann");
    c.mDrawEveryOnceStarted = kDrawEveryOnTheWay;
    Camera camera(c, folder);
    Gallery g(c, camera);
    CampaignPlayer& player = g.mPlayer;
    // The software display draws each call into the screen's memory as it
    // comes, where the audit reads it; the 3D device would only hand its
    // draws over at the end of the frame.
    c.mOnNewApp = [](Campaign& run) { run.mApp->RegistryWriteBoolean("Is3D", false); };
    c.mOnTitle = [&](Campaign& run) {
        run.RunFor(300);
        camera.Shoot("title", run.mApp->Screen<ScreenRole::Title>());
    };
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_FALSE(c.mApp->Is3DAccelerated());

    // --- The menu and its pop-ups -------------------------------------------------------------
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(GameServices::kUserNameDialogId) != nullptr; }, 10000));
    g.Settle(1000);
    camera.Shoot("name-dialog", c.Dialog(GameServices::kUserNameDialogId));
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    g.Settle(1500);
    camera.Shoot("menu", c.mApp->Screen<ScreenRole::MainMenu>());

    struct MenuPopup {
        const char* moment;
        int button;
    };
    for (const MenuPopup& m : {MenuPopup{"players", MainScreen::kChangePlayer}, MenuPopup{"options", MainScreen::kOptions},
                               MenuPopup{"help", MainScreen::kHelp}}) {
        Korvo::Widget* before = g.NewestPopup();
        player.ClickOnScreen("menu", m.button, m.moment);
        Korvo::Widget* popup = g.WaitForPopup(before, m.moment);
        ASSERT_NE(popup, nullptr);
        g.Settle(1000);
        camera.Shoot(m.moment, popup);
        g.Leave(popup, m.moment);
    }
    player.ClickOnScreen("menu", MainScreen::kScores, "Scores");
    ASSERT_TRUE(player.WaitForScreen("scores"));
    g.Settle(1000);
    camera.Shoot("scores", c.mApp->Screen<ScreenRole::HighScores>());
    player.ClickOnScreen("scores", HighScoresDialog::kBackButton, "Back");
    ASSERT_TRUE(player.WaitForScreen("menu"));

    // --- The adventure: the comic, the map, the stage's story, the board ----------------------
    player.ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
    ASSERT_TRUE(player.WaitForScreen("comic"));
    g.Settle(4000);
    camera.Shoot("comic", c.mApp->Screen<ScreenRole::Comix>());
    player.ClickOnScreen("comic", 1, "Skip");
    ASSERT_TRUE(player.WaitForScreen("map"));
    g.Settle(2000);
    camera.Shoot("map-1", c.mApp->Screen<ScreenRole::Map>());

    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_TRUE(c.RunUntil([&] { return g.Board().GetBoardState() == BoardWidjet_t::kStoryShown; }, 20000))
        << "the first level's story never showed";
    g.Settle(4000);
    camera.Shoot("story", &g.Board());
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    g.Settle(4000);
    g.ShootBoard("board-in-play");

    // The jewel tip of the first stage, on the jewel nearest the screen's
    // left edge, shown at once (its long wait cut short).
    {
        BoardJewels& jewels = g.Board().Jewels();
        JewelOnBoard* leftmost = nullptr;
        for (JewelOnBoard& jewel : jewels.OnBoard().jewels)
            if (!jewel.found && jewel.image.image.Get() != nullptr && BoardJewels::JewelCentre(jewel).mX >= 50 &&
                (leftmost == nullptr || jewel.x < leftmost->x))
                leftmost = &jewel;
        ASSERT_NE(leftmost, nullptr) << "the first level places no jewel";
        leftmost->image.alpha = leftmost->image.target = 255.0f;
        leftmost->image.step = 0.0f;
        ProfileManager::Instance().GetProgress()->tipSeen[BoardJewels::kJewelTip] = false;
        jewels.ArmTip();
        ASSERT_NO_FATAL_FAILURE(
            g.ShootTip("board-jewel-tip", BoardJewels::kJewelTip, [&] { return g.JewelTipKept(*leftmost); }));
    }

    // The pause, the in-game menu, the clothes screen.
    c.PressKey(SDLK_SPACE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kPauseDialog) != nullptr; }, 10000));
    g.Settle(1000);
    camera.Shoot("pause", c.Dialog(BoardConstants::kPauseDialog));
    c.PressKey(SDLK_SPACE);
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kPauseDialog) == nullptr && g.Board().Dialogs().PauseCount() == 0; },
                           10000));
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kMenuDialog) != nullptr; }, 10000));
    g.Settle(1000);
    camera.Shoot("game-menu", c.Dialog(BoardConstants::kMenuDialog));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kContinue, "Continue");
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kMenuDialog) == nullptr && g.Board().Dialogs().PauseCount() == 0; },
                           10000));

    // The tally of a completed level.
    g.Board().Developer().Key(46); // Delete: the level counts as completed
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.DismissTip();
            return c.ShownPopup(BoardConstants::kLevelCompleteDialog) != nullptr;
        },
        60000))
        << "no tally";
    g.Settle(6000);
    camera.Shoot("tally", c.Dialog(BoardConstants::kLevelCompleteDialog));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's Ok");
    ASSERT_NO_FATAL_FAILURE(g.BackInPlay());

    // A lost level.
    g.Board().Developer().Key(35); // End: the level is lost
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kLoseDialog) != nullptr; }, 20000))
        << "no lost level";
    g.Settle(2000);
    camera.Shoot("lost", c.Dialog(BoardConstants::kLoseDialog));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLoseDialog); }, BoardConstants::kLoseReplay,
                  "Replay Level");
    ASSERT_NO_FATAL_FAILURE(g.BackInPlay());

    // The clothes screen, as the board opens it (the newest piece fades in).
    g.Board().Developer().Key('S');
    ASSERT_TRUE(player.WaitForScreen("clothes"));
    g.Settle(5000);
    g.ShootApart("clothes", c.mApp->Screen<ScreenRole::Clothes>(), ClothesWidget_t::kUiFile);
    player.ClickOnScreen("clothes", ClothesWidget_t::kBack, "Back");
    ASSERT_NO_FATAL_FAILURE(g.BackInPlay());

    // The board of every shipped layout, each from the first level of the
    // adventure that plays it.
    {
        StageList* stages = gStagesAdventure;
        ASSERT_NE(stages, nullptr);
        std::set<std::string> shot;
        for (int s = 0; s < stages->GetStageCount(); ++s) {
            Stage* stage = stages->GetStage(s);
            for (int p = 0; p < stage->GetLevelCount(stages->mGameType); ++p) {
                const StageLevel* level = stage->GetLevel(p, stages->mGameType);
                if (level == nullptr || shot.count(level->mLayout) != 0)
                    continue;
                ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
                progress.stageIndex = s;
                progress.levelPosition = p;
                ProfileManager::Instance().RebuildLevelOrder(progress);
                // Started as the game starts a level again: then its name
                // (or its story, or its mini-game) before the tiles, and
                // the frame's labels as the tiles have come.
                if (g.Board().StartLevel(true) && !g.Board().HostingMiniGame() && !g.Board().Story().Showing())
                    g.Board().StartMiniGame();
                ASSERT_NO_FATAL_FAILURE(g.BackInPlay());
                const std::string layout = g.Board().CurrentLayout()->mLayoutName;
                const std::string name = layout.substr(0, layout.rfind('.'));
                if (!shot.insert(layout).second)
                    continue;
                g.Settle(4000);
                g.ShootBoard("board-" + name);
            }
        }
    }

    // Every mini-game, hosted on the board; a hidden-object room with one
    // name struck. The rules tips of the memory and the amulet games and a
    // room's two tips are shot open, with what they must leave in sight.
    for (int id = 0; id < Stage::kMiniGameIdCount; ++id) {
        BoardWidjet_t& board = g.Board();
        const bool memory = id >= 12 && id <= 15, amulet = id == 9;
        if (amulet)
            ProfileManager::Instance().GetProgress()->tipSeen[JewelsWidget::kTipId] = false;
        const bool tipFirst = memory || amulet;
        board.HostMiniGame(id);
        ASSERT_TRUE(c.RunUntil(
            [&] {
                if (!tipFirst)
                    player.DismissTip();
                return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Id() == id &&
                       board.HostedGame().Game() != nullptr && board.HostedGame().Cover() == nullptr;
            },
            30000))
            << "mini-game " << id << " never started";
        const std::string moment = "minigame-" + std::to_string(id);
        if (memory) {
            ASSERT_NO_FATAL_FAILURE(g.ShootTip(moment + "-rules-tip", MemoryWidget2::kRulesTip, &Gallery::MemoryKept));
        }
        if (auto* game = dynamic_cast<JewelsWidget*>(board.HostedGame().Game())) {
            ASSERT_NO_FATAL_FAILURE(
                g.ShootTip(moment + "-rules-tip", JewelsWidget::kTipId, [game] { return Gallery::AmuletKept(*game); }));
        }
        g.Settle(3000, [&] { player.DismissTip(); });
        if (auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game())) {
            // The first tip, then the hint tip that follows it.
            ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
            progress.tipSeen[ISpyWidget::kTipISpy] = false;
            progress.tipSeen[ISpyWidget::kTipISpyHint] = false;
            room->ticks = ISpyWidget::kFirstTipTicks - 1;
            ASSERT_NO_FATAL_FAILURE(
                g.ShootTip(moment + "-first-tip", ISpyWidget::kTipISpy, [&] { return g.RoomKept(*room); }));
            room->hintTipShown = false;
            room->hintTipTicks = ISpyWidget::kHintTipTicks;
            ASSERT_NO_FATAL_FAILURE(
                g.ShootTip(moment + "-hint-tip", ISpyWidget::kTipISpyHint, [&] { return g.RoomKept(*room); }));
            ASSERT_NO_FATAL_FAILURE(g.FindOneItem(*room));
        }
        g.Settle(2500, [&] { player.DismissTip(); });
        auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game());
        camera.Shoot(moment, &board, [room](const frameaudit::FrameAudit& audit, std::vector<Fault>& found) {
            if (room != nullptr)
                Gallery::LetStrokesPass(*room, audit, found);
        });
        // Skipped, and the level back, before the next: a game replaced
        // while running would leave its tips to a game that is gone.
        c.ClickButton([&] { return &g.Board(); }, BoardConstants::kSkipGame, "Skip");
        ASSERT_NO_FATAL_FAILURE(g.BackInPlay());
    }

    // A mini-game won: its bonus paid under the banner that says so, shot
    // while the banner stands whole over the finished picture.
    {
        BoardWidjet_t& board = g.Board();
        const ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
        board.HostMiniGame(0);
        ASSERT_TRUE(c.RunUntil(
            [&] {
                player.DismissTip();
                return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Id() == 0 &&
                       board.HostedGame().Game() != nullptr;
            },
            30000))
            << "the mini-game to win never started";
        const int before = progress.levelScore;
        ASSERT_TRUE(campaign::SolveMiniGame(*board.HostedGame().Game(), c, [&] {
            player.DismissTip();
            c.Step();
        }));
        ASSERT_TRUE(c.RunUntil([&] { return progress.levelScore != before; }, 20000)) << "no bonus for the game won";
        g.Settle(1200); // past the banner's fade-in, inside its hold
        // The board's frames and their labels come back over two seconds,
        // longer than the banner holds: their contrast is judged on the
        // board in play, not half way in.
        const bool framesComing = board.Frames().Fading();
        camera.Shoot("minigame-bonus", &board, [framesComing](const frameaudit::FrameAudit&, std::vector<Fault>& found) {
            if (framesComing)
                std::erase_if(found, [](const Fault& f) { return f.reason == "contrast"; });
        });
        ASSERT_NO_FATAL_FAILURE(g.BackInPlay());
    }

    // The map of every stage.
    {
        StageList* stages = gStagesAdventure;
        for (int s = 1; s < stages->GetStageCount(); ++s) {
            ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
            progress.stageIndex = s;
            progress.levelPosition = 0;
            c.mApp->SetGameMode(GameMode::Adventure);
            ASSERT_TRUE(c.mApp->SwitchScreen(ScreenCode::kMainMenuToMap));
            ASSERT_TRUE(c.RunUntil(
                [&] { return c.Screen() == "map" && c.mApp->Screen<ScreenRole::Map>()->mParent != nullptr; }, 20000));
            g.Settle(2500);
            camera.Shoot("map-" + std::to_string(s + 1), c.mApp->Screen<ScreenRole::Map>());
        }
    }

    // The level list, as the menu's Levels opens it (a new game, its first
    // levels open), and the ending's first page.
    player.ClickOnScreen("map", MapWidget_t::kBack, "Back");
    ASSERT_TRUE(player.WaitForScreen("menu"));
    player.ClickOnScreen("menu", MainScreen::kSimple, "Levels");
    ASSERT_TRUE(player.WaitForScreen("list"));
    g.Settle(2000);
    camera.Shoot("list", c.mApp->Screen<ScreenRole::SimpleList>());
    c.mApp->SetGameMode(GameMode::Adventure);
    ASSERT_TRUE(c.mApp->SwitchScreen(ScreenCode::kBoardToGameOver));
    ASSERT_TRUE(player.WaitForScreen("gameover"));
    g.Settle(5000);
    camera.Shoot("ending", c.mApp->Screen<ScreenRole::GameOver>());

    // Every fault found: known ones told and let pass, new ones fail.
    std::vector<std::vector<std::string>> letPass(std::size(kKnownFaults));
    std::string unknown;
    for (const Fault& f : camera.Faults()) {
        const std::string line = f.moment + ": \"" + f.text + "\": " + f.reason + ": " + f.detail;
        bool known = false;
        for (size_t k = 0; k < std::size(kKnownFaults); ++k)
            if (Knows(kKnownFaults[k], f)) {
                letPass[k].push_back(line);
                known = true;
            }
        if (!known)
            unknown += "  " + line + "\n    (the frame: " + camera.Folder() + "/" + f.moment + ".png)\n";
    }
    for (size_t k = 0; k < std::size(kKnownFaults); ++k) {
        const KnownFault& known = kKnownFaults[k];
        const std::string entry =
            std::string("{\"") + known.moment + "\", \"" + known.text + "\", \"" + known.reason + "\"}";
        EXPECT_FALSE(letPass[k].empty()) << "the known fault " << entry << " no longer fails: take it out of the list";
        if (!letPass[k].empty())
            std::printf("Gallery: known fault %s lets %zu pass, such as %s\n", entry.c_str(), letPass[k].size(),
                        letPass[k].front().c_str());
    }
    EXPECT_TRUE(unknown.empty()) << "what a player cannot read at a glance:\n" << unknown;
    std::printf("Gallery: %zu moments (frames in %s), %zu faults found, %zu known faults listed; audited frames "
                "%.0f ms, the whole gallery %.0f ms of processor time\n",
                camera.Moments().size(), camera.Folder().c_str(), camera.Faults().size(), std::size(kKnownFaults),
                camera.AuditMs(), campaign::CampaignApp::Since(start));
}

} // namespace
} // namespace gallerytest
