/*
 * Runs the stage map: a scrolling landscape with clouds, portraits and a heroine placed along the
 * current stage's road by the player's progress. Activate rebuilds what depends on that progress
 * and must place her before the view is centred on her. Update then moves clouds, scroll and
 * heroine, and the marking step compares them with what was marked last, so that a still view
 * repaints only the patches that changed. Keys, drags and the scroll buttons all act through the
 * scroller's target, and both ways out restore the tileset noted on activation.
 */
#include "game/screens/MapWidget.h"

#include "core/CRandom.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/SpriteDescr.h"
#include "game/profile/ProfileManager.h"
#include "game/screens/MapRules.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Korvo;

// Falls back to 1024 without an application or before it has a width, so the result is above zero
// and callers may divide by it.
int LogicalScreenWidth() { return gKorvoAppBase != nullptr && gKorvoAppBase->mWidth > 0 ? gKorvoAppBase->mWidth : 1024; }

namespace {

// A name that is missing from the layout, or belongs to a widget of another kind, is passed over.
void SetLabel(const UIDescription& ui, const std::string& name, const std::u16string& text)
{
    if (auto* label = dynamic_cast<ButtonWidget*>(ui.GetWidget(name))) {
        label->mLabel = text;
        label->MarkDirty();
    }
}

// Where an animation drawn untransformed (its cell at x, y, centred or
// not) may put pixels, shifted right by dx: its widest and tallest cell
// there, and two pixels around for the sub-pixel places of the 3D road.
Rect DrawnArea(const AnimObject2& anim, float dx)
{
    if (anim.sprite == nullptr || anim.sprite->image == nullptr)
        return {};
    // The largest cell is used rather than the current one, so the area holds whichever frame is
    // drawn next.
    int width = anim.sprite->activeRect.mWidth;
    int height = anim.sprite->activeRect.mHeight;
    for (const Rect& cell : anim.sprite->cells) {
        width = std::max(width, cell.mWidth);
        height = std::max(height, cell.mHeight);
    }
    float left = anim.x + dx;
    float top = anim.y;
    if (anim.centred) {
        left -= static_cast<float>(width / 2);
        top -= static_cast<float>(height / 2);
    }
    // Casting a float to an int it does not fit is undefined, so a wild place yields a rectangle
    // large enough to cover the screen instead.
    if (!std::isfinite(left) || !std::isfinite(top) || std::fabs(left) > 1e6f || std::fabs(top) > 1e6f)
        return Rect(-100000, -100000, 200000, 200000);
    // With left 10.7 and width 50 the area runs from 8 to 62, while the cell itself ends at 60.7.
    return Rect(static_cast<int>(std::floor(left)) - 2, static_cast<int>(std::floor(top)) - 2, width + 4, height + 4);
}

} // namespace

MapWidget_t::MapWidget_t() : BaseDialogWidget(kDialogId, false)
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    mUI.Load("ui/map.txt", this);
    mRoads.LoadFromFile("data/road.tr", true);

    mHeroine = std::make_unique<Tiarel>();
    mHeroine->LoadFromFile("data/tiarel.anim");
    mHeroine->Restart();
    mCloudTemplate.LoadFromFile("data/cloud.anim");

    mScroller.AddBackground(GetImageById(IMAGE_MAP_BACK1));
    mScroller.AddBackground(GetImageById(IMAGE_MAP_BACK2));

    // A portrait for each stage the catalog also has a record for; a stage
    // whose character the catalog does not know keeps an empty one.
    const int stages = gStagesAdventure != nullptr ? gStagesAdventure->GetStageCount() : 0;
    const int count = std::min(static_cast<int>(gPersCatalog.mRecords.size()), stages);
    mPortraits.resize(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        Picture& portrait = mPortraits[static_cast<size_t>(i)];
        // Hidden until Activate compares the portrait with the player's progress; one left without
        // a picture by the continue below stays hidden there too.
        portrait.visible = false;
        portrait.centred = false;
        const Stage* stage = gStagesAdventure->GetStage(i);
        const PersRecord* pers = stage != nullptr ? gPersCatalog.FindByName(stage->mPers) : nullptr;
        if (pers == nullptr)
            continue;
        portrait.Load(pers->mMapImage);
        portrait.x = static_cast<float>(pers->mMapX);
        portrait.y = static_cast<float>(pers->mMapY);
    }

    MemoryImage* frame = GetImageById(IMAGE_MAP_FRAME);
    mFrame.SetImage(frame);
    mFrame.centred = true;
    mFrame.x = static_cast<float>(LogicalScreenWidth()) * 0.5f;
    const int frameHeight = mFrame.srcRect.mHeight > 0 ? mFrame.srcRect.mHeight : (frame != nullptr ? frame->GetHeight() : 0);
    // The frame is centred on its point, so half its height puts its top edge at the top of the
    // screen.
    mFrame.y = static_cast<float>(frameHeight) * 0.5f;
}

