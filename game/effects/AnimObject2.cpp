/*
 * Plays a sprite animation described by an ini file: a list of cell numbers with delays, scales,
 * angles and colours beside it. Load turns the keys into tracks indexed by frame, Restart goes to
 * the start frame, and Update moves the frame, the colour and the transform on by one tick.
 * Drawing uses that state and copies the frame's cell into the sprite description before painting.
 * The description is owned or borrowed according to ownsSprite, so an existing pointer goes
 * through ReleaseSprite before another takes its place.
 */
#include "game/effects/AnimObject2.h"

#include "core/CRandom.h"
#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "game/effects/EffectsParse.h"
#include "game/effects/MissingData.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

constexpr float kDegToRad = 0.017453292f;
// Positions, scales and angles read from a file are clamped to these, so
// that every later truncation to int and every transform stays defined.
constexpr float kCoordLimit = 1.0e7f;
constexpr float kScaleLimit = 1024.0f;
// In degrees: the limit is applied before Load converts the track to radians.
constexpr float kAngleLimit = 1.0e6f;

const Korvo::Color kUncoloured(0, 0, 0, 0);
const Korvo::Color kOpaqueBlack(0, 0, 0, 255);

// Frame and cell numbers can come from a file, so a negative or too large one is caught here
// before it serves as an index.
template <class T>
bool Inside(const std::vector<T>& v, int i)
{
    return i >= 0 && i < static_cast<int>(v.size());
}

// The comma-separated items of a key, at most kMaxFrames of them.
std::vector<std::string> ListItems(IniSection* section, const char* key)
{
    std::string text;
    section->GetString(key, "", text);
    std::vector<std::string> items;
    Korvo::SplitString(text.c_str(), ',', items);
    if (static_cast<int>(items.size()) > AnimObject2::kMaxFrames)
        items.resize(AnimObject2::kMaxFrames);
    return items;
}

// The list key wins; the singular key is read only when the list gives no items. The track has at
// least one entry per frame and can be longer. With 4 frames, a default of 0 and the list 2,5 it
// holds 2, 5, 0, 0; with no list and a single value of 3 it holds 3, 3, 3, 3.
std::vector<int> ReadIntTrack(IniSection* section, const char* plural, const char* singular, int def,
                              int frameCount)
{
    const std::vector<std::string> items = ListItems(section, plural);
    const int n = static_cast<int>(items.size());
    std::vector<int> track(static_cast<size_t>(std::max(n, frameCount)), def);
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            const char* p = items[static_cast<size_t>(i)].c_str();
            int value = def;
            // An item that does not scan leaves the default in its place, so the items after it
            // keep their frames.
            if (effects::ScanInt(p, value))
                track[static_cast<size_t>(i)] = value;
        }
    } else {
        std::fill(track.begin(), track.end(), section->GetInt(singular, def));
    }
    return track;
}

// Follows the rules of ReadIntTrack, with each value from the file passed through ClampFinite
// before UpdateTransform can calculate with it.
std::vector<float> ReadFloatTrack(IniSection* section, const char* plural, const char* singular, float def,
                                  int frameCount, float limit)
{
    const std::vector<std::string> items = ListItems(section, plural);
    const int n = static_cast<int>(items.size());
    std::vector<float> track(static_cast<size_t>(std::max(n, frameCount)), def);
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            track[static_cast<size_t>(i)] =
                effects::ClampFinite(effects::ParseFloat(items[static_cast<size_t>(i)], def), limit);
    } else {
        const float value = effects::ClampFinite(section->GetFloat(singular, def), limit);
        std::fill(track.begin(), track.end(), value);
    }
    return track;
}

float ReadFloat(IniSection* section, const char* key, float def, float limit)
{
    return effects::ClampFinite(section->GetFloat(key, def), limit);
}

} // namespace

AnimObject2::~AnimObject2() { ReleaseSprite(); }

