#include "game/effects/Particle.h"

#include "core/Transform2D.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

Particle::Particle(float velocityX, float velocityY, float accelY, Korvo::MemoryImage* picture)
    : vx(velocityX), vy(velocityY), ay(accelY), image(picture)
{
}

void Particle::UpdateF(float step)
{
    if (alpha <= 0.0f)
        return;
    ++steps;
    vy += step * ay;
    x += step * vx;
    y += step * vy;
    alpha -= fade;
    // A negative fade would brighten it for ever: past opaque it is gone.
    if (alpha > 255.0f)
        alpha = 0.0f;
    if (alpha <= 0.0f)
        mFinished = true;
    if (image != nullptr && cellInterval > 0 && steps % cellInterval == 0) {
        const int cells = image->mRows * image->mCols;
        cell = cells > 0 ? (cell + 1) % cells : 0;
    }
}

void Particle::Update() { mFinished = alpha <= 0.0f; }

void Particle::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || image == nullptr || alpha <= 0.0f)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Korvo::Color(colour[0], colour[1], colour[2], static_cast<int>(alpha)));
    g->SetDrawMode(additive ? Korvo::DRAWMODE_ADDITIVE : Korvo::DRAWMODE_NORMAL);
    const Korvo::Rect src = image->GetCelRect(cell);
    if (scale == 1.0f) {
        if (effects::Is3D()) {
            // Twice, at float places: the accelerated display gives a
            // spark the stronger glow.
            g->DrawImageF(image, x, y, src);
            g->DrawImageF(image, x, y, src);
        } else {
            g->DrawImage(image, static_cast<int>(x), static_cast<int>(y), src);
        }
    } else {
        Korvo::Transform2D t;
        t.Scale(scale, scale);
        t.Translate(x, y);
        if (effects::Is3D())
            g->DrawImageTransformF(image, t, src, 0.0f, 0.0f);
        else
            g->DrawImageTransform(image, t, src, 0, 0);
    }
    g->PopState();
}
