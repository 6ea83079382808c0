/*
 * Moves, fades and draws single sparks whose alpha is also their life: at 0 or below they neither
 * move nor draw. Both classes share Move and DrawAt; Particle steps through the cells of its image
 * and draws itself, while Particle2 keeps one source rectangle and shows only through DrawFaded.
 */
#include "game/effects/Particle.h"

#include "core/Transform2D.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/MissingData.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <typeinfo>

Particle::Particle(float vx_, float vy_, float ay_, Korvo::MemoryImage* image_) : vx(vx_), vy(vy_), ay(ay_), image(image_)
{
}

void Particle::Move(float step)
{
    ++steps;
    // The speed changes before the position, so the new speed already counts: from vy 0 with ay 2
    // and step 0.5, vy becomes 1 and y grows by 0.5.
    vy += step * ay;
    x += step * vx;
    y += step * vy;
    // The fade is per step, not scaled by it.
    alpha -= fade;
}

void Particle::UpdateF(float step)
{
    if (alpha <= 0.0f)
        return;
    Move(step);
    // A negative fade would brighten without end.
    if (alpha > 255.0f)
        alpha = 0.0f;
    if (cellInterval > 0 && steps % cellInterval == 0 && image != nullptr) {
        const int cells = image->mRows * image->mCols;
        // Wraps to cell 0 after the last one; an image without cells would otherwise mean a
        // remainder by zero.
        cell = cells > 0 ? (cell + 1) % cells : 0;
    }
}

void Particle::Update() { mFinished = alpha <= 0.0f; }

// The image must not be null; both callers check it first. Colour and draw mode are set inside a
// pushed state, so they do not carry over to later draws.
void Particle::DrawAt(Korvo::Graphics* g, const Korvo::Rect& srcRect, int drawAlpha, bool twiceIn3D)
{
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Korvo::Color(colour[0], colour[1], colour[2], drawAlpha));
    g->SetDrawMode(additive ? Korvo::DRAWMODE_ADDITIVE : Korvo::DRAWMODE_NORMAL);
    if (scale == 1.0f) {
        if (effects::Is3D()) {
            g->DrawImageF(image, x, y, srcRect);
            if (twiceIn3D)
                g->DrawImageF(image, x, y, srcRect);
        } else {
            g->DrawImage(image, static_cast<int>(x), static_cast<int>(y), srcRect);
        }
    } else {
        Korvo::Transform2D transform;
        transform.Scale(scale, scale);
        transform.Translate(x, y);
        g->DrawImageTransformF(image, transform, srcRect, 0.0f, 0.0f);
    }
    g->PopState();
}

void Particle::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || alpha <= 0.0f)
        return;
    if (image == nullptr) {
        effects::CountDrawnWithoutPicture(typeid(*this).name());
        return;
    }
    DrawAt(g, image->GetCelRect(cell), static_cast<int>(alpha), true);
}

Particle2::Particle2(float vx_, float vy_, float ay_, Korvo::MemoryImage* image_, const Korvo::Rect& srcRect_)
    : Particle(vx_, vy_, ay_, image_), srcRect(srcRect_)
{
    cellInterval = 0;
}

void Particle2::UpdateF(float step)
{
    if (alpha > 0.0f)
        Move(step);
}

void Particle2::Draw(Korvo::Graphics*) {}

void Particle2::DrawFaded(Korvo::Graphics* g, float factor)
{
    if (g == nullptr || image == nullptr || alpha <= 0.0f)
        return;
    // A factor of 255 keeps the alpha as it is; 127.5 turns an alpha of 200 into 100.
    DrawAt(g, srcRect, static_cast<int>(alpha * factor / 255.0f), false);
}
