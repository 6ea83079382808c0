/*
 * Runs a game of carrying: the pointer leads a chain of pollen balls, pollen touched by the
 * chain's head joins it, and moving the pointer over the jar of the same colour pours the load
 * into that jar's bar. Insects that touch the head knock the load off. Update spawns, moves and
 * tests the flying things, while MouseMove does the pouring. The bars report back when filled;
 * with both full the game freezes and the next Update tells the listener. Alongside, NoteChanges
 * compares what is shown with what was shown before, so that ChangedAreas can offer small boxes to
 * redraw instead of the whole screen.
 */
#include "game/minigames/greattree/GreatWidget.h"

#include "core/IniFile.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/Particle.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/Trajectory.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// The bursts of a jar's drop (lit, then falling) and of an insect's hit.
constexpr const char* kBurstBlue = "particles/greatblue.ini";
constexpr const char* kBurstYellow = "particles/greatyellow.ini";
constexpr const char* kFallBlue = "particles/greatfallblue2.ini";
constexpr const char* kFallYellow = "particles/greatfallYellow2.ini";
constexpr const char* kBurstHit = "particles/greathit.ini";

constexpr int kTipCollect = 0;
constexpr int kTipCarry = 1;
constexpr int kTipPoured = 2;
constexpr int kScreenCentreX = 512;
constexpr int kScreenCentreY = 384;
// A poured load moves its bar in 70 updates.
constexpr float kBarStepPerShare = 0.014285714f;

// Shared by all games of the process and not reset by a new one, so a game may begin with either
// colour.
int gPollenColour = 0;

// A missing point counts as 0, 0; the constructor reports it, so this stays silent.
Korvo::Point PointOf(const UIDescription& ui, const char* name)
{
    const Korvo::Point* point = ui.GetPoint(name);
    return point != nullptr ? *point : Korvo::Point();
}

// The right and bottom edges are outside: a box at 10 with width 5 takes x from 10 to 14. A box
// without size takes no point at all, which BoxOf and the jar spots rely on.
bool Inside(const Korvo::Rect& r, int x, int y)
{
    return r.mX <= x && x < r.mX + r.mWidth && r.mY <= y && y < r.mY + r.mHeight;
}

} // namespace

// Gives 0, 1, 0, 1 and so on, one step for each pollen spawned.
int TakePollenColour()
{
    const int colour = gPollenColour;
    gPollenColour = 1 - gPollenColour;
    return colour;
}

// The random source is kept as a pointer, so one that is passed in must outlive the widget. The UI
// file has to be loaded before SetUpJars reads its points, and the jars must be placed before
// MoveToPointer, whose MouseMove already tests their spots.
GreatWidget::GreatWidget(TrajectorySet* trajectories, GreatTreeRandom* random)
    : MiniGameDialog(kDialogId), mRandom(random != nullptr ? random : &mDefaultRandom)
{
    Resize(0, 0, 1024, 768);
    // The bursts are handed over as bare pointers from new, and nothing else here deletes them.
    effects.mOwning = true;
    ui.Load(greattree::kUiFile, this);
    for (const std::string& problem : ui.Problems())
        platform::OutputDebugText("GreatWidget: " + problem + "\r\n");
    for (const char* name : greattree::kUiPoints)
        if (ui.GetPoint(name) == nullptr)
            platform::OutputDebugText(std::string("GreatWidget: ") + greattree::kUiFile + " has no point " + name +
                                      "; it counts as 0, 0\r\n");
    SetUpJars();
    MoveToPointer();
    frozen = false;
    SetUpKinds(trajectories != nullptr ? trajectories : gTrajectories);
}

GreatWidget::~GreatWidget() = default;

