// The tile-layout engine: one object holds every tile of one level, the
// occupancy grid of half-tile cells the tiles stand on, the screen position of
// every cell, the selection, the available pairs, the undo history, the combo
// counters, the bonus-tile mode and the shuffle state.
//
// A tile covers a 2 x 2 block of half cells of one layer and is addressed by
// its top-left quarter (layer, row, col). Faces are 1-based numbers into the
// current tileset's face records: face f shows record f - 1, face 0 is none.
//
// Layouts are large (fixed arrays of every tile slot), so the game keeps four
// of them for the whole run and reloads one per level; anything else that
// needs one makes it on the heap.
#pragma once

#include "game/layout/LayoutListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class Buffer;
class Graphics;
} // namespace Korvo

class AnimObject2;
class DrawObject;
struct LayoutState;
class Picture;
class TileFace;
class Tileset;

// One quarter of a tile. Only the first quarter's active flag, picture,
// effect, faceRecord, x, y, ownedObject, visible and listed are used; face,
// kind, layer and group are the same in all four; each quarter keeps its own
// col and row.
struct LayoutCell {
    bool active = false;
    int col = 0;
    int row = 0;
    int layer = 0;
    int face = 0; // 1-based; 0 = none
    int kind = 0; // the file's kind minus 1
    Picture* picture = nullptr;         // owned; made when the tile is first activated
    DrawObject* effect = nullptr;       // the shuffle animation running on the tile; not owned
    const TileFace* faceRecord = nullptr;
    bool placed = false;   // work flag of MergeLayoutBelow
    int originalLayer = 0; // work value of MergeLayoutBelow
    float x = 0.0f;        // screen centre of the tile
    float y = 0.0f;
    int index = 0;
    int group = 0; // deal group
    bool listed = false;
    DrawObject* ownedObject = nullptr; // owned: deleted when finished or when the tile leaves
    bool visible = true;
};

// The four quarters (row, col), (row, col + 1), (row + 1, col),
// (row + 1, col + 1) in this order. A pointer to a tile is a pointer to its
// first quarter.
struct LayoutItem {
    LayoutCell q[4];

    LayoutCell& First() { return q[0]; }
    const LayoutCell& First() const { return q[0]; }
    bool IsActive() const { return q[0].active; }
    // Deactivating deletes the owned effect (the picture stays); activating
    // makes the picture when there is none.
    void SetActive(bool active);
};

struct LayoutPair {
    int first = 0;
    int second = 0;
    bool operator==(const LayoutPair&) const = default;
};

struct LayoutUndoEntry {
    int index = 0;
    int face = 0;   // the face before the change
    int action = 0; // 0 removed or face changed, 1 chain bridge, 2 moved, 3 show-matches bonus used
    float fromCol = 0.0f, fromRow = 0.0f, fromLayer = 0.0f;
    float toCol = 0.0f, toRow = 0.0f, toLayer = 0.0f;
};

using LayoutUndoStep = std::vector<LayoutUndoEntry>;

// A tile moving to a new place (collection layouts).
struct LayoutSwapMove {
    int index = 0;
    float toCol = 0.0f, toRow = 0.0f, toLayer = 0.0f;
    float fromCol = 0.0f, fromRow = 0.0f, fromLayer = 0.0f;
};

class Layout_t {
public:
    static constexpr int kLayers = 10;
    static constexpr int kRows = 24;
    static constexpr int kCols = 38;
    static constexpr int kMaxItems = 3000;
    static constexpr int kFaceTableSize = 144;
    // The deal gives up looking for a move after this many attempts.
    static constexpr int kDealAttempts = 11;
    // Tile geometry on screen.
    static constexpr int kTileWidth = 58;
    static constexpr int kTileHeight = 69;
    static constexpr int kCentreX = 29;
    static constexpr int kCentreY = 34;
    // The folder LoadLayout reads a layout's file from.
    static constexpr const char* kLayoutsFolder = "Layouts/";