// Goes through ClearClouds so that the animations, which hold plain pointers to their paths, are
// gone before the paths.
MapWidget_t::~MapWidget_t() { ClearClouds(); }

void MapWidget_t::ClearClouds()
{
    // Each animation goes before the trajectory it walks.
    for (Cloud& cloud : mClouds)
        cloud.anim.reset();
    mClouds.clear();
}

// Starts one cloud on its own variation of the line Activate drew, so clouds of one visit drift
// roughly alike without following each other exactly.
void MapWidget_t::SpawnCloud()
{
    const int dy2 = RandomInRange(-50, 50);
    const int dx2 = RandomInRange(-200, 200);
    const int dy1 = RandomInRange(-100, 100);
    const int dx1 = RandomInRange(-200, 200);
    Cloud cloud;
    cloud.path = TrajectorySet::MakeLine(mCloudX1 + dx1, mCloudY1 + dy1, mCloudX2 + dx2, mCloudY2 + dy2);
    const int seconds = RandomInRange(40, 50);
    // Path length over a time of 40 to 50: a path 1800 long with 45 drawn gives 40. Longer paths
    // get a larger factor, so crossing times stay alike.
    const float factor = cloud.path->totalLength / static_cast<float>(seconds > 0 ? seconds : 40);
    const TrajectoryPoint& first = cloud.path->points.front();
    // The animation gets a bare pointer to the path. The cloud owns both, and moving it into the
    // list leaves the path at the same address.
    cloud.anim = std::make_unique<PathAnimObject>(first.x, first.y, factor, cloud.path.get(), true, false);
    cloud.anim->SetSprite(mCloudTemplate.sprite);
    cloud.anim->Restart();
    mClouds.push_back(std::move(cloud));
}

void MapWidget_t::Activate()
{
    // The board fades its own music out as it leaves for the map.
    gamesound::PlayMenuMusic();
    ClearClouds();
    // Without a manager -1 is kept, which RestoreTileset takes as nothing to restore.
    mSavedTileset = gTilesetManager != nullptr ? gTilesetManager->GetCurrentIndex() : -1;

    // Drawn once per activation and kept, because replacement clouds set off along the same line
    // later.
    mCloudX1 = RandomInRange(-200, -400);
    mCloudY1 = RandomInRange(-300, -600);
    mCloudX2 = RandomInRange(600, 1100);
    mCloudY2 = RandomInRange(900, 1300);
    const int clouds = RandomInRange(1, 3);
    for (int i = 0; i < clouds; ++i)
        SpawnCloud();

    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    const int stageIndex = record != nullptr ? record->stageIndex : 0;
    const int levelPosition = record != nullptr ? record->levelPosition : 0;
    // Stages are counted from 0 inside and from 1 on screen: index 0 reads as 1.
    SetLabel(mUI, "Stage", FormatText(u"%s %d", {GetText("Stage"), stageIndex + 1}));
    const StageList* stages = CurrentStageList();
    const Stage* stage = stages != nullptr ? stages->GetStage(stageIndex) : nullptr;
    SetLabel(mUI, "StageName", stage != nullptr ? GetText(stage->mName) : std::u16string());

    // This order matters: centring reads the heroine's place and whether she is on a road at all.
    PlaceHeroine();
    CentreOnHeroine();

    for (size_t i = 0; i < mPortraits.size(); ++i) {
        const Stage* own = stages != nullptr ? stages->GetStage(stageIndex) : nullptr;
        // Without a stage, -1 keeps the current portrait hidden. For stage index 2, position 3 and
        // an appearance at 4, portraits 0 and 1 show and 2 does not; at position 4 it does too.
        const int appear = own != nullptr ? own->mPersAppear : -1;
        mPortraits[i].visible = mPortraits[i].GetImage() != nullptr &&
                                maprules::PortraitVisible(static_cast<int>(i), stageIndex, levelPosition, appear);
    }
    mMarkWhole = true;
    MarkDirty();
}

