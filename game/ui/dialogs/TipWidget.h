// Tips: a small text window with an OK button and, usually, an arrow that
// points at the thing it explains. Tips teach the mini-games' rules and a
// few board features the first time a player meets them; each has an id
// 0 to 21 and the player's progress record keeps one seen flag per id, so a
// tip shows once per player and mode unless its caller forces it.
//
// The open tip is the dialog registered under GameServices::kTipDialogId;
// the application closes it (CloseOpenTip), which also marks it seen.
#pragma once

#include "core/Transform2D.h"
#include "framework/widgets/Dialog.h"
#include "game/base/GameServices.h"
#include "game/ui/UIDescription.h"
#include "graphics/Rect.h"

#include <string>
#include <utility>
#include <vector>

namespace Korvo {
class KorvoAppBase;
}

// The number of tip ids (0 .. kTipIdCount - 1).
inline constexpr int kTipIdCount = 22;

// The text-table key of a tip id; "" for the board's own first-time pop-ups
// (15 to 18) and for any id that is not a tip.
const char* GetTipKey(int id);

class TipWidget : public Korvo::Dialog, public TipWindow {
public:
    static constexpr int kDialogId = GameServices::kTipDialogId;
    static constexpr int kAutoWidth = 350;
    static constexpr int kAutoBorder = 40;
    // The window's layout.
    static constexpr const char* kUiFile = "ui/tip.txt";

    // A window sized to its text: 350 wide, as high as the text and the OK
    // button need, with the arrow and the "tipwindow" sound.
    explicit TipWidget(const std::u16string& text);
    // A window of the given size without borders (the speech bubble of the
    // story pop-up, which draws the text itself).
    TipWidget(const std::u16string& text, int width, int height);
    ~TipWidget() override;

    int GetTipId() const override { return mTipId; }

    // Something the tip should leave in sight, and how much it matters: the
    // area of it that the window and its arrow cover counts this many times.
    struct Keep {
        Korvo::Rect box;
        long long weight = 1;
    };

    // Places the window beside the target point, on the side of the screen
    // with more room, the arrow's tip near the point; without the arrow the
    // window's top-left goes to the point. Either way it plays "tipwindow"
    // when asked to (mPlaySound). With the arrow the window stays wholly on
    // the screen: near a side it slides in, its arrow moving along its edge
    // to point where it did, and where there is no room above (or below)
    // the point it stands on the other side.
    void PlaceNear(int x, int y);
    // Places the window beside the box, its arrow ending just off the box's
    // edge at the box's middle (or, along a wide box, wherever along it):
    // above or below it, the window reaching left or right of the arrow,
    // whichever covers least of the box and of what is kept in sight (the
    // side PlaceNear takes when they cover alike). Wholly on the screen.
    void PlaceBeside(const Korvo::Rect& box, const std::vector<Keep>& keep);
    // With its arrow still ending at (x, y), on PlaceNear's side: the window
    // slid along its arrow, or standing further off on a longer arrow, in the
    // nearest place where it and its arrow cover nothing kept. False, the
    // window placed as PlaceNear places it, when there is no such place.
    bool PlaceNearClear(int x, int y, const std::vector<Keep>& keep);
    // Without its arrow: the window's top-left where, inside the area, the
    // window covers nothing that is kept, the place whose middle is nearest
    // to the point. False, the window left where it was, when there is none.
    bool PlaceClear(const Korvo::Rect& area, Korvo::Point near, const std::vector<Keep>& keep);

    // Where the window and its arrow (when it has one) lie on the screen.
    Korvo::Rect WindowBox() const { return Korvo::Rect(mX, mY, mWidth, mHeight); }
    Korvo::Rect ArrowBox() const;
    // The kept area the window and its arrow cover, each box's times its
    // weight.
    long long Covers(const std::vector<Keep>& keep) const;