void GreatWidget::SetUpJars()
{
    const Korvo::Point progOff = PointOf(ui, "BankaProgOff");
    struct Jar {
        AlphaStaticImage& jar;
        StuffValueBar& bar;
        const char* at;
        int progImage;
    };
    // The Jar entries hold references, so this loop sets up the widget's own members although the
    // entries themselves are temporary. Each bar stands at its jar's point plus one offset common
    // to both.
    for (const Jar& j : {Jar{blueJar, blueBar, "BankaBlue", IMAGE_BANKA_BLUE_PROG},
                         Jar{yellowJar, yellowBar, "BankaYellow", IMAGE_BANKA_YELLOW_PROG}}) {
        const Korvo::Point at = PointOf(ui, j.at);
        j.jar.SetImage(GetImageById(IMAGE_BANKA));
        j.jar.x = static_cast<float>(at.mX);
        j.jar.y = static_cast<float>(at.mY);
        j.jar.alpha = j.jar.target = 255.0f;
        j.bar.SetImage(GetImageById(j.progImage), Korvo::Rect());
        j.bar.x = static_cast<float>(at.mX + progOff.mX);
        j.bar.y = static_cast<float>(at.mY + progOff.mY);
        // A full jar is 1, so loads are poured as fractions of a jar.
        j.bar.maximum = 1.0f;
        j.bar.listener = this;
    }
    const Korvo::Point size = PointOf(ui, "BankaSpotSize");
    const Korvo::Point blue = PointOf(ui, "BankaBlueSpot");
    const Korvo::Point yellow = PointOf(ui, "BankaYellowSpot");
    blueSpot = Korvo::Rect(blue.mX, blue.mY, size.mX, size.mY);
    yellowSpot = Korvo::Rect(yellow.mX, yellow.mY, size.mX, size.mY);

    blueBlink.LoadFromFile(greattree::kBlinkAnim);
    if (blueBlink.sprite != nullptr) {
        // Both blinks load the same file. Each takes its own copy of the sprite before its picture
        // is set, so that neither can change the other's picture.
        blueBlink.SetSpriteCopy(blueBlink.sprite);
        blueBlink.sprite->image = GetImageById(IMAGE_BLUE_BLINK);
    }
    blueBlink.SetPosition(blueSpot.mX + blueSpot.mWidth / 2, blueSpot.mY + blueSpot.mHeight / 2);
    yellowBlink.LoadFromFile(greattree::kBlinkAnim);
    if (yellowBlink.sprite != nullptr) {
        yellowBlink.SetSpriteCopy(yellowBlink.sprite);
        yellowBlink.sprite->image = GetImageById(IMAGE_YELLOW_BLINK);
    }
    yellowBlink.SetPosition(yellowSpot.mX + yellowSpot.mWidth / 2, yellowSpot.mY + yellowSpot.mHeight / 2);
    blueBlink.Restart();
    yellowBlink.Restart();
}

// Fills each kind's template and its list of paths. Names that are not found are skipped, so a
// list may be shorter than trajectoryCount, and the spawns must index it by its own size. With no
// trajectory set at all the lists stay empty and nothing flies.
void GreatWidget::SetUpKinds(TrajectorySet* trajectories)
{
    for (int k = 0; k < greattree::kKindCount; ++k) {
        SpawnKind& kind = kinds[static_cast<size_t>(k)];
        kind.info = &greattree::kKinds[k];
        kind.templateAnim.LoadFromFile(kind.info->animFile);
        if (kind.templateAnim.sprite != nullptr) {
            // Both insect kinds read one file: each template gets a sprite
            // of its own before its picture changes.
            kind.templateAnim.SetSpriteCopy(kind.templateAnim.sprite);
            kind.templateAnim.sprite->image = GetImageById(kind.info->image);
        }
        kind.trajectories.clear();
        for (int i = 0; i < kind.info->trajectoryCount && trajectories != nullptr; ++i)
            if (Trajectory* t = trajectories->FindByName(greattree::TrajectoryName(*kind.info, i)))
                kind.trajectories.push_back(t);
        if (kind.trajectories.empty())
            platform::OutputDebugText(std::string("GreatWidget: no trajectory ") + kind.info->namePrefix + "0 .. " +
                                      greattree::TrajectoryName(*kind.info, kind.info->trajectoryCount - 1) +
                                      " found; that kind never flies\r\n");
    }
}

// Goes through MouseMove, so the chain and the girl start where the pointer already is and the
// system pointer is hidden without waiting for a first move. Without a widget manager the position
// is 0, 0.
void GreatWidget::MoveToPointer()
{
    int x = 0, y = 0;
    if (Korvo::gKorvoAppBase != nullptr && Korvo::gKorvoAppBase->mWidgetManager != nullptr) {
        x = Korvo::gKorvoAppBase->mWidgetManager->mLastMouseX;
        y = Korvo::gKorvoAppBase->mWidgetManager->mLastMouseY;
    }
    MouseMove(x, y);
}

