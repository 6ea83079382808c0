// The level played: its records found from the progress record, and the
// files play may open kept read at its start.
#include "game/board/BoardLevel.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardConstants.h"
#include "game/board/BoardJewels.h"
#include "game/board/BoardPlayer.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/EffectWings.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/HintEffect.h"
#include "game/effects/SceneEffects.h"
#include "game/layout/EffectBonusChange.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "game/ui/dialogs/TipWidget.h"

using namespace BoardConstants;

void BoardLevel::Find()
{
    const ProgressRecord& progress = board::Progress();
    mStageIndex = progress.stageIndex;
    mLevelPosition = progress.levelPosition;
    StageList* stages = CurrentStageList();
    mStage = stages != nullptr ? stages->GetStage(mStageIndex) : nullptr;
    mPositionRecord = mStage != nullptr ? mStage->GetLevel(mLevelPosition, progress.gameType) : nullptr;
    mGlobalLevelIndex = stages != nullptr ? stages->GetGlobalLevelIndex(mStageIndex, mLevelPosition) : 0;
    mLevelRecord = mStage != nullptr
                       ? mStage->GetLevel(board::CurrentLevelNumber(), progress.gameType)
                       : nullptr;
    if (mLevelRecord == nullptr)
        mLevelRecord = mPositionRecord;
}

void BoardLevel::TakeGameType()
{
    mGameType = mLevelRecord != nullptr ? mLevelRecord->mType : 0;
    if (mGameType < 0 || mGameType > 2)
        mGameType = 0;
}

int BoardLevel::Minutes() const { return mLevelRecord != nullptr ? mLevelRecord->mTime : 20; }

void BoardLevel::KeepFiles()
{
    // The tally's layout and pictures are read and made ready to draw here,
    // behind the level's name, not in the frame that opens it at the level's
    // end; so are the pop-ups that may open in the middle of play.
    for (const char* file : {kLevelCompleteFile, LevelCompleteWidget_t::kEffectFile, kNoMovesFile, kLoseFile})
        effects::KeepParticleFile(file);
    // So are the tips' frames and the banners that cross the board in play
    // and at its end.
    for (int image : {IMAGE_TIP, IMAGE_TIP_ARROW, IMAGE_TIME_BONUS, IMAGE_LEVEL_COMPLETE, IMAGE_TIME_IS_OVER,
                      IMAGE_MINIGAME_BONUS})
        effects::PrepareForDrawing(GetImageById(image));
    // The tally dresses the heroine as the player has dressed her, in the
    // piece this level may bring too: every piece's picture is made ready.
    for (const std::unique_ptr<ClothesItem>& piece : gClothesCatalog.mItems)
        effects::PrepareForDrawing(piece->GetImage());
    // Her wings beat there, with their bursts.
    effects::PrepareForDrawing(GetImageById(IMAGE_WINGS));
    effects::KeepParticleFile(EffectWings::kBurstFile);
    // The level's jewels show in play.
    for (const JewelType& kind : gJewelCatalog.mTypes)
        effects::PrepareForDrawing(kind.GetImage());
    // The other layouts, and the bursts of removed pairs and bonus changes,
    // are kept read as well: opening them in play reads no file.
    for (const char* file : {kFlyMessageFile, kLevelNameFile, TipWidget::kUiFile})
        IniFile_t::KeepFile(file);
    // So are the pause box and the in-game menu, with the menu's quit
    // question and options, which the player opens in the middle of play.
    for (const char* file : {kPauseFile, kMenuFile, GameMenuWidjet_t::kQuitFile, GameMenuWidjet_t::kQuitSimpleFile,
                             GameMenuWidjet_t::kOptionsFile})
        IniFile_t::KeepFile(file);
    for (int kind = 0; kind < 4; ++kind)
        IniFile_t::KeepFile(EffectMultiply::SceneOfKind(kind));
    for (const char* scene : EffectBonusChange::kScenes)
        IniFile_t::KeepFile(scene);
    IniFile_t::KeepFile("data/Shuffle.anim"); // a shuffle's tiles
    // The pictures of the shared widget looks (buttons, check boxes) that
    // every pop-up's widgets take.
    effects::KeepImagesNamedIn("ui/interf.txt");
    // The help the board offers at the start of play, or the in-game menu
    // opens.
    HelpWidget_t::KeepFiles();
    // A jewel won flies to the clothes bar (as a remover bonus's lightning
    // flies to its tiles), whose wings then beat. The flight's animation
    // is read once here, which puts its sprite in the sprite cache.
    IniFile_t::KeepFile(EffectRemover::kAnimationFile);
    AnimObject2().LoadFromFile(EffectRemover::kAnimationFile);
    // Swapped and moving tiles fly with their own pictures on the flight
    // animation, read once here; so are the mark a bonus tile's mode shows
    // until its target is picked and the glow that Hint (or a bonus showing
    // the matches) lights on tiles.
    for (const char* animation : {kFlightAnimation, EffectMode::kAnimFile, HintEffect::kAnimFile}) {
        IniFile_t::KeepFile(animation);
        AnimObject2().LoadFromFile(animation);
    }
    effects::KeepParticleFile(BoardJewels::kClothesBarBurstFile);
}