// The sprite pointer and its ownership flag are set together by CopySpriteFrom in the body. A
// field added to the class has to be added here and in operator= too, since both copy member by
// member.
AnimObject2::AnimObject2(const AnimObject2& other)
    : DrawObject(other), additive(other.additive), rotationDir(other.rotationDir),
      startColor(other.startColor), endColor(other.endColor), color(other.color), colorDelay(other.colorDelay),
      startFrame(other.startFrame), stayOnLast(other.stayOnLast), holding(other.holding), idle(other.idle),
      transform(other.transform), x(other.x), y(other.y), frameTick(other.frameTick),
      totalTicks(other.totalTicks), angle(other.angle), scale(other.scale), frameIndex(other.frameIndex),
      colors(other.colors), frames(other.frames), delays(other.delays), scales(other.scales),
      angles(other.angles), frameCount(other.frameCount), loop(other.loop), centred(other.centred)
{
    CopySpriteFrom(other);
}

AnimObject2& AnimObject2::operator=(const AnimObject2& other)
{
    // Without this test the release further down would delete the very description that is to be
    // copied.
    if (this == &other)
        return *this;
    DrawObject::operator=(other);
    additive = other.additive;
    rotationDir = other.rotationDir;
    startColor = other.startColor;
    endColor = other.endColor;
    color = other.color;
    colorDelay = other.colorDelay;
    startFrame = other.startFrame;
    stayOnLast = other.stayOnLast;
    holding = other.holding;
    idle = other.idle;
    transform = other.transform;
    x = other.x;
    y = other.y;
    frameTick = other.frameTick;
    totalTicks = other.totalTicks;
    angle = other.angle;
    scale = other.scale;
    frameIndex = other.frameIndex;
    colors = other.colors;
    frames = other.frames;
    delays = other.delays;
    scales = other.scales;
    angles = other.angles;
    frameCount = other.frameCount;
    loop = other.loop;
    centred = other.centred;
    ReleaseSprite();
    CopySpriteFrom(other);
    return *this;
}

// Leaves no sprite and the flag down, so a second call deletes nothing, and a pointer stored
// afterwards counts as borrowed until its setter raises the flag.
void AnimObject2::ReleaseSprite()
{
    if (ownsSprite)
        delete sprite;
    sprite = nullptr;
    ownsSprite = false;
}

// Two animations owning one description would both delete it, so an owned
// description is duplicated (it never owns its image, so the duplicate is
// an ordinary copy); a cached one is shared as the cache intends.
void AnimObject2::CopySpriteFrom(const AnimObject2& other)
{
    // The pointer is overwritten without a release, so an object that may already own a
    // description calls ReleaseSprite first.
    if (other.ownsSprite && other.sprite != nullptr) {
        sprite = new SpriteDescr(*other.sprite);
        ownsSprite = true;
    } else {
        sprite = other.sprite;
        ownsSprite = false;
    }
}

// An ini without sections leaves the animation as it was. The "Sprite" key can name a section of
// the same file; if there is no such section, Load is handed an empty one and looks the sprite up
// by its name instead.
void AnimObject2::LoadFromFile(const std::string& fileName)
{
    IniFile_t ini;
    ini.LoadFromFile(fileName, true);
    if (ini.GetSectionCount() == 0)
        return;
    IniSection* main = ini.GetSection("Main");
    std::string spriteName;
    main->GetString("Sprite", "", spriteName);
    IniSection empty;
    IniSection* spriteSection = ini.HasSection(spriteName) ? ini.GetSection(spriteName) : &empty;
    Load(main, spriteSection, fileName);
}