void GreatWidget::Activate()
{
    // Bursts, wings, pollen and insects start in the middle of play: what
    // they read is read now, as the game begins.
    for (const char* burst : {kBurstBlue, kBurstYellow, kFallBlue, kFallYellow, kBurstHit, GreatGirl::kWingsFile})
        effects::KeepParticleFile(burst);
    for (const greattree::KindInfo& kind : greattree::kKinds)
        IniFile_t::KeepFile(kind.animFile);
    // The pointer may have moved since the constructor placed the girl.
    MoveToPointer();
    frozen = false;
}

// Bursts and sparkles are dropped, while pollen, insects, the chain and the jars stay as they are.
// Cursor kind 0 replaces the hidden one that MouseMove set.
void GreatWidget::Deactivate()
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    SetCursorKind(0);
    sparkles.clear();
    effects.Clear();
}

void GreatWidget::Skip()
{
    MiniGame::Skip();
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    // Finished once: jars that fill later change nothing.
    frozen = true;
    // With the state no longer kPlaying, OnStuffValueReached cannot bring it to kJarsFull, so
    // Update will not call Finish after a skip.
    state = kFinished;
    if (listener != nullptr)
        listener->OnMiniGameFinished();
}

void GreatWidget::SetCursorKind(int kind)
{
    if (Korvo::gKorvoAppBase != nullptr)
        Korvo::gKorvoAppBase->SetCursor(kind);
}

// Closes whatever tip is open first, so the game's tips replace each other. The tip gets this
// widget as its listener.
void GreatWidget::ShowGreatTip(int id, int x, int y, bool withArrow)
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    ShowTip(this, id, x, y, false, withArrow);
}

// The only place that tries to pour: a chain resting over a jar is emptied at the next move, not
// by Update. Until the game is finished each move hides the system pointer again, as the girl
// stands in for it.
void GreatWidget::MouseMove(int x, int y)
{
    if (state != kFinished)
        SetCursorKind(kHiddenCursor);
    PourAt(x, y, PollenChain::kBlue);
    PourAt(x, y, PollenChain::kYellow);
    chain.Follow(static_cast<float>(x), static_cast<float>(y));
    girl.MoveTo(x, y);
}

// Empties the chain into the jar of the given colour if the pointer is on that jar's spot; for a
// chain of another colour it does nothing. A jar that is already full still shows the burst and
// takes the load, but its bar gains nothing.
void GreatWidget::PourAt(int x, int y, int colour)
{
    const bool blue = colour == PollenChain::kBlue;
    const Korvo::Rect& spot = blue ? blueSpot : yellowSpot;
    if (chain.colour != colour || !Inside(spot, x, y))
        return;
    if (gGameServices != nullptr && gGameServices->GetOpenTipId() == kTipCarry)
        gGameServices->CloseTipWindow(false);
    if (gGameServices == nullptr || gGameServices->GetOpenTipId() != kTipPoured)
        ShowGreatTip(kTipPoured, kScreenCentreX, kScreenCentreY, false);
    const float cx = static_cast<float>(spot.mX + spot.mWidth / 2);
    const float cy = static_cast<float>(spot.mY + spot.mHeight / 2);
    effects.Add(new EffectParticle(cx, cy, blue ? kBurstBlue : kBurstYellow));
    StuffValueBar& bar = blue ? blueBar : yellowBar;
    if (bar.value < bar.maximum) {
        effects.Add(new EffectParticle(cx, cy, blue ? kFallBlue : kFallYellow));
        const float share = chain.Share(portionsPerJar);
        // The step grows with the load, so large and small loads both take 70 updates: a share of
        // 0.25 rises by about 0.0036 per update. If a bar stands at 0.10 on its way to 0.25,
        // another 0.25 sends it to 0.50, not to 0.35.
        bar.step = share * kBarStepPerShare;
        // From where the bar is heading, not where it stands: a load poured
        // while the last one is still rising must not lose the rest of that.
        bar.SetValue(std::max(bar.value, bar.target) + share, false);
        gamesound::PlayByName("greattreeinplace", true);
    }
    // Only now, since Share has to read the load before it is cleared.
    chain.Reset();
    girl.FadeOutShine();
}