    struct Position {
        int x = 0;
        int y = 0;
    };

    // Where the layout's random draws come from: the C library's generator
    // unless a source is set.
    using RandSource = std::function<int()>;

    Layout_t();
    virtual ~Layout_t();
    Layout_t(const Layout_t&) = delete;
    Layout_t& operator=(const Layout_t&) = delete;

    // --- Overridable rules and actions (the subclasses replace some) -----------
    virtual bool LoadLayout(const std::string& name);
    virtual void GetMatchesForSelected(std::vector<LayoutItem*>& out);
    virtual void Undo();
    virtual void Draw(Korvo::Graphics* g);
    virtual void Update();
    // Nothing of the drawn tiles moves: no fade, no selection or hover glow,
    // no combo blink or shuffle, no effect on a tile. A still layout draws
    // the same picture at the next update.
    virtual bool IsStill() const;
    // The tiles fade in or out at the next update.
    bool Fading() const;
    // Deals faces to the plain tiles. True when the deal stands: a move is
    // there, or none was asked for.
    virtual bool Deal(bool requireMove);
    virtual bool MouseDown(int x, int y);
    virtual void MouseMove(int x, int y);
    virtual bool FacesMatch(int a, int b, bool areFaces);
    virtual void RebuildPairs();
    virtual bool CanRemovePair(int a, int b);
    virtual bool IsCleared();
    virtual void ApplySwap();
    virtual void ApplyChangeDone() {}
    virtual void RemoveSelectedPair();
    virtual bool IsSelectable(int index);
    virtual void OnItemEffectDone(int) {}
    virtual bool IsBlocked(LayoutItem* item, int index);
    virtual void ApplyChange();

    // Why the last LoadLayout refused its file; empty after a load.
    const std::string& LoadError() const { return mLoadError; }

    // --- Set-up -----------------------------------------------------------------
    // Once per layout before first use: slots reset, screen positions, the
    // face table, the highlight animations.
    void InitGraphics();
    // How many times InitGraphics ran on this layout.
    int GetGraphicsInitCount() const { return mGraphicsInitCount; }
    void ResetItems();
    void ClearItems();
    void FillPositions();
    void SetRandSource(RandSource source) { mRand = std::move(source); }
    // Draws from a small generator of the layout's own, started at the seed
    // (a linear congruential one with the C library's range, 0 to 32767): a
    // seed deals alike in every tool that plays a layout from a seed.
    void SetRandSeed(uint32_t seed);
    int Rand();

    // --- Faces ------------------------------------------------------------------
    // The neutral face (record 42): level previews, and the tiles of a chain,
    // which no deal reaches, so that they never look like or match a dealt face.
    static constexpr int kNeutralFace = 43;
    // The zero-based face record of a special kind: 1..6 -> 44, 43, 46, 45, 48, 47.
    static int FixedFaceForKind(int kind);
    // The 1-based face a tile of the kind carries from the load on: none for
    // a plain tile (the deal gives it one), the special face of kinds 1..6,
    // the neutral face for a chain's tiles (kinds 7 and above).
    static int FaceForKind(int kind);
    // The 1-based faces a match rule compares: the given values, or the faces
    // of tiles a and b; false when a tile index is off the board.
    bool FacesToCompare(int a, int b, bool areFaces, int& faceA, int& faceB) const;
    // The match rule of the layer-by-layer and memory layouts (arguments as
    // FacesMatch takes them): equal faces, or any two special faces (44 and
    // above); no face families. A tile without a face matches nothing.
    bool EqualOrBothSpecial(int a, int b, bool areFaces) const;
    void SetItemFace(int index, int face);
    void ApplyTilesetFaces(const Tileset& tileset);
    void ShowPreviewFaces();