// Sets the heroine on the road named after the stage, "road1" for index 0, as far along as the
// player has come. The on-road flag is cleared first and set only at the end, so an early return
// leaves her undrawn and the view at the left end.
void MapWidget_t::PlaceHeroine()
{
    mHeroineOnRoad = false;
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    const int stageIndex = record != nullptr ? record->stageIndex : 0;
    const int levelPosition = record != nullptr ? record->levelPosition : 0;
    const int gameType = record != nullptr ? record->gameType : 0;
    const StageList* stages = CurrentStageList();
    const Stage* stage = stages != nullptr ? stages->GetStage(stageIndex) : nullptr;
    Trajectory* road = mRoads.FindByName("road" + std::to_string(stageIndex + 1));
    // A stage the list does not hold, or one without a road: no heroine
    // rather than one on a road that is not there.
    if (stage == nullptr || road == nullptr || road->PointCount() < 2) {
        mHeroine->SetTrajectory(nullptr);
        return;
    }
    int position = 0;
    int stageFound = 0;
    // The stage and level are turned into a global index and back to get the position; if that
    // fails she stands at the start of the road.
    const int global = stages->GetGlobalLevelIndex(stageIndex, levelPosition);
    if (!stages->GetStageAndPosition(global, stageFound, position))
        position = 0;
    const int levels = stage->GetLevelCount(gameType);
    mHeroine->SetTrajectory(road);
    // Position 3 of 10 levels puts her at 0.3 of the road; a stage without levels for this game
    // type would divide by zero, so she stays at the start.
    mHeroine->SetProgress(levels > 0 ? static_cast<float>(position) / static_cast<float>(levels) : 0.0f);
    mHeroineOnRoad = true;
}

void MapWidget_t::CentreOnHeroine()
{
    if (!mHeroineOnRoad) {
        mScroller.SetTarget(0.0f, true);
        return;
    }
    mHeroine->SetProgress(mHeroine->fraction);
    // The map is taken as two screens wide. On a 1024 screen, x 1024 gives 0.5 and a scroll of
    // 0.49; x 1536 gives 0.75 and the right end.
    const float d = mHeroine->x / (2.0f * static_cast<float>(LogicalScreenWidth()));
    mScroller.SetTarget(maprules::CentredScroll(d), true);
}

void MapWidget_t::Update()
{
    BaseDialogWidget::Update();
    // The index moves on only when nothing was erased, since the next cloud slides into the freed
    // slot. The size is read anew each round, so a replacement added at the end is also updated in
    // this pass.
    for (size_t i = 0; i < mClouds.size();) {
        PathAnimObject& anim = *mClouds[i].anim;
        anim.Update();
        if (anim.IsArrived()) {
            mClouds[i].anim.reset();
            mClouds.erase(mClouds.begin() + static_cast<std::ptrdiff_t>(i));
            // One arrives, one sets off: the count stays what activation drew.
            SpawnCloud();
            continue;
        }
        ++i;
    }
    mScroller.Update();
    mHeroine->Update();
    // Passed on after the scroller has moved: she is drawn outside the translated block in Draw,
    // so her shift has to come from here.
    mHeroine->SetScrollOffset(mScroller.Position());
    // When the application does not drive fractional updates, one whole step is taken here, before
    // the marks, so that they see the final places.
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    MarkMovingAreas();
}

void MapWidget_t::UpdateF(float step)
{
    mHeroine->UpdateF(step);
    mScroller.UpdateF(step);
    for (Cloud& cloud : mClouds)
        cloud.anim->UpdateF(step);
    // In the other case Update marks after calling this, and marking here as well would do the
    // work twice.
    if (AppDrivesFractionalUpdates())
        MarkMovingAreas();
}

