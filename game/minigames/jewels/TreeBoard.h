// The jewel game's board: jewels (half-transparent frames) with places on
// them, and the stones the player drags onto those places. It knows the
// rules of picking, dragging and dropping and tells its listener what
// happened; the widget around it turns that into sounds and the completion.
//
// Places are given in the file's coordinates. A jewel that has been dragged
// away from where it started carries its places (and the stones resting on
// them) with it: a place is where the file says plus how far its jewel has
// moved.
#pragma once

#include "game/effects/Picture.h"
#include "game/effects/ValueRamp.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class Graphics;
}

struct JewelsXmlBoard;

class TreeGameListener {
public:
    virtual ~TreeGameListener() = default;
    virtual void OnPartSelected() = 0;
    virtual void OnPartPlaced() = 0;
    virtual void OnPartReturned() = 0;
    // The last stone went onto its place (or Skip placed them all).
    virtual void OnTreeCompleted() = 0;
};

struct TreePlace {
    int x = 0;
    int y = 0;
};

// Jewels and stones share one record; isJewel tells them apart.
struct TreePiece {
    Picture picture;
    int isJewel = 0;
    // The current centre; the file's top-left until the pictures are laid out.
    int centreX = 0;
    int centreY = 0;
    // Where a stone returns to, and where a jewel's places are counted from.
    int homeX = 0;
    int homeY = 0;
    // The pointer's offset from the centre while dragged.
    int grabX = 0;
    int grabY = 0;
    int width = 0;
    int height = 0;
    std::string imageName;
    bool drawn = false;
    TreePiece* parent = nullptr;
    bool movable = true;
    // A jewel's stones in file order, and its places with the stone resting
    // on each (null when empty).
    std::vector<TreePiece*> stones;
    std::vector<TreePiece*> occupants;
    // A jewel's places, or the places of its jewel a stone may take.
    std::vector<TreePlace> places;
    bool placed = false;
};
using TreeJewel = TreePiece;
using TreeStone = TreePiece;

class TreeBoard {
public:
    // The stones' and the jewels' fades: in over 50 updates, out over 350.
    // The jewels are drawn solid: a half-transparent amulet let the stage's
    // background show through its empty sockets.
    static constexpr float kStoneAlpha = 255.0f;
    static constexpr float kJewelAlpha = 255.0f;
    static constexpr int kFadeInTicks = 50;
    static constexpr int kFadeOutTicks = 350;

    TreeBoard();
    TreeBoard(const TreeBoard&) = delete;
    TreeBoard& operator=(const TreeBoard&) = delete;

    // Makes the pieces of the description (the previous ones are dropped).
    void Build(const JewelsXmlBoard& description);

    // Loads every piece's picture from the folder (with its trailing '/'),
    // then lays them out. False when a picture cannot be had: its name is in
    // missing then, and the board is not fit to play.
    bool LoadPictures(const std::string& folder, std::string& missing);
    void ReleasePictures();
    // Takes each piece's size from its picture, moves it from its file
    // top-left to its centre, makes that its home, and centres the board on
    // the last jewel. Called once the pictures are there.
    void LayOut();

    // The pointer pressed, moved with the button down, released (a single
    // click; the widget leaves a double click's release out).
    void Pick(int x, int y);
    void Drag(int x, int y);
    void Drop();
    // Puts every stone on the first of its own places (Skip).
    void PlaceAll();

    // Steps the fades; every stone's and jewel's picture takes their alpha.
    void Update();
    void FadeOut();
    void Draw(Korvo::Graphics& g);

    // Whether (px, py) hits a non-transparent pixel of the piece's picture.
    static bool PixelTest(TreePiece& piece, int px, int py);
    // Where a jewel's place lies now (its file place moved with the jewel).
    static TreePlace PlaceNow(const TreeJewel& jewel, const TreePlace& place);

    bool AllPlaced() const;

    TreePiece* dragged = nullptr;
    TreeGameListener* listener = nullptr;
    std::vector<TreeJewel*> jewels;
    // Every piece in the file order of their end tags (a jewel's stones
    // before it); picking walks it from the end.
    std::vector<TreePiece*> pieces;
    int centreX = 512;
    int centreY = 384;
    int width = 0;
    int height = 0;
    // The stones or the jewels fade at the next update.
    bool Fading() const { return stoneFade.Moving() || jewelFade.Moving(); }
    ValueRamp stoneFade;
    ValueRamp jewelFade;
    bool complete = false;

private:
    void MovePiece(TreePiece& piece, int x, int y);
    void PutOnPlace(TreeStone& stone, const TreePlace& at);
    void Placed();

    std::vector<std::unique_ptr<TreePiece>> mStore;
};