// Rebuilds the tracks from the keys, then the transform. The play position is not reset: a new
// start frame takes effect with Restart.
void AnimObject2::Load(IniSection* main, IniSection* spriteSection, const std::string& fileName)
{
    frames.clear();
    delays.clear();

    x = ReadFloat(main, "X", 0.0f, kCoordLimit);
    y = ReadFloat(main, "Y", 0.0f, kCoordLimit);
    // A missing key reads as 1, so an animation repeats unless the file says otherwise.
    loop = main->GetInt("NeverEnding", 1) == 1;
    stayOnLast = main->GetInt("StayOnLast", 0) == 1;

    std::string spriteName;
    main->GetString("Sprite", "", spriteName);
    if (spriteSection != nullptr && spriteSection->GetKeyCount() > 0) {
        // A description this animation owned would be lost (and the cached
        // one deleted later) if the pointer were simply replaced.
        ReleaseSprite();
        sprite = GetSpriteFromSection(fileName, spriteSection, true, true);
    } else if (!spriteName.empty()) {
        SetSpriteByName(spriteName);
    } else {
        SetSprite(nullptr);
    }

    // Each item adds a frame even when it does not scan, which keeps the frames in step with the
    // delay, scale, angle and colour lists.
    for (const std::string& item : ListItems(main, "Frames")) {
        const char* p = item.c_str();
        int cell = 0;
        effects::ScanInt(p, cell);
        frames.push_back(cell);
    }
    // Has to be known before the tracks are read, as it sets their least length.
    frameCount = static_cast<int>(frames.size());

    delays = ReadIntTrack(main, "FrameDelays", "FrameDelay", 0, frameCount);
    scales = ReadFloatTrack(main, "Scales", "Scale", 1.0f, frameCount, kScaleLimit);

    if (main->HasKey("RandomAngle"))
        angle = static_cast<float>(platform::CRand()) * 6.28f / 32767.0f;

    if (main->HasKey("UseDeltaAngle")) {
        rotationDir = main->GetInt("UseDeltaAngle", 1);
        // Without frames there is no track to build (and no step to divide
        // into); a direction of 0 gives every frame the same angle.
        angles.assign(static_cast<size_t>(frameCount), 0.0f);
        if (frameCount > 0) {
            const int sign = rotationDir > 0 ? 1 : (rotationDir < 0 ? -1 : 0);
            // One full turn shared out among the frames, in degrees. With 4 frames, a positive
            // direction and an "Angle" of 300 the step is 90 and the track becomes 300, 30, 120,
            // 210, the 390 having been brought down to 30.
            const float stepDeg = static_cast<float>(sign) * 360.0f / static_cast<float>(frameCount);
            angles[0] = ReadFloat(main, "Angle", 0.0f, kAngleLimit);
            for (size_t i = 1; i < angles.size(); ++i) {
                angles[i] = angles[i - 1] + stepDeg;
                if (angles[i] > 360.0f)
                    angles[i] -= 360.0f;
            }
        }
    } else {
        angles = ReadFloatTrack(main, "Angles", "Angle", 0.0f, frameCount, kAngleLimit);
    }
    // Both branches above leave degrees, while the transform is turned with RotateRad.
    for (float& a : angles)
        a *= kDegToRad;

    additive = main->GetInt("DrawAdditive", 0) == 1;

    if (main->HasKey("StartColor")) {
        startColor = Korvo::Color(static_cast<uint32_t>(main->GetHex("StartColor", 0)));
        endColor = Korvo::Color(static_cast<uint32_t>(main->GetHex("EndColor", 0)));
        // Start, end and start again are the two legs that CycleColor walks, out and back.
        // "StartColor" takes precedence over "Colors" and "Color", and "ColorDelay" is read only
        // along with it.
        colors.assign({startColor, endColor, startColor});
        colorDelay = main->GetInt("ColorDelay", 0);
    } else {
        const std::vector<std::string> items = ListItems(main, "Colors");
        if (!items.empty()) {
            // Frames beyond the listed colours stay opaque black: with 3 frames and 1 listed
            // colour, entries 1 and 2 are black.
            colors.assign(std::max(items.size(), static_cast<size_t>(frameCount)), kOpaqueBlack);
            for (size_t i = 0; i < items.size(); ++i) {
                int value = 0;
                Korvo::StringToInt(items[i], value);
                colors[i] = Korvo::Color(static_cast<uint32_t>(value));
            }
        } else {
            const int value = main->GetHex("Color", 0);
            // A value of 0 counts as no colour given, so no track is made from it.
            if (value != 0)
                colors.assign(static_cast<size_t>(frameCount), Korvo::Color(static_cast<uint32_t>(value)));
        }
    }

    startFrame = main->GetInt("StartFrame", 0);
    UpdateTransform();
}

bool AnimObject2::IsIdle() { return idle; }

bool AnimObject2::IsPlaying() { return !IsFinished() && !IsIdle(); }

