/*
 * Steps the alpha of a full-screen black overlay up or down each tick and draws it.
 */
#include "game/effects/Shadow.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"

#include <algorithm>

bool Shadow::Update()
{
    if (mDone)
        return true;
    if (!mFadingOut) {
        // The inner max keeps an alpha already above target from dropping; 78 rises to 80, not 82.
        alpha = std::min(alpha + kStep, std::max(target, alpha));
        return false;
    }
    alpha = std::max(alpha - kStep, 0);
    mDone = alpha == 0;
    return mDone;
}

void Shadow::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || alpha <= 0)
        return;
    g->PushState();
    g->SetColor(Korvo::Color(0, 0, 0, std::min(alpha, 255)));
    g->FillRect(0, 0, kScreenWidth, kScreenHeight);
    g->PopState();
}
