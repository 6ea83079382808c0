#include "game/board/BoardStory.h"

#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardStates.h"
#include "game/catalogs/StageList.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

using board::InAdventure;

namespace {

// The heroine's picture comes and goes by this much alpha a tick.
constexpr float kStoryPictureStep = 5.1f;

} // namespace

void BoardStory::Forget() { mStoryActive = false; }

bool BoardStory::Begin(const Stage* stage, int levelPosition)
{
    mStoryActive = false;
    mStoryHasPicture = false;
    mStoryPicture.alpha = mStoryPicture.target = 0.0f;
    if (!InAdventure() || stage == nullptr || !stage->HasDialogAtLevel(levelPosition))
        return false;
    const std::string name = stage->GetDialogName(levelPosition);
    if (name.empty() || board::StorySeen(name))
        return false;
    mStoryFile = stage->GetDialogFile(levelPosition);
    mStoryPopup = std::make_unique<PagedPopup>();
    // The story speaks from the dialog box, not from a tip's frame. A line is
    // heard as it shows (OnElementStarted), not as the story is made ready
    // while the character still comes in.
    mStoryPopup->mBoxImage = GetImageById(IMAGE_DIALOG);
    mStoryPopup->mBubbleSound = false;
    mStoryPopup->Load(mStoryFile, this);
    mStoryActive = true;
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

void BoardStory::Opened() { platform::OutputDebugText("Board: story " + mStoryFile + " shown\n"); }

void BoardStory::Tick()
{
    if (mStoryPopup != nullptr)
        mStoryPopup->Update(); // its last item ends the story
}

void BoardStory::Click()
{
    // Only the story on show hears it, and not under a pause.
    if (mBoard.GetBoardState() != BoardStates::kStoryShown || mBoard.PauseHeld())
        return;
    if (mStoryPopup != nullptr)
        mStoryPopup->SkipText();
}

void BoardStory::End(bool wasShown)
{
    if (wasShown)
        platform::OutputDebugText("Board: story done\n");
    if (mStoryHasPicture) {
        mStoryPicture.target = 0.0f;
        mStoryPicture.step = -kStoryPictureStep;
    }
}

bool BoardStory::PictureMoving() const
{
    const AlphaStaticImage& image = mStoryPicture;
    return image.image.Get() != nullptr && image.alpha != image.target && image.delay <= 0 && image.step != 0.0f;
}

void BoardStory::Draw(Korvo::Graphics* g)
{
    if (mStoryPopup != nullptr)
        mStoryPopup->Draw(g);
    if (mStoryHasPicture)
        mStoryPicture.Draw(*g, 255.0f);
}

void BoardStory::OnElementStarted(int) { gamesound::PlayByName("tipwindow"); }

void BoardStory::OnAllElementsShown()
{
    // The pop-up's end and the "SkipDialog" button both land here; only a
    // story on show ends.
    if (mBoard.GetBoardState() != BoardStates::kStoryShown)
        return;
    // The developer's start switch may have asked for a game of its own.
    mBoard.TakeDeveloperGame();
    mBoard.StartMiniGame();
}

bool BoardStory::Showing() const
{
    const int state = mBoard.GetBoardState();
    return state == BoardStates::kStoryStarting || state == BoardStates::kStoryShown;
}