// ReleaseSprite has lowered the ownership flag, so the description that GetSprite returns is used
// here but not deleted.
void AnimObject2::SetSpriteByName(const std::string& fileName)
{
    ReleaseSprite();
    sprite = GetSprite(fileName, true, true);
}

// Borrows the description, which must outlive its use here. Null leaves the animation without a
// picture.
void AnimObject2::SetSprite(SpriteDescr* descr)
{
    ReleaseSprite();
    sprite = descr;
}

// Gives the animation a description of its own, so the active cell that DrawSprite writes does not
// reach other users of descr.
void AnimObject2::SetSpriteCopy(SpriteDescr* descr)
{
    ReleaseSprite();
    if (descr == nullptr)
        return;
    sprite = new SpriteDescr();
    sprite->Assign(*descr);
    ownsSprite = true;
}

void AnimObject2::SetPosition(int px, int py) { SetPositionF(static_cast<float>(px), static_cast<float>(py)); }

// The transform is rebuilt at once so that DrawTransformed follows the new position without
// waiting for an Update. On a finished animation only x and y change, and Restart brings the
// transform up to date.
void AnimObject2::SetPositionF(float px, float py)
{
    x = px;
    y = py;
    UpdateTransform();
}

// A frame outside the track has a delay of 0. Update leaves a frame once its tick count reaches
// the delay, so 0 and 1 both last one tick and 3 lasts three.
int AnimObject2::DelayOf(int f) const { return Inside(delays, f) ? delays[static_cast<size_t>(f)] : 0; }

// Starts from a reset transform and applies scale, rotation and position in that order. The matrix
// carries nothing over from the tick before, while scale and angle live on in their own fields. A
// finished animation keeps its last transform.
void AnimObject2::UpdateTransform()
{
    if (mFinished)
        return;
    transform.Reset();
    const int f = frameIndex;
    const int delay = DelayOf(f);

    const int scaleCount = static_cast<int>(scales.size());
    if (scaleCount >= 2 && Inside(scales, f)) {
        const float from = scales[static_cast<size_t>(f)];
        // A frame of no delay lasts no time to interpolate over: it shows
        // its own value.
        if (delay > 0) {
            // Moves evenly towards the next entry: from 1 to 2 over a delay of 4, tick 3 gives
            // 1.75. The last entry of the track heads back to the first.
            const float to = scales[static_cast<size_t>((f + 1) % scaleCount)];
            scale = from + (to - from) / static_cast<float>(delay) * static_cast<float>(frameTick);
        } else {
            scale = from;
        }
    }
    if (scale != 1.0f)
        transform.Scale(scale, scale);

    if (angles.size() >= 2) {
        if (rotationDir >= 1 || rotationDir <= -1) {
            // Turning needs frames and a delay to spread the turn over;
            // frames of no delay do not turn.
            if (frameCount > 0 && delay > 0) {
                const float step = 360.0f / static_cast<float>(frameCount) / static_cast<float>(delay) /
                                   static_cast<float>(std::abs(rotationDir));
                angle += rotationDir >= 1 ? step : -step;
            }
        } else if (Inside(angles, f)) {
            const float from = angles[static_cast<size_t>(f)];
            // The angle track can be longer than the frame list, so the next index wraps at the
            // frame count: with 3 frames and 5 angles, frame 2 turns towards angle 0.
            const int wrap = frameCount > 0 ? frameCount : static_cast<int>(angles.size());
            const int next = (f + 1) % wrap;
            if (delay > 0 && Inside(angles, next)) {
                const float to = angles[static_cast<size_t>(next)];
                angle = from + (to - from) / static_cast<float>(delay) * static_cast<float>(frameTick);
            } else {
                angle = from;
            }
        }
    }
    if (angle != 0.0f)
        transform.RotateRad(angle);
    transform.Translate(x, y);
}

void AnimObject2::Restart()
{
    // A start frame outside the frame list starts from the first frame, so
    // the index always names a frame.
    frameIndex = (startFrame >= 0 && startFrame < frameCount) ? startFrame : 0;
    frameTick = 0;
    totalTicks = 0;
    holding = false;
    idle = false;
    // Has to be cleared before UpdateTransform, which returns at once for a finished animation.
    mFinished = false;
    AnimObject2::UpdateTransform();
}

