#include "game/board/BoardPlayer.h"

#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/ResourceIds.h"
#include "game/profile/ProfileManager.h"

namespace board {

namespace {
ProgressRecord gNoPlayer;
} // namespace

ProgressRecord& Progress()
{
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    return record != nullptr ? *record : gNoPlayer;
}

bool InAdventure() { return CurrentGameMode() == GameMode::Adventure; }

void RestorePointer()
{
    if (Korvo::gKorvoAppBase != nullptr)
        Korvo::gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
}

} // namespace board