    // An auto-sized window keeps its size and centres the OK button along its
    // bottom; a fixed one takes the rectangle.
    void Resize(int x, int y, int width, int height) override;
    void Move(int x, int y) override;
    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    // Any button but -1 sets the result and tells the listener; an open tip
    // left without one (the game that showed it went) closes itself.
    void ButtonDepress(int id) override;
    // Enter is the OK, as in every pop-up; so is Escape, which leaves it.
    // Keys reach a tip only once it has been clicked: the screen or game
    // under it hands Enter on (PressOpenTipOk).
    void KeyUp(int key) override;
    // As a click on its OK.
    void PressOk();
    // The id of the OK button of "ui/tip.txt" when it has none of its own.
    static constexpr int kOkId = 1;

    UIDescription mUI;            // "ui/tip.txt"
    Korvo::Widget* mOkButton = nullptr;
    int mArrowOffset = 80;        // the arrow's distance from the window's side
    int mArrowLength = 0;         // drawn this long (0: its picture's height)
    bool mWithArrow = true;
    int mTipId = GameServices::kNoTip;
    bool mPlaySound = true;
    bool mAutoSize = true;
    int mShownUpdates = 0;
    Korvo::Point mArrowPos;       // relative to the window
    Korvo::Transform2D mArrowTransform;
    // IMAGE_TIP_ARROW when the window is made (not owned; may be null).
    Korvo::Image* mArrowImage = nullptr;
    // How the arrow was mirrored by the last placement.
    bool mArrowMirroredX = false;
    bool mArrowMirroredY = false;

private:
    void Build();
    int AutoHeight();
    // The arrow's length as drawn.
    int ArrowLength() const;
    // The window and arrow for an arrow pointing at (x, y) from the side
    // given, the window moved `slide` pixels along from where the arrow's
    // offset puts it, then kept on the screen; no sound. False when the
    // screen's edge keeps the arrow from ending at the point.
    bool Arrange(int x, int y, bool right, bool lower, int slide);
    // Whether the window fits on the screen above (lower) or below the point.
    bool FitsVertically(int y, bool lower) const;
    // The side PlaceNear takes for a point: (right, lower).
    std::pair<bool, bool> SideNear(int x, int y) const;
    void PlaySoundIfAsked();
};

// Where a tip's arrow stands on its window: its distance from the window's
// side, and its length (0: its picture's). A target that the window cannot
// stand beside (a button under a row of names, say) is reached by a longer
// arrow, down a strip where nothing lies.
struct TipArrow {
    int offset = 80;
    int length = 0;
};

// Shows the tip of that id unless the current player has seen it (force
// shows it anyway, the seen flag unchanged): a new auto-sized window with
// the tip's text, reporting to host, placed near (x, y) with its arrow as
// given, registered under the tip dialog id (replacing a tip still open).
// Ids outside 0 to 21 (from a stage file, say) show nothing. The new
// window, or null.
TipWidget* ShowTip(Korvo::DialogListener* host, int id, int x, int y, bool force, bool withArrow,
                   const TipArrow& arrow = TipArrow());

// The window ShowTip shows, made but neither placed nor shown (null where
// ShowTip shows nothing), for a caller that places it itself; OpenTip then
// shows it as ShowTip does.
TipWidget* MakeTip(Korvo::DialogListener* host, int id, bool force);
void OpenTip(TipWidget* tip);

// Enter on a screen or game under an open tip: the tip's OK is pressed, as
// a click on it would. True when a tip was open.
bool PressOpenTipOk(Korvo::KorvoAppBase& app);

// Closes the open tip of the application: with keepYoungTip, a tip shown
// for 500 updates or fewer stays. A closed tip is marked seen for the
// current player (when there is one).
void CloseOpenTip(Korvo::KorvoAppBase& app, bool keepYoungTip);

// Closes the open tip when it reports to that listener: a game that ends
// takes its tips with it. Marked seen as any closed tip.
void CloseTipOf(Korvo::KorvoAppBase& app, const Korvo::DialogListener* listener);

// The listener goes: the open tip that reports to it reports to nothing
// from then on (its OK then closes it).
void DetachTipFrom(const Korvo::DialogListener* listener);
