// The medallion of the game type, the heroine beside the board and the veil
// over the blocked tiles.
#include "game/board/BoardPictures.h"

#include "game/base/ResourceIds.h"
#include "game/board/BoardPlayer.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/effects/Picture.h"
#include "game/layout/Layouts.h"
#include "game/ui/UIDescription.h"
#include "graphics/MemoryImage.h"

#include <array>

namespace {

// The three layouts a level is played on, one a game type.
std::array<Layout_t*, 3> PlayLayouts()
{
    return {&gLayoutUsual, &gLayoutSwapColl, &gLayoutOneColl};
}

// The image shows and its alpha moves at the next update (a step of 0
// leaves it where it is).
bool PictureFading(const AlphaStaticImage& image)
{
    return image.image.Get() != nullptr && image.alpha != image.target && image.delay <= 0 && image.step != 0.0f;
}

} // namespace

BoardPictures::~BoardPictures()
{
    if (mBlockedShade == nullptr)
        return;
    for (Layout_t* layout : PlayLayouts())
        if (layout->mBlockedShade->GetImage() == mBlockedShade)
            layout->mBlockedShade->SetImage(nullptr);
}

void BoardPictures::Attach(const UIDescription& ui)
{
    if (const Korvo::Point* at = ui.GetPoint("ImageType")) {
        mGameTypePicture.x = static_cast<float>(at->mX);
        mGameTypePicture.y = static_cast<float>(at->mY);
    }
    mGameTypePicture.SetImage(GetImageById(IMAGE_GAMETYPE));
    // The veil over the tiles that cannot be taken yet, drawn by the layouts
    // while the "FreeTiles" box is ticked.
    mBlockedShade = GetImageById(IMAGE_COLLGRAY);
    for (Layout_t* layout : PlayLayouts())
        layout->mBlockedShade->SetImage(mBlockedShade);
}

void BoardPictures::ShowGameType(int type)
{
    if (mGameTypePicture.image.Get() != nullptr)
        mGameTypePicture.srcRect = mGameTypePicture.image.Get()->GetCelRect(type, 0);
    mGameTypePicture.alpha = mGameTypePicture.target = 0.0f;
}

void BoardPictures::FadeGameTypeIn()
{
    mGameTypePicture.alpha = 0.0f;
    mGameTypePicture.target = 255.0f;
    mGameTypePicture.step = 5.1f;
}

void BoardPictures::FadeGameTypeOut()
{
    mGameTypePicture.target = 0.0f;
    mGameTypePicture.step = -mGameTypePicture.alpha * 0.02f;
}

void BoardPictures::PlacePers(const Stage* stage, int levelPosition, bool fresh)
{
    const PersRecord* pers = stage != nullptr ? gPersCatalog.FindByName(stage->mPers) : nullptr;
    const bool shown = board::InAdventure() && pers != nullptr && levelPosition >= stage->mPersAppear;
    if (!shown) {
        mPersPicture.ReleaseImage();
        mPersImageName.clear();
        return;
    }
    if (mPersImageName != pers->mPortrait || mPersPicture.image.Get() == nullptr) {
        mPersPicture.Load(pers->mPortrait);
        mPersImageName = pers->mPortrait;
    }
    mPersPicture.x = static_cast<float>(pers->mX);
    mPersPicture.y = static_cast<float>(pers->mY);
    if (fresh && levelPosition == stage->mPersAppear) {
        mPersPicture.alpha = 0.0f;
        mPersPicture.target = 255.0f;
        mPersPicture.step = 255.0f / 350.0f;
    } else {
        mPersPicture.alpha = mPersPicture.target = 255.0f;
    }
}

bool BoardPictures::PersArriving() const
{
    return mPersPicture.image.Get() != nullptr && mPersPicture.alpha != mPersPicture.target;
}

bool BoardPictures::Moving() const { return PictureFading(mGameTypePicture) || PictureFading(mPersPicture); }

void BoardPictures::Update()
{
    mGameTypePicture.Update();
    mPersPicture.Update();
}

void BoardPictures::DrawPers(Korvo::Graphics& g)
{
    if (mPersPicture.image.Get() != nullptr)
        mPersPicture.Draw(g, 255.0f);
}

void BoardPictures::DrawGameType(Korvo::Graphics& g) { mGameTypePicture.Draw(g, 255.0f); }