// The touch box of a flying thing, centred on its position: an active cell of 30 x 20 at 100, 50
// gives 85, 40, 30, 20. Without a sprite the box has no size, so the thing can never be touched.
Korvo::Rect GreatWidget::BoxOf(const AnimObject2& anim)
{
    int w = 0, h = 0;
    if (anim.sprite != nullptr) {
        w = anim.sprite->activeRect.mWidth;
        h = anim.sprite->activeRect.mHeight;
    }
    return Korvo::Rect(static_cast<int>(anim.x - static_cast<float>(w) / 2.0f),
                       static_cast<int>(anim.y - static_cast<float>(h) / 2.0f), w, h);
}

// Tests the chain's head, which follows the pointer through Follow and Ease, and not the pointer
// itself.
bool GreatWidget::HeadIn(const Korvo::Rect& box) const
{
    return Inside(box, static_cast<int>(chain.headX), static_cast<int>(chain.headY));
}

void GreatWidget::Update()
{
    chain.Ease();
    girl.Update();
    yellowBlink.Update();
    blueBlink.Update();
    effects.Update();

    ++spawnClock;
    // Tested for equality, so the first tip comes up at one count and does not return later.
    if (++tipClock == kFirstTipDelay)
        ShowGreatTip(kTipCollect, kScreenCentreX, kScreenCentreY, false);

    // Freezing stops new arrivals only; what is already in the air flies on to its end, and the
    // touch tests below ignore it.
    if (!frozen) {
        SpawnPollen();
        SpawnInsects(1);
        SpawnInsects(2);
    }
    // Pollen goes before insects, so a grain picked up in this update is already part of the load
    // an insect may knock off.
    TouchPollen();
    // Lowered before the insects are tested: with a cooldown of 5, a hit at update 10 allows the
    // next one at update 15.
    if (hitCooldown > 0)
        --hitCooldown;
    TouchInsects();

    // Both jars reported full during an earlier update: this one ends the
    // game, so the player sees the full jars first.
    const bool fullBefore = state == kJarsFull;
    yellowBar.Update();
    blueBar.Update();
    if (fullBefore)
        Finish();

    if (gGameServices != nullptr && gGameServices->GetOpenTipId() == kTipPoured)
        gGameServices->CloseTipWindow(true);
    // When the framework steps the fractional movement itself, a step here as well would move
    // everything twice.
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    // Has to follow all movement of this update, or the boxes would describe positions already
    // left.
    NoteChanges();
    MarkDirty();
}

// False asks for the whole game to be redrawn and leaves areas untouched. True with nothing added
// means that nothing changed. Boxes are appended, so what the caller had in the list stays.
bool GreatWidget::ChangedAreas(std::vector<Korvo::Rect>& areas) const
{
    if (mChangedWhole)
        return false;
    areas.insert(areas.end(), mChanged.begin(), mChanged.end());
    return true;
}