void AnimObject2::Stop() { mFinished = true; }

// Narrower than operator=: the tick total, the shown colour, the holding flag and the turning
// direction are not copied and stay those of this animation.
void AnimObject2::Assign(const AnimObject2& other)
{
    if (this == &other)
        return;
    mFinished = other.mFinished;
    idle = other.idle;
    // Ownership follows the pointer: an owned description of the other is
    // duplicated, and one owned here is released, so neither side deletes
    // what the other still uses.
    ReleaseSprite();
    CopySpriteFrom(other);
    x = other.x;
    y = other.y;
    UpdateTransform();
    frameTick = other.frameTick;
    frameIndex = other.frameIndex;
    colors = other.colors;
    frames = other.frames;
    delays = other.delays;
    scales = other.scales;
    angles = other.angles;
    additive = other.additive;
    frameCount = other.frameCount;
    startColor = other.startColor;
    endColor = other.endColor;
    colorDelay = other.colorDelay;
    startFrame = other.startFrame;
    stayOnLast = other.stayOnLast;
    loop = other.loop;
    centred = other.centred;
}

// Fills the whole track as well as the current colour, because Update takes the colour from the
// track again on the next tick. With equal entries even the colour cycle yields this colour. An
// empty track first gets one entry per frame, or a single one without frames.
void AnimObject2::SetColor(const Korvo::Color& newColor)
{
    if (colors.empty())
        colors.resize(frameCount > 0 ? static_cast<size_t>(frameCount) : 1);
    std::fill(colors.begin(), colors.end(), newColor);
    color = newColor;
}

// Advances the frame first, then picks the colour and the transform for the frame just reached. An
// idle or finished animation, or one without frames, stays as it is.
void AnimObject2::Update()
{
    if (idle || mFinished || frames.empty())
        return;
    ++frameTick;
    ++totalTicks;
    if (frameTick >= DelayOf(frameIndex)) {
        frameTick = 0;
        ++frameIndex;
        if (frameIndex >= frameCount) {
            // Staying on the last frame takes precedence over looping. The index runs past the end
            // each time the last delay expires and is pulled back again, so the animation holds
            // without ever finishing here.
            if (stayOnLast) {
                frameIndex = frameCount - 1;
                mFinished = false;
                holding = true;
            } else if (loop) {
                frameIndex = 0;
            } else {
                mFinished = true;
                frameIndex = frameCount - 1;
            }
        }
    }
    if (!mFinished) {
        // The cycle needs its three colours; a later load may have replaced
        // the track with a shorter one.
        const bool cycling = colorDelay != 0 && startColor != kOpaqueBlack && colors.size() >= 3;
        if (cycling) {
            // While the last frame is held, the colour stays at the point the cycle had reached.
            if (!holding)
                CycleColor();
        } else if (Inside(colors, frameIndex)) {
            color = colors[static_cast<size_t>(frameIndex)];
        }
    }
    AnimObject2::UpdateTransform();
}

// One colour of the cycle: start to end over the first half, back over the
// second. The cycle runs over an even number of ticks: an odd length is
// shortened by one tick and a negative one counts by its size, so the half
// is never 0 and the segment is always 0 or 1. A length below 2 stays on
// the start colour.
void AnimObject2::CycleColor()
{
    int length = std::abs(colorDelay);
    length -= length % 2;
    if (length < 2) {
        color = colors[0];
        return;
    }
    // A "ColorDelay" of 5 gives length 4 and half 2. Tick 3 then lies in segment 1 at fraction
    // 0.5, midway back from the end colour to the start colour.
    const int half = length / 2;
    const int inCycle = totalTicks % length;
    const int segment = inCycle / half;
    const float fraction = static_cast<float>(totalTicks % half) / (static_cast<float>(length) * 0.5f);
    const Korvo::Color from = colors[static_cast<size_t>(segment)];
    const Korvo::Color to = colors[static_cast<size_t>(segment) + 1];
    // A pair of equal colours is taken over exactly, without the conversion to HSL and the
    // truncation of the blend.
    if (from.mRed == to.mRed && from.mGreen == to.mGreen && from.mBlue == to.mBlue) {
        color = from;
    } else {
        const uint32_t a = Korvo::KorvoAppBase::RGBToHSL(from.mRed, from.mGreen, from.mBlue);
        const uint32_t b = Korvo::KorvoAppBase::RGBToHSL(to.mRed, to.mGreen, to.mBlue);
        int hsl[3];
        // Each byte of the packed value is one channel, lowest byte first. The blend runs straight
        // between the two numbers and does not wrap, so 240 to 10 at fraction 0.5 gives 125.
        for (int i = 0; i < 3; ++i) {
            const int va = static_cast<int>((a >> (8 * i)) & 0xFF);
            const int vb = static_cast<int>((b >> (8 * i)) & 0xFF);
            hsl[i] = static_cast<int>(static_cast<float>(va) + static_cast<float>(vb - va) * fraction);
        }
        color = Korvo::Color(Korvo::KorvoAppBase::HSLToRGB(hsl[0], hsl[1], hsl[2]));
    }
    // The HSL blend covers three channels only, so alpha is blended apart: from 255 to 55 at
    // fraction 0.5 gives 155.
    color.mAlpha = static_cast<int>(static_cast<float>(to.mAlpha - from.mAlpha) * fraction) + from.mAlpha;
}