    // --- Grid and geometry ------------------------------------------------------
    void RebuildGrid();
    // Whether the half cell is occupied; cells outside the grid are free.
    // Inline: the free-tile tests ask it for every neighbour of every tile.
    bool CellOccupied(int layer, int row, int col) const
    {
        if (layer < 0 || layer >= kLayers || row < 0 || row >= kRows || col < 0 || col >= kCols)
            return false;
        return mGrid[layer][row][col] != 0;
    }
    int ItemAtPoint(int x, int y);
    int FindItemAt(int layer, int row, int col) const;
    bool IsBoxClearOfTiles(int x, int y, int w, int h, bool centred);
    Position PositionOf(int layer, int row, int col) const;

    // --- Counters ---------------------------------------------------------------
    int CountActive() const;
    int CountRemovable() const;
    int CountNonGoal() const;
    int GetItemCount() const { return mItemCount; }
    int GetPairCount() const { return static_cast<int>(mPairs.size()); }

    // --- Free tiles and hints ---------------------------------------------------
    bool IsCellUncovered(int layer, int row, int col) const;
    bool IsItemUncovered(int index) const;
    bool IsItemSideFree(int index) const;
    bool IsItemBuried(int index) const;
    bool IsItemNotFullyCovered(int index) const;
    void UpdateVisibleFlags();
    bool HasSpecialTiles() const;
    bool NextHintPair();
    LayoutItem* HintPairItem(int which);
    LayoutItem* PartnerOfSelected();

    // --- Deal and shuffle -------------------------------------------------------
    void BuildFaceList(std::vector<int>& out) const;
    bool FootprintsOverlap(int a, int b) const;
    void StartShuffle();
    bool StartReshuffle();
    void ReassignFaces();
    // Whether a full shuffle could ever give a move from the tiles as they
    // lie. A deal changes faces, never places, so false means that no
    // shuffle can help: the tiles a move needs are not free, whatever faces
    // they get (the last two of a face stacked one on the other, say).
    virtual bool ShuffleCanGiveMove();
    // Whether a bonus tile the player may still pick lies free.
    bool HasPickableBonusTile();

    // --- Whole-layout operations ------------------------------------------------
    void MergeLayoutBelow(Layout_t* other);
    void BuildAppearOrder();
    void BuildDrawLists();
    void SetFadeMode(int mode);

    // --- What a tile's drawing depends on ----------------------------------------
    // One tile as Draw draws it, with its hover and, when asked, selection
    // highlight (nothing for a tile that is not shown).
    void DrawItem(Korvo::Graphics* g, LayoutItem* item, bool selectionHighlight);
    // A key of everything a tile's pixels depend on but the frames of what
    // animates on it: equal keys and no animation, the same pixels. Drawing
    // the tile leaves it as it was.
    uint64_t ItemLook(LayoutItem* item);
    // Whether the tile's pixels may change with no change of its key: a
    // highlight's frames or an effect running on it.
    bool ItemAnimates(const LayoutItem* item) const;
    // A key of what every tile's drawing depends on (the fade, the shown
    // shade, the highlights' pictures, the drawing order).
    uint64_t LayoutLook() const;

    // --- Effects on tiles -------------------------------------------------------
    // Ticks of one rise (or fall) of a tile's blink.
    static constexpr int kBlinkHalfTicks = 50;
    // An active tile blinks the "IMAGE_BLINK_COLL" picture, centred on its
    // own picture, the given number of times (0: until it leaves); any effect
    // the tile owned goes. Nothing for a tile that is not on the board.
    void StartBlinkOnTile(int index, int blinks);

    // --- Play: selection, bonus modes, chains, removal, undo, combos ------------
    // Combo timing in update ticks.
    static constexpr int kComboWindow = 250;
    static constexpr int kComboModeCount = 3;
    static constexpr int kComboModeTicks = 3000;