// Lists the changing things in the order Draw paints them, each with its box, picture, cell and
// the numbers that shape its pixels. It returns false when something shown cannot be given a box.
// Anything new in Draw needs an entry here, or its old pixels may stay on the screen. The girl's
// wing sparkles are handled by NoteChanges.
bool GreatWidget::ShownNow(std::vector<Shown>& shown) const
{
    shown.clear();
    // The bursts and the knocked-off pollen give no box of their own.
    if (!effects.IsEmpty() || !sparkles.empty())
        return false;
    auto floatBox = [](float x, float y, int w, int h) {
        // A picture placed at a fraction of a pixel: a pixel more around it
        // than the drawing can reach.
        return Korvo::Rect(static_cast<int>(std::floor(x)) - 1, static_cast<int>(std::floor(y)) - 1, w + 3, h + 3);
    };
    for (const StuffValueBar* bar : {&yellowBar, &blueBar}) {
        const StuffValueBar::Shown s = bar->ComputeShown();
        if (s.length <= 0 || bar->picture.GetImage() == nullptr)
            continue;
        shown.push_back(Shown{floatBox(s.x, s.y, s.source.mWidth, s.source.mHeight), bar->picture.GetImage(),
                              s.source, {s.x, s.y}});
    }
    // The jars never change.
    auto sprite = [&](const AnimObject2& anim) {
        if (anim.sprite == nullptr)
            return;
        // Colour and blending are stored too, because they can alter the pixels while box and cell
        // stay the same.
        shown.push_back(Shown{anim.PlacedRect(), anim.sprite->image, anim.ShownCell(),
                              {static_cast<float>(anim.color.ToInt()), anim.additive ? 1.0f : 0.0f}});
    };
    sprite(yellowBlink);
    sprite(blueBlink);
    for (const FlyingPollen& p : pollen)
        sprite(*p.anim);
    for (const auto& insect : insects) {
        const AnimObject2& anim = *insect;
        if (anim.sprite == nullptr || anim.PlacedRect().mWidth <= 0)
            continue;
        // Turned and scaled through its matrix about the cell's centre, at
        // the sprite's offset: the box of the four corners, with two pixels
        // around for the rounding of the drawing.
        Korvo::Transform2D transform = anim.transform;
        const Korvo::Matrix3& m = transform.GetMatrix();
        const Korvo::Rect cell = anim.ShownCell();
        const float hw = static_cast<float>(cell.mWidth) / 2.0f;
        const float hh = static_cast<float>(cell.mHeight) / 2.0f;
        float left = 0, top = 0, right = 0, bottom = 0;
        // A cell of 40 x 20 moved to 100, 50 without a turn has its corners at 80 to 120 and 40 to
        // 60, which makes the box 78, 38, 45, 25. After a quarter turn the corners span 20 x 40
        // instead, so the cell's own size would not do.
        const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
        for (int i = 0; i < 4; ++i) {
            const Korvo::FVector2 p = m.TransformPoint(corners[i][0], corners[i][1]);
            const float px = p.x + static_cast<float>(anim.sprite->offsetX);
            const float py = p.y + static_cast<float>(anim.sprite->offsetY);
            left = i == 0 ? px : std::min(left, px);
            right = i == 0 ? px : std::max(right, px);
            top = i == 0 ? py : std::min(top, py);
            bottom = i == 0 ? py : std::max(bottom, py);
        }
        // Written as a negation so that a width or height that is not a number also ends here; a
        // plain test for "too large" would let it pass. It must come before the casts to int
        // below.
        if (!(right - left < 1.0e4f && bottom - top < 1.0e4f))
            return false;
        const Korvo::Rect box(static_cast<int>(std::floor(left)) - 2, static_cast<int>(std::floor(top)) - 2,
                              static_cast<int>(right - left) + 5, static_cast<int>(bottom - top) + 5);
        // The matrix is compared as well, since an insect can turn within an unchanged box.
        shown.push_back(Shown{box, anim.sprite->image, cell,
                              {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2],
                               static_cast<float>(anim.color.ToInt()), anim.additive ? 1.0f : 0.0f}});
    }
    for (const AlphaStaticImage* image : {&girl.shine, &girl.girl}) {
        const Korvo::MemoryImage* picture = image->image.Get();
        if (image->alpha <= 0.0f || picture == nullptr)
            continue;
        // A source without width stands for the whole picture. Centring takes half the size in
        // whole pixels, so a width of 25 shifts by 12.
        const bool whole = image->srcRect.mWidth == 0;
        const int w = whole ? picture->GetWidth() : image->srcRect.mWidth;
        const int h = whole ? picture->GetHeight() : image->srcRect.mHeight;
        const float x = image->centred ? image->x - static_cast<float>(w / 2) : image->x;
        const float y = image->centred ? image->y - static_cast<float>(h / 2) : image->y;
        shown.push_back(Shown{floatBox(x, y, w, h), picture, image->srcRect, {x, y, image->alpha}});
    }
    const bool blue = chain.colour == PollenChain::kBlue;
    const Korvo::MemoryImage* small = GetImageById(blue ? IMAGE_BLUE_SMALL : IMAGE_YELLOW_SMALL);
    const Korvo::MemoryImage* big = GetImageById(blue ? IMAGE_BLUE_BIG : IMAGE_YELLOW_BIG);
    // Picks and places the balls by the same rules as the end of Draw; the two must be changed
    // together.
    for (int i = 0; i < PollenChain::kBalls; ++i) {
        const PollenBall& ball = chain.balls[static_cast<size_t>(i)];
        const Korvo::MemoryImage* image = i == PollenChain::kBalls - 1 ? big : small;
        if (!ball.visible || image == nullptr)
            continue;
        const float x = ball.x - static_cast<float>(image->GetWidth() / 2);
        const float y = ball.y - static_cast<float>(image->GetHeight() / 2);
        shown.push_back(Shown{floatBox(x, y, image->GetWidth(), image->GetHeight()), image, Korvo::Rect(), {x, y}});
    }
    return true;
}

