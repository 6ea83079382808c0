// The pictures beside the tiles: the game type's medallion below the top
// band (the cel of the level's game type, fading in as play opens and out at
// its end), the stage's heroine beside the board from her level on (coming
// in the first time she shows), and the veil the layouts draw over the
// tiles that cannot be taken yet.
#pragma once

#include "game/effects/AlphaStaticImage.h"

#include <string>

class Stage;
class UIDescription;

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class BoardPictures {
public:
    BoardPictures() = default;
    // The veil belongs to the resources, which may go before the layouts
    // do: the layouts let it go with the board.
    ~BoardPictures();
    BoardPictures(const BoardPictures&) = delete;
    BoardPictures& operator=(const BoardPictures&) = delete;

    // The medallion at the description's "ImageType" point, and the veil
    // given to the three layouts.
    void Attach(const UIDescription& ui);

    // --- The game type's medallion ----------------------------------------------------------
    // A level starts: the cel of its game type, hidden.
    void ShowGameType(int type);
    // Play opens: it comes in; the level ends or is lost: it fades away.
    void FadeGameTypeIn();
    void FadeGameTypeOut();
    AlphaStaticImage& GameTypePicture() { return mGameTypePicture; }

    // --- The heroine ------------------------------------------------------------------------
    // The stage's character beside the board from her level on, in the
    // adventure: she comes in on a fresh start of the level she first shows
    // in, and stands there on the others.
    void PlacePers(const Stage* stage, int levelPosition, bool fresh);
    // She is still coming in (the story waits for her).
    bool PersArriving() const;
    const AlphaStaticImage& PersPicture() const { return mPersPicture; }

    // --- Every update and draw ------------------------------------------------------------
    // A picture fades at the next update.
    bool Moving() const;
    void Update();
    // The heroine over the background, the medallion over the tiles.
    void DrawPers(Korvo::Graphics& g);
    void DrawGameType(Korvo::Graphics& g);

private:
    AlphaStaticImage mGameTypePicture;
    AlphaStaticImage mPersPicture;
    std::string mPersImageName;
    // The veil the layouts draw over blocked tiles (a resource picture).
    Korvo::MemoryImage* mBlockedShade = nullptr;
};
