#include "game/minigames/ISpy/EffectRemoveItem.h"

#include "core/CRandom.h"
#include "core/MTRandom.h"
#include "core/ModVal.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/Particle.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/Vector2.h"
#include "game/minigames/ISpy/Item.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <string>

#define M(x) KORVO_MODVAL_FLOAT(x)

namespace {

// A sparkle on the whole pixel its place is in. In 3D a picture placed
// between pixels goes to the renderer as two triangles, filled a pixel at a
// time; on a whole pixel it is one straight copy. A flight drops two
// sparkles a step, each drawn twice, and a room cleared quickly has a dozen
// flights at once: between pixels that was most of the frame. The sparkles
// are thrown at random and drift a quarter of a pixel a step, so the
// fraction is nothing anyone sees; the 2D drawing cuts it off as well.
void DrawSparkleOnPixel(Korvo::Graphics* g, Particle& sparkle)
{
    if (!effects::Is3D() || sparkle.scale != 1.0f) {
        sparkle.Draw(g);
        return;
    }
    const float x = sparkle.x, y = sparkle.y;
    sparkle.x = std::floor(x);
    sparkle.y = std::floor(y);
    sparkle.Draw(g);
    sparkle.x = x;
    sparkle.y = y;
}

} // namespace

EffectRemoveItem::EffectRemoveItem(const Item_t& item, int toX, int toY, EffectRemoveItemListener* itemListener)
    : listener(itemListener)
{
    image = item.GetImage();
    startX = item.x + static_cast<float>(item.hitRect.mWidth / 2);
    startY = item.y + static_cast<float>(item.hitRect.mHeight / 2);
    x = startX;
    y = startY;
    targetX = static_cast<float>(toX);
    targetY = static_cast<float>(toY);
    const float dx = targetX - startX, dy = targetY - startY;
    distance = std::sqrt(dx * dx + dy * dy);
    // The same number of frame steps for a long flight as for a short one.
    speed = distance * (1.0f / kFlightSteps);

    anim.LoadFromFile(kAnimFile);
    // A pop that cannot end (no frames, or a looping or holding animation)
    // would keep the item on its place for ever and the room never clear:
    // the flight starts at once instead.
    const bool popEnds = !anim.frames.empty() && !anim.loop && !anim.stayOnLast;
    if (!popEnds)
        platform::OutputDebugText(std::string("EffectRemoveItem: \"") + kAnimFile +
                                  "\" is missing or never ends; found items fly off at once\n");
    // The pop shows the item's own picture in every frame the file lists.
    sprite = std::make_unique<SpriteDescr>();
    sprite->image = image;
    int cells = 0;
    for (int frame : anim.frames)
        cells = std::max(cells, frame + 1);
    cells = std::max(cells, static_cast<int>(anim.frames.size()));
    sprite->SetRects(cells, Korvo::Rect(0, 0, image != nullptr ? image->GetWidth() : 0,
                                        image != nullptr ? image->GetHeight() : 0));
    sprite->activeRect = sprite->cells.empty() ? Korvo::Rect() : sprite->cells.front();
    anim.SetSprite(sprite.get());
    anim.SetPositionF(startX, startY);
    anim.Restart();
    if (!popEnds)
        phase = kFlight;
}

EffectRemoveItem::~EffectRemoveItem()
{
    // The animation only refers to the description; it goes first.
    anim.SetSprite(nullptr);
}

void EffectRemoveItem::Update()
{
    if (mFinished)
        return;
    switch (phase) {
    case kPop:
        anim.Update();
        if (anim.IsFinished())
            phase = kFlight;
        break;
    case kFlight:
        // Angle, scale and alpha have no steps in this phase; the picture
        // keeps its look while it flies.
        alpha = std::min(alpha, 255.0f);
        break;
    case kFade:
        alpha -= alphaStep;
        if (alpha <= 0.0f)
            alpha = 0.0f;
        break;
    default:
        break;
    }
    if (alpha == 0.0f && sparkles.empty()) {
        mFinished = true;
        if (listener != nullptr)
            listener->OnRemoveItemDone();
    }
}

void EffectRemoveItem::SpawnSparkle()
{
    const float a = static_cast<float>(Korvo::Rand() % 360) * 0.017453292f;
    const float vx = static_cast<float>(M(0.25f)) * std::cos(a);
    const float vy = -(static_cast<float>(M(0.25f)) * std::sin(a));
    const float ay = static_cast<float>(Korvo::Rand() % 100) / static_cast<float>(M(5000.0f));
    auto sparkle = std::make_unique<Particle>(vx, vy, ay, GetImageById(IMAGE_SPARKLE));
    sparkle->colour[0] = sparkle->colour[1] = sparkle->colour[2] = sparkle->colour[3] = 255;
    sparkle->alpha = 255.0f;
    sparkle->additive = true;
    sparkle->x = x + static_cast<float>(Korvo::RandomInRange(-50, 50));
    sparkle->y = y + static_cast<float>(Korvo::RandomInRange(-50, 50));
    sparkles.push_back(std::move(sparkle));
}

void EffectRemoveItem::UpdateF(float step)
{
    if (phase == kFlight) {
        const Vector2 direction = Vector2{targetX - x, targetY - y}.Normalize();
        x += direction.x * (step * speed);
        y += direction.y * (step * speed);
        const int count = effects::Is3D() ? 2 : 1;
        for (int i = 0; i < count; ++i)
            SpawnSparkle();
        // Seventy steps of a seventieth add up to a hair less than the whole
        // in floats for some lengths; a hundredth of a pixel (or a thousandth
        // of a step) short counts as there, so every flight takes its 70
        // steps and not 71.
        const float fx = x - startX, fy = y - startY;
        if (std::sqrt(fx * fx + fy * fy) >= distance - std::max(speed * 0.001f, 0.01f)) {
            x = targetX;
            y = targetY;
            phase = kFade;
            scaleX = scaleY = 1.0f;
            alpha = 255.0f;
            alphaStep = 4.0f;
            angle = 0.0f;
        }
        transform.Reset();
        transform.RotateRad(angle);
        transform.Scale(scaleX, scaleY);
        transform.Translate(x, y);
    }
    for (auto& sparkle : sparkles)
        sparkle->UpdateF(step);
    std::erase_if(sparkles, [](const std::unique_ptr<Particle>& s) { return s->IsFinished(); });
}

void EffectRemoveItem::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFinished)
        return;
    g->PushState();
    g->SetColor(Korvo::Color(255, 255, 255, static_cast<int>(alpha)));
    g->SetColorizeImages(true);
    if (phase == kPop) {
        anim.DrawTransformed(g);
    } else if (image != nullptr && phase == kFlight) {
        g->DrawImageTransformF(image, transform, 0.0f, 0.0f);
    } else if (image != nullptr) {
        g->DrawImage(image, static_cast<int>(x - static_cast<float>(image->GetWidth() / 2)),
                     static_cast<int>(y - static_cast<float>(image->GetHeight() / 2)));
    }
    for (auto& sparkle : sparkles)
        DrawSparkleOnPixel(g, *sparkle);
    g->PopState();
}