// Compares the things shown now with those of the last call and leaves the result for
// ChangedAreas. Each call starts the list of boxes afresh.
void GreatWidget::NoteChanges()
{
    mChanged.clear();
    std::vector<Shown> now;
    // A tip window over the game, and the update after it goes: the game
    // is drawn whole under it.
    const bool tip = gGameServices != nullptr && gGameServices->GetOpenTipId() != GameServices::kNoTip;
    const bool known = ShownNow(now) && !tip && !mTipShown;
    mTipShown = tip;
    // The state before must be known too. When the last burst has gone, the present picture is
    // known again, but the burst's final pixels have no box, so one more whole redraw wipes them;
    // small boxes resume at the call after that.
    mChangedWhole = !known || !mShownKnown;
    mShownKnown = known;
    // The girl's wing sparkles move at every update while any show: their
    // box where they were and where they are.
    const Korvo::Rect wings = ShownParticleBounds(girl.wings);
    if (!mChangedWhole && (wings.mWidth > 0 || mWingsShown.mWidth > 0))
        mChanged.push_back(mWingsShown.Bounding(wings));
    // Stored even when everything is redrawn, because the next comparison needs to know where the
    // sparkles were last.
    mWingsShown = wings;
    if (!mChangedWhole) {
        // Thing by thing in drawing order: one that differs changes its box
        // where it was and where it is; one the same draws the same pixels
        // over what lies under it, which is redrawn where that changed.
        for (size_t i = 0; i < std::max(now.size(), mShown.size()); ++i) {
            // Entries are matched by position in the list. When a grain leaves, the later ones
            // move up and are compared with their neighbours: A, B, C against A, C marks B with C,
            // then C alone. That redraws more than needed but misses nothing.
            const Shown* was = i < mShown.size() ? &mShown[i] : nullptr;
            const Shown* is = i < now.size() ? &now[i] : nullptr;
            if (was != nullptr && is != nullptr && *was == *is)
                continue;
            const Korvo::Rect box = was == nullptr ? is->box : is == nullptr ? was->box : was->box.Bounding(is->box);
            if (box.mWidth > 0 && box.mHeight > 0)
                mChanged.push_back(box);
        }
    }
    mShown = std::move(now);
}

// The state changes before the cursor does, so later moves no longer hide the pointer. Update goes
// on using the widget after this returns, so the listener must not delete the game inside its
// call.
void GreatWidget::Finish()
{
    state = kFinished;
    SetCursorKind(0);
    if (listener != nullptr)
        listener->OnMiniGameFinished();
}

void GreatWidget::SpawnPollen()
{
    SpawnKind& kind = kinds[greattree::kPollenKind];
    if (spawnClock % kind.info->period != 0)
        return;
    // The room left under the cap limits the batch: with two places free, a try that could bring
    // three brings two.
    int n = kMostPollen - static_cast<int>(pollen.size());
    if (n <= 0)
        return;
    n = std::min(n, kind.info->mostPerSpawn);
    const int count = static_cast<int>(kind.trajectories.size());
    if (count == 0)
        return;
    // One random start for the batch, then the next paths in turn, so its grains take different
    // paths as long as there are enough: with 20 paths, a start at 19 gives 19, 0, 1.
    int d = std::abs(mRandom->RandInt(100) % count);
    for (int i = 0; i < n; ++i) {
        const bool reverse = mRandom->RandInt(100) % 2 == 0;
        Trajectory* path = kind.trajectories[static_cast<size_t>(d)];
        d = (d + 1) % count;
        auto anim = std::make_unique<PathAnimObject>(0, 0, kind.info->speedFactor * path->totalLength, path, false, reverse);
        anim->LoadFromFile(kind.info->animFile);
        const int colour = TakePollenColour();
        if (kind.templateAnim.sprite != nullptr) {
            anim->SetSpriteCopy(kind.templateAnim.sprite);
            anim->sprite->image = GetImageById(kind.info->image);
            const size_t cell = static_cast<size_t>(colour);
            // BoxOf reads the active cell, so this also sets how large the grain is to the touch.
            // A sheet with too few cells keeps the cell it had.
            if (cell < anim->sprite->cells.size())
                anim->sprite->activeRect = anim->sprite->cells[cell];
        }
        // The frames show the cell of the colour, whatever the file lists.
        for (int& frame : anim->frames)
            frame = colour;
        anim->Restart();
        pollen.push_back(FlyingPollen{std::move(anim), colour});
    }
}