void MapWidget_t::MarkMovingAreas()
{
    // Drawn every frame, but only where things move. The view scrolling,
    // the heroine stepping along her road, a new activation: the whole map.
    const float scroll = mScroller.Position();
    // The scroll is compared as well as the glide because a jump, and the last step of a glide,
    // are already done by the time this runs.
    const bool whole = mMarkWhole || mScroller.IsGliding() || scroll != mMarkedScroll ||
                       mHeroine->x != mMarkedHeroineX || mHeroine->y != mMarkedHeroineY;
    if (whole) {
        mMarkWhole = false;
        mMarkedScroll = scroll;
        mMarkedHeroineX = mHeroine->x;
        mMarkedHeroineY = mHeroine->y;
        MarkDirty();
    }
    const int shift = mScroller.PixelShift(LogicalScreenWidth());
    const DriftAnimObject* layers[3] = {&mScroller.mWaves2, &mScroller.mWaves, &mScroller.mSmoke};
    for (size_t i = 0; i < 3; ++i) {
        const DriftAnimObject& layer = *layers[i];
        const float x = std::floor(layer.offsetX);
        const float y = std::floor(layer.offsetY);
        // The key holds the whole pixel and whether the offset lies exactly on it. Moving from 3.2
        // to 3.7 keeps the key and marks nothing, while 3.0 to 3.2 changes it.
        const DriftKey key = {x, layer.offsetX == x ? 1.0f : 0.0f, y, layer.offsetY == y ? 1.0f : 0.0f,
                              static_cast<float>(layer.frameIndex)};
        if (key == mMarkedDrift[i])
            continue;
        // Stored even when the whole map is marked, so the next pass compares with the current
        // places.
        mMarkedDrift[i] = key;
        if (!whole)
            MarkDirtyArea(Rect(layer.originX - shift, layer.originY, layer.areaWidth, layer.areaHeight));
    }
    // The clouds where they were drawn and where they will be (one that
    // arrived leaves its last place marked), the heroine and her sparkle.
    if (!whole)
        for (const Rect& old : mMarkedMovers)
            MarkDirtyArea(old);
    mMarkedMovers.clear();
    // No shift for the clouds: Draw paints them untranslated, so they do not scroll with the land.
    for (const Cloud& cloud : mClouds)
        mMarkedMovers.push_back(DrawnArea(*cloud.anim, 0.0f));
    if (mHeroineOnRoad) {
        // The same shift Draw gives the portraits: at scroll 0.5 it is 512 pixels to the left.
        const float dx = -1024.0f * scroll;
        mMarkedMovers.push_back(DrawnArea(*mHeroine, dx));
        mMarkedMovers.push_back(DrawnArea(mHeroine->blink, dx));
    }
    if (!whole)
        for (const Rect& now : mMarkedMovers)
            MarkDirtyArea(now);
}

void MapWidget_t::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    mScroller.Draw(g, LogicalScreenWidth());
    for (Cloud& cloud : mClouds)
        cloud.anim->Draw(g);
    g->PushState();
    g->TranslateF(mScroller.Position() * -1024.0f, 0.0f);
    for (Picture& portrait : mPortraits)
        if (portrait.visible)
            portrait.Draw(*g, 255.0f);
    g->PopState();
    mFrame.Draw(*g, 255.0f);
    // Drawn last, so she passes over the frame as well as the land.
    if (mHeroineOnRoad)
        mHeroine->Draw(g);
}

void MapWidget_t::KeyUp(int key)
{
    if (key != kStepKey || !mHeroineOnRoad)
        return;
    // The step changes her place, which the next marking pass notices and answers by repainting
    // the whole map.
    mHeroine->SetProgress(mHeroine->fraction + 0.03f);
    CentreOnHeroine();
}

void MapWidget_t::MouseDownCount(int x, int y, int)
{
    // Without this the first drag would be measured from where the previous one ended.
    mLastX = x;
    mLastY = y;
}

void MapWidget_t::MouseDrag(int x, int y)
{
    const int backgrounds = mScroller.BackgroundCount();
    if (backgrounds > 0) {
        // With two pictures on a 1024 screen this is 512, so a drag of 128 pixels moves the
        // position by 0.25. The target is set at once, which also ends a glide started by the
        // buttons.
        const float screenPerBackground = static_cast<float>(LogicalScreenWidth()) / static_cast<float>(backgrounds);
        mScroller.SetTarget(mScroller.Position() + static_cast<float>(x - mLastX) / screenPerBackground, true);
    }
    mLastX = x;
    mLastY = y;
}

void MapWidget_t::RestoreTileset() const
{
    if (gTilesetManager != nullptr && mSavedTileset >= 0 && gTilesetManager->GetCurrentIndex() != mSavedTileset)
        gTilesetManager->Select(mSavedTileset);
}

void MapWidget_t::ButtonDepress(int id)
{
    gamesound::PlayByName(id == kScrollLeft || id == kScrollRight ? "PrevNext" : "MouseDown", true);
    if (id == kBack || id == kPlay) {
        // Done before the switch, so the next screen starts with the tileset that was current when
        // the map opened.
        RestoreTileset();
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(id == kBack ? ScreenCode::kMapToMainMenu : ScreenCode::kMapToBoard);
    }
}

void MapWidget_t::ButtonDownTick(int id)
{
    if (id != kScrollLeft && id != kScrollRight)
        return;
    ++mHoldCount;
    // Acts on every tenth tick. The new target counts from where the view is now, not from the old
    // target, so targets do not pile up; at the default speed 0.03 takes 15 updates.
    if (mHoldCount % 10 == 0)
        mScroller.SetTarget(mScroller.Position() + (id == kScrollLeft ? -0.03f : 0.03f), false);
}

void MapWidget_t::ButtonMouseEnter(int id)
{
    // An id of -1 makes no sound but still has the map repainted below.
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
    // A lit button: the whole map once, rather than bound what lights.
    mMarkWhole = true;
}