    // Makes `selected` the selection (the caller has set it) and starts the
    // mode of a bonus tile. Nothing without a listener.
    void SelectItem();
    // Completes the remover after the owner has taken its targets away.
    void FinishRemover();
    // Play interrupted: selection, hover, combo state and tile effects reset
    // (the bonus mode stays).
    void ResetSelection();
    // After a pair went: the bridge of a chain whose ends are gone goes too.
    // Returns how many tiles it took.
    int RemoveChainTiles(int a, int b);
    bool IsChainClosed(int start, int kind, bool startGiven, bool requireActive);
    // RemoveItem with an undo entry; nothing for a pointer that is not one of
    // the tiles in use.
    void RemoveItemByPtr(LayoutItem* item, int action);
    // Takes a tile off the board, recording it in the pending step on request.
    void RemoveItem(int index, int action, bool record);
    void PushUndoEntry(int index, int action, bool append);
    void PushMoveEntry(const LayoutSwapMove& move);
    // The tile of entry k of the newest undo step; null when there is none.
    LayoutItem* UndoStepItem(int k);
    // A blinking hint on pairs[0] while combo mode lasts.
    void RunComboMode();
    // One tick of the combo mode's countdown; the update tick calls it.
    void StepComboMode();
    // Gives the two tiles of pairs[0] their blinking effect (owned objects,
    // already cleared by RunComboMode).
    virtual void StartComboBlink();

    // --- The game in progress (game/layout/LayoutState.h) -----------------
    // Appends the record of every tile and the undo history.
    void SaveState(Korvo::Buffer& buffer) const;
    // Reads a record at the buffer's read position and puts the layout in
    // its state: tiles with their faces and places, the undo history, the
    // grid; selection, hover and combo state start afresh. The faces'
    // pictures come from ApplyTilesetFaces. False for a damaged record: the
    // layout is then unchanged.
    bool LoadState(Korvo::Buffer& buffer);
    void CaptureState(LayoutState& out) const;
    void ApplyState(const LayoutState& state);

    LayoutItem* Item(int index) { return &mItems[index]; }
    const LayoutItem* Item(int index) const { return &mItems[index]; }
    // The index of a tile pointer among the first itemCount tiles, -1 otherwise.
    int IndexOf(const LayoutItem* item) const;

    // --- State ------------------------------------------------------------------
    std::vector<LayoutPair> mPairs;
    std::vector<LayoutUndoStep> mUndoSteps;
    std::vector<LayoutUndoEntry> mPendingStep;
    std::string mLayoutName;
    int mGrid[kLayers][kRows][kCols];
    LayoutItem mItems[kMaxItems];
    // Top-left screen point of a tile at (layer, row, col), as FillPositions
    // makes it; once filled, the hit test looks only near the point.
    Position mPositions[kLayers][kRows + 1][kCols + 1];
    int mItemCount = 0;
    int mLayerCount = 0;
    int mRowCount = 0;
    int mColCount = 0;
    int mSelected = -1;
    int mHovered = -1;
    int mUnderPointer = -1;
    int mHintIndex = -1;
    LayoutListener* mListener = nullptr;
    std::unique_ptr<AnimObject2> mSelectAnim;
    std::unique_ptr<AnimObject2> mHoverAnim;
    int mTick = 0;
    int mFadeMode = 2;
    float mFadeAlpha = 255.0f;
    std::vector<std::unique_ptr<AnimObject2>> mShuffleAnims;
    bool mShuffleMidpointDone = false;
    int mShuffleState = 0; // 0 none, 1 full re-deal, 2 re-pair
    int mBonusMode = 0;
    std::vector<int> mRepairList;
    float mFadeSpeed = 12.0f;
    std::vector<int> mRemoverTargets;
    int mSwapFirst = -1;
    int mSwapSecond = -1;
    std::vector<int> mAppearOrder;
    bool mShowBlocked = false;
    std::unique_ptr<Picture> mBlockedShade;
    int mBonusTile = -1;
    int mComboCount = 0;
    int mLastRemovalTick = 0;
    bool mComboModeOn = false;
    int mComboModeTicks = 0;
    std::vector<std::vector<LayoutItem*>> mDrawLists;