// Both insect kinds share the one limit maxInsects and are tried at the same updates. Kind 1 goes
// first, so it takes a last free place if it has a path.
void GreatWidget::SpawnInsects(int kindIndex)
{
    SpawnKind& kind = kinds[static_cast<size_t>(kindIndex)];
    if (spawnClock % kind.info->period != 0)
        return;
    int c = maxInsects - static_cast<int>(insects.size());
    if (c <= 0)
        return;
    c = std::min(c, kind.info->mostPerSpawn);
    const int count = static_cast<int>(kind.trajectories.size());
    if (count == 0)
        return;
    for (int i = 0; i < c; ++i) {
        Trajectory* path = kind.trajectories[static_cast<size_t>(std::abs(mRandom->RandInt(count) % count))];
        auto anim = std::make_unique<PathAnimObject>(0, 0, kind.info->speedFactor * path->totalLength, path, false, false);
        anim->LoadFromFile(kind.info->animFile);
        if (kind.templateAnim.sprite != nullptr) {
            anim->SetSpriteCopy(kind.templateAnim.sprite);
            // A path that begins left of the screen, at x = -40 for example, gets the mirrored
            // picture. Both insect kinds name one; only the pollen's entry has -1.
            const bool fromLeft = !path->points.empty() && path->points.front().x < 0;
            anim->sprite->image = GetImageById(fromLeft ? kind.info->mirroredImage : kind.info->image);
        }
        anim->Restart();
        insects.push_back(std::move(anim));
    }
}

// Moves each grain by one update, then tests it against the chain's head. Grains that reach the
// end of their path leave without being counted.
void GreatWidget::TouchPollen()
{
    for (auto it = pollen.begin(); it != pollen.end();) {
        PathAnimObject& anim = *it->anim;
        anim.Update();
        bool collected = false;
        if (!frozen && HeadIn(BoxOf(anim))) {
            // An empty chain takes the colour of the first grain it meets. From then on grains of
            // the other colour pass through it until the load is poured or knocked off.
            if (chain.amount == 0.0f) {
                chain.colour = it->colour;
                girl.SetShineImage(GetImageById(it->colour == PollenChain::kBlue ? IMAGE_BLUE_SHINE : IMAGE_YELLOW_SHINE));
            }
            if (it->colour == chain.colour) {
                if (!pollenTipShown) {
                    // Set at the first pick-up, so the tip pointing at the matching jar is shown
                    // once in a game.
                    pollenTipShown = true;
                    const Korvo::Rect& spot = chain.colour == PollenChain::kYellow ? yellowSpot : blueSpot;
                    ShowGreatTip(kTipCarry, spot.mX, spot.mY, true);
                }
                gamesound::PlayByName("getpollen", true);
                if (chain.AddOne())
                    girl.FadeInShine();
                collected = true;
            }
        }
        if (collected || anim.IsArrived())
            it = pollen.erase(it);
        else
            ++it;
    }
}

// Allows one hit per update and none during the cooldown. The insect is not removed by a hit but
// flies on to the end of its path. A hit on an empty chain still gives the burst and the sound and
// starts the cooldown.
void GreatWidget::TouchInsects()
{
    bool hit = false;
    for (auto it = insects.begin(); it != insects.end();) {
        PathAnimObject& anim = **it;
        anim.Update();
        if (hitCooldown == 0 && !frozen && !hit && HeadIn(BoxOf(anim))) {
            hit = true;
            hitCooldown = kHitCooldown;
            girl.FadeOutShine();
            // The knocked-off grains and the burst need the chain's amount, colour and head, so
            // both come before Reset.
            KnockOff(static_cast<int>(chain.amount), chain.colour);
            effects.Add(new EffectParticle(std::trunc(chain.headX), std::trunc(chain.headY), kBurstHit));
            chain.Reset();
            gamesound::PlayByName("insecttouch", true);
        }
        if (anim.IsArrived())
            it = insects.erase(it);
        else
            ++it;
    }
}

