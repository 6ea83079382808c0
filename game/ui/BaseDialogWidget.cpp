/*
 * Folds a press with its clicks into the plain ButtonPress and, without an application object,
 * leaves a screen to run its own UpdateF.
 */
#include "game/ui/BaseDialogWidget.h"

#include "framework/app/KorvoAppBase.h"

BaseDialogWidget::BaseDialogWidget(int dialogId, bool modal)
    : Dialog(nullptr, nullptr, dialogId, modal, std::u16string(), std::u16string(), std::u16string(), BUTTONS_NONE)
{
}

void BaseDialogWidget::ButtonPressClicks(int id, int) { ButtonPress(id); }

bool AppDrivesFractionalUpdates()
{
    return Korvo::gKorvoAppBase != nullptr && Korvo::gKorvoAppBase->mVSyncUpdates;
}