    // One tile line of a layout file, kind as stored (the file's minus 1).
    struct FileTile {
        int layer, row, col, kind, group;
    };

protected:
    // A layout class's own demands on the tiles of a file, asked by
    // LoadLayout after the file is read and before anything changes; false
    // with the reason refuses the file.
    virtual bool AcceptsTiles(const std::vector<FileTile>&, std::string&) const { return true; }
    // The pointer moves to (x, y): what lies under it, and the tile it may
    // pick, which without a bonus mode must be uncovered and, with the side
    // test, side-free.
    void PointAt(int x, int y, bool sideTest);
    // The start of every click: indices of tiles that left the board are
    // forgotten, and a click on an uncovered tile the layout's rule does not
    // let the player pick is reported as blocked.
    void BeginClick();
    // Hovers the tile named by hovered when it is a new one (the hover
    // highlight moves to it, the listener hears it), or tells the listener
    // of no new hover; previous is the tile hovered before the pointer moved.
    void AnnounceHover(int previous);
    // Draws the tiles layer by layer, as Draw describes; the selection
    // highlight only when asked.
    void DrawLayers(Korvo::Graphics* g, bool selectionHighlight);
    // The blocked shade shows over the tile.
    bool ShowsBlockedShade(LayoutItem* item);
    // Draws a tile's face picture at the fade's alpha.
    virtual void DrawItemFace(Korvo::Graphics* g, LayoutCell& first, int alpha);
    // A plain tile loses its face (face 0 in all four quarters, no record).
    void ClearItemFace(int index);
    // Starts a shuffle's animations: one copy of "data/Shuffle.anim" per
    // entry of count, placed on each listed tile that is not fully covered.
    // True when at least one started.
    bool StartShuffleAnims(int count, const std::vector<int>& tiles);
    // Detaches the shuffle animations from their tiles and deletes them.
    void ClearShuffleAnims();
    // The shuffle's part of an update tick.
    void UpdateShuffle();
    // Whether the index names one of the first itemCount tiles.
    bool InUse(int index) const { return index >= 0 && index < mItemCount; }
    // Whether the index names an active tile in use.
    bool ActiveInUse(int index) const { return InUse(index) && mItems[index].q[0].active; }
    LayoutItem* ItemOrNull(int index) { return InUse(index) ? &mItems[index] : nullptr; }
    // The bonus tile's click in a swap, change or remover mode: cancels the
    // mode on the bonus tile itself, otherwise picks or takes the hovered tile.
    bool ClickInBonusMode();
    // The remover's click on a tile: the face family it takes.
    void StartRemover(int tile);
    // The swap's second click: the two tiles fly, ApplySwap completes it.
    void StartSwap();
    // Deletes the owned effect of each of the first itemCount tiles.
    void DeleteOwnedObjects();
    // Sets the grid cell, or nothing for a cell outside the grid.
    void SetCell(int layer, int row, int col, int value);
    // Sets the four cells of a tile.
    void SetItemCells(int index, int value);
    // Whether the tile holding an occupied cell is active and its box holds the point.
    bool HitsItemAtCell(int layer, int row, int col, int x, int y) const;
    // Places the tile's picture centred on its cell and stores the centre.
    void PlaceItem(int index);
    // Shows or hides the tile's picture (a tile whose face flies elsewhere).
    void ShowItemPicture(int index, bool visible);
    // The two tiles of a swap in flight, taken once: false when none is.
    bool TakeSwapInFlight(int& first, int& second);
    // The group of face record k of the current tileset; 0 without one.
    static int RecordGroup(int record);
    void RandomShuffleInts(std::vector<int>& v);
    void RandomShufflePairs(std::vector<LayoutPair>& v);

private:
    RandSource mRand;
    std::string mLoadError;
    int mGraphicsInitCount = 0;
    bool mPositionsFilled = false;
};

// Builds the 144-entry table the deal draws its faces from.
void BuildFaceTable();
extern int gFaceTable[Layout_t::kFaceTableSize];
