// The story told before a level: the first time a player of the adventure
// reaches a level position that the stage gives a dialog, the board shows it
// in a paged pop-up (the heroine's picture beside it when the story shows
// her) before the level's mini-game or name. A click reveals the text being
// typed or ends the item, "SkipDialog" ends the whole story; either way its
// end counts the dialog as seen, so it is never told twice to that player.
//
// The developer's output (KORVO_DEBUG_OUTPUT) follows it:
// "Board: story <file> shown" as the pop-up comes up (state 14, "SkipDialog"
// then shown and clickable), "Board: story done" when it ends.
#pragma once

#include "game/board/BoardStoryHost.h"
#include "game/effects/AlphaStaticImage.h"
#include "game/ui/dialogs/PagedPopup.h"

#include <memory>
#include <string>

class Stage;

namespace Korvo {
class Graphics;
}

class BoardStory : public HistoryListener {
public:
    explicit BoardStory(BoardStoryHost& board) : mBoard(board) {}

    // A level starts: no story yet.
    void Forget();
    // The stage's story at this level position, the first time the player
    // comes to it, in the adventure only: made ready (its picture coming
    // in), true when there is one to tell.
    bool Begin(const Stage* stage, int levelPosition);
    // The pop-up comes up (state 14).
    void Opened();
    // State 14: the pop-up types its text; its last item ends the story.
    void Tick();
    // The player's click on the story on show (state 14, nothing pausing
    // the board): the whole text, or the next item.
    void Click();
    // The story ends (or is passed by): its picture fades; the developer's
    // output says so when it was on show.
    void End(bool wasShown);

    // The heroine's picture beside the story comes and goes on every update.
    void UpdatePicture() { mStoryPicture.Update(); }
    bool PictureMoving() const;
    // The pop-up and the picture (state 14).
    void Draw(Korvo::Graphics* g);

    // States 13 and 14: the story is on the board.
    bool Showing() const;
    // A story was started for this level.
    bool Active() const { return mStoryActive; }
    const std::string& File() const { return mStoryFile; }
    PagedPopup* Popup() const { return mStoryPopup.get(); }
    bool HasPicture() const { return mStoryHasPicture; }
    const AlphaStaticImage& Picture() const { return mStoryPicture; }

    // --- HistoryListener: a line of the story shows (heard as "tipwindow"); its
    // last item is over (or skipped) ---------------------------------------------------
    void OnElementStarted(int item) override;
    void OnAllElementsShown() override;

private:
    BoardStoryHost& mBoard;
    bool mStoryActive = false;
    std::unique_ptr<PagedPopup> mStoryPopup;
    std::string mStoryFile;
    AlphaStaticImage mStoryPicture;
    bool mStoryHasPicture = false;
};
