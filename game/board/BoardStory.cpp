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
#include "game/board/BoardWidjet.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardPlayer.h"
#include "game/catalogs/StageList.h"
#include "game/profile/ProfileManager.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

using board::InAdventure;

namespace {

// The heroine's picture comes and goes by this much alpha a tick.
constexpr float kStoryPictureStep = 5.1f;

} // namespace

bool BoardWidjet_t::BeginStory()
{
    mStoryActive = false;
    mStoryHasPicture = false;
    mStoryPicture.alpha = mStoryPicture.target = 0.0f;
    if (!InAdventure() || mStage == nullptr || !mStage->HasDialogAtLevel(mLevelPosition))
        return false;
    const std::string name = mStage->GetDialogName(mLevelPosition);
    if (name.empty() || ProfileManager::Instance().HasSeenDialog(name))
        return false;
    mStoryFile = mStage->GetDialogFile(mLevelPosition);
    mStoryPopup = std::make_unique<PagedPopup>();
    // The story speaks from the dialog box, not from a tip's frame. A line is
    // heard as it shows (OnElementStarted), not as the story is made ready
    // while the character still comes in.
    mStoryPopup->mBoxImage = GetImageById(IMAGE_DIALOG);
    mStoryPopup->mBubbleSound = false;
    mStoryPopup->Load(mStoryFile, this);
    mStoryActive = true;
    mState = kStoryStarting;
    mStateTicks = 0;
    if (mStoryPopup->mShowGirl) {
        mStoryHasPicture = true;
        mStoryPicture.SetImage(GetImageById(IMAGE_GIRLDIALOG));
        mStoryPicture.x = static_cast<float>(mStoryPopup->mX);
        mStoryPicture.y = static_cast<float>(mStoryPopup->mY);
        mStoryPicture.alpha = 0.0f;
        mStoryPicture.target = 255.0f;
        mStoryPicture.step = kStoryPictureStep;
    }
    return true;
}

void BoardWidjet_t::StoryTick()
{
    if (mState == kStoryStarting) {
        // The story waits twice as fast for the character to finish coming
        // in, then opens.
        ++mStateTicks;
        if (mPersPicture.image.Get() != nullptr && mPersPicture.alpha != mPersPicture.target)
            return;
        mStateTicks = 0;
        mState = kStoryShown;
        if (mSkipDialog != nullptr)
            mSkipDialog->SetVisible(true);
        platform::OutputDebugText("Board: story " + mStoryFile + " shown\n");
        return;
    }
    if (mState == kStoryShown && mStoryPopup != nullptr)
        mStoryPopup->Update(); // its last item ends the story
}

void BoardWidjet_t::StoryClick()
{
    if (mState == kStoryShown && mPauseCount == 0 && mStoryPopup != nullptr)
        mStoryPopup->SkipText();
}

void BoardWidjet_t::OnElementStarted(int)
{
    gamesound::PlayByName("tipwindow");
}

void BoardWidjet_t::OnAllElementsShown()
{
    // The pop-up's end and the "SkipDialog" button both land here; only a
    // story on show ends.
    if (mState != kStoryShown)
        return;
    if (mMiniGameOnActivate >= 0) {
        // The developer's start switch asked for a game of its own.
        const int id = mMiniGameOnActivate;
        mMiniGameOnActivate = -1;
        mMiniGameId = id;
    }
    StartMiniGame();
}

void BoardWidjet_t::EndStory()
{
    if (mState == kStoryShown)
        platform::OutputDebugText("Board: story done\n");
    if (mStoryHasPicture) {
        mStoryPicture.target = 0.0f;
        mStoryPicture.step = -kStoryPictureStep;
    }
}
