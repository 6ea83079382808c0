/*
 * Puts a game-type picture and label texts on top of the timed pop-up. The constructor only places
 * the picture, which stays hidden until SetGameType finds its image.
 */
#include "game/ui/LayoutNameWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

using namespace Korvo;

namespace {
const char* const kGameTypeKeys[] = {"GameUsual", "GameSwapColl", "GameOneColl"};
}

LayoutNameWidget::LayoutNameWidget(const std::string& uiFileName) : FlyMessage(uiFileName, u"")
{
    if (const Point* at = mUI->GetPoint("ImagePos")) {
        mPicture.x = static_cast<float>(at->mX);
        mPicture.y = static_cast<float>(at->mY);
    }
    mPicture.centred = false;
    mPicture.visible = false;
}

void LayoutNameWidget::SetLabel(const std::string& element, const std::u16string& text)
{
    // The cast gives null for a missing element and for a widget of another kind, so both are
    // passed over.
    if (auto* label = dynamic_cast<ButtonWidget*>(mUI->GetWidget(element))) {
        label->mLabel = text;
        label->MarkDirty();
    }
}

void LayoutNameWidget::SetGameType(int gameType)
{
    // The range guards the key table as well as the picture's cel: type 2 is its last entry.
    if (gameType < 0 || gameType > 2)
        return;
    mGameType = gameType;
    MemoryImage* image = GetImageById(IMAGE_GAMETYPE);
    mPicture.SetImage(image);
    if (image != nullptr)
        mPicture.srcRect = image->GetCelRect(gameType, 0);
    mPicture.visible = image != nullptr;
    // The text is set even when the image is missing.
    SetLabel("GameTypeLbl", GetText(kGameTypeKeys[gameType]));
}

void LayoutNameWidget::Draw(Graphics* g)
{
    FlyMessage::Draw(g);
    if (mPicture.visible && mPicture.GetImage() != nullptr)
        mPicture.Draw(*g, 255.0f);
}