void GreatWidget::KnockOff(int count, int colour)
{
    Korvo::MemoryImage* image = GetImageById(IMAGE_POLLEN);
    const Korvo::Rect cel = image != nullptr ? image->GetCelRect(colour, 0) : Korvo::Rect();
    for (int i = 0; i < count; ++i) {
        // A direction in whole degrees. The sine is negated below because y grows downwards on the
        // screen: 90 degrees sends the grain straight up. A scripted generator is asked in a fixed
        // order for each grain: angle, speed, fade.
        const double a = static_cast<double>(mRandom->Rand() % 360) * std::numbers::pi / 180.0;
        const float s = 0.6f + mRandom->RandFloat(0.3f);
        auto sparkle = std::make_unique<Particle2>(s * static_cast<float>(std::cos(a)), -s * static_cast<float>(std::sin(a)),
                                                   0.0f, image, cel);
        sparkle->alpha = 255.0f;
        sparkle->additive = false;
        sparkle->fade = 1.0f + mRandom->RandFloat(1.0f);
        sparkle->x = chain.headX + static_cast<float>(cel.mWidth) * 0.5f;
        sparkle->y = chain.headY + static_cast<float>(cel.mHeight) * 0.5f;
        sparkles.push_back(std::move(sparkle));
    }
}

// Called for either bar. The first jar to fill finds the other one short and changes nothing; the
// second sets the freeze, and Finish waits for the next Update. The test for kPlaying keeps a
// skipped game finished.
void GreatWidget::OnStuffValueReached(StuffValueBar*)
{
    if (blueBar.value >= blueBar.maximum && yellowBar.value >= yellowBar.maximum && state == kPlaying) {
        frozen = true;
        state = kJarsFull;
    }
}

// Whichever button of the tip was pressed, the tip closes.
void GreatWidget::DialogButtonDepress(int, int)
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
}

void GreatWidget::ButtonDepress(int id) { mResult = id; }

// Moves what flies smoothly, by a step of 1 for a whole update. Finished sparkles are removed
// here, and until the last one is gone ShownNow keeps asking for whole redraws.
void GreatWidget::UpdateF(float step)
{
    for (FlyingPollen& p : pollen)
        p.anim->UpdateF(step);
    for (auto& insect : insects)
        insect->UpdateF(step);
    girl.UpdateF(step);
    for (auto it = sparkles.begin(); it != sparkles.end();) {
        (*it)->UpdateF(step);
        if ((*it)->IsFinished())
            it = sparkles.erase(it);
        else
            ++it;
    }
    effects.UpdateF(step);
    // Stepped between updates by the framework: what this step moved.
    if (AppDrivesFractionalUpdates())
        NoteChanges();
}

void GreatWidget::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    // The bars come first, so the jars' pictures lie over them; the girl and then her chain of
    // balls are painted last, above everything that flies.
    yellowBar.Draw(*g);
    blueBar.Draw(*g);
    yellowJar.Draw(*g, 255.0f);
    blueJar.Draw(*g, 255.0f);
    yellowBlink.Draw(g);
    blueBlink.Draw(g);
    effects.Draw(g);
    for (FlyingPollen& p : pollen)
        p.anim->Draw(g);
    for (auto& sparkle : sparkles)
        sparkle->DrawFaded(g, 255.0f);
    for (auto& insect : insects)
        insect->DrawTransformed(g);
    girl.Draw(*g);
    const bool blue = chain.colour == PollenChain::kBlue;
    Korvo::MemoryImage* small = GetImageById(blue ? IMAGE_BLUE_SMALL : IMAGE_YELLOW_SMALL);
    Korvo::MemoryImage* big = GetImageById(blue ? IMAGE_BLUE_BIG : IMAGE_YELLOW_BIG);
    for (int i = 0; i < PollenChain::kBalls; ++i) {
        const PollenBall& ball = chain.balls[static_cast<size_t>(i)];
        // The last ball of the chain has the big picture. A colour other than blue picks the
        // yellow pictures, an empty chain's too, but balls that are not visible are left out.
        Korvo::MemoryImage* image = i == PollenChain::kBalls - 1 ? big : small;
        if (!ball.visible || image == nullptr)
            continue;
        g->DrawImageF(image, ball.x - static_cast<float>(image->GetWidth() / 2),
                      ball.y - static_cast<float>(image->GetHeight() / 2));
    }
}