// Goes through two tables: the play position picks a cell number from frames, and that number
// picks a rectangle of the sprite. With frames 4, 7 and frameIndex 1 the result is cell 7. On
// false the caller's rectangle is left untouched.
bool AnimObject2::FrameCell(Korvo::Rect* cell) const
{
    if (!Inside(frames, frameIndex))
        return false;
    const int index = frames[static_cast<size_t>(frameIndex)];
    if (sprite == nullptr || !Inside(sprite->cells, index))
        return false;
    *cell = sprite->cells[static_cast<size_t>(index)];
    return true;
}

Korvo::Rect AnimObject2::ShownCell() const
{
    if (sprite == nullptr)
        return Korvo::Rect();
    // Without a frame list DrawSprite leaves the description's active rectangle alone, so that
    // rectangle is what appears.
    if (frames.empty())
        return sprite->activeRect;
    Korvo::Rect cell;
    return FrameCell(&cell) ? cell : Korvo::Rect();
}

Korvo::Rect AnimObject2::PlacedRect() const
{
    // DrawObject::IsFinished is not const; an animation's is its flag.
    if (mFinished || sprite == nullptr || sprite->image == nullptr)
        return Korvo::Rect();
    const Korvo::Rect cell = ShownCell();
    if (cell.mWidth <= 0 || cell.mHeight <= 0)
        return Korvo::Rect();
    // Built from x, y and the size of the cell alone; the scale and rotation that DrawTransformed
    // applies are not part of it.
    const Korvo::Point corner = SpriteDescr::PlacedCorner(x, y, cell.mWidth, cell.mHeight, centred);
    return Korvo::Rect(corner.mX, corner.mY, cell.mWidth, cell.mHeight);
}

void AnimObject2::DrawSprite(Korvo::Graphics* g, bool transformed)
{
    if (g == nullptr || IsFinished())
        return;
    if (sprite == nullptr || sprite->image == nullptr) {
        effects::CountDrawnWithoutPicture(typeid(*this).name());
        return;
    }
    if (!frames.empty()) {
        // The description may be shared: its active cell is set before
        // every draw. A frame naming no cell draws nothing.
        Korvo::Rect cell;
        if (!FrameCell(&cell))
            return;
        sprite->activeRect = cell;
    }
    // The early returns all lie above this line, so each PushState meets its PopState.
    g->PushState();
    g->SetDrawMode(additive ? 1 : 0);
    // A colour with all four channels at 0 means no tint, and the picture keeps its own colours.
    if (color != kUncoloured) {
        g->SetColorizeImages(true);
        g->SetColor(color);
    }
    if (transformed)
        sprite->DrawTransformed(*g, transform);
    else
        sprite->Draw(*g, x, y, centred);
    g->SetColorizeImages(false);
    g->PopState();
}

void AnimObject2::Draw(Korvo::Graphics* g) { DrawSprite(g, false); }

void AnimObject2::DrawTransformed(Korvo::Graphics* g) { DrawSprite(g, true); }
