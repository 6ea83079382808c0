/*
 * Steps a black cover's alpha once per Update, clamps it at the end it is moving toward and fills
 * the screen with it.
 */
#include "game/effects/BackShadow.h"

#include "framework/app/KorvoAppBase.h"
#include "graphics/Graphics.h"

void BackShadow::Update()
{
    alpha += step;
    // At the defaults, 2 a tick, the maximum of 80 is reached on the 40th update.
    if (step > 0.0f && alpha >= maximum) {
        alpha = maximum;
        done = true;
    } else if (alpha <= 0.0f) {
        alpha = 0.0f;
        done = true;
    }
}

void BackShadow::StartFadeOut()
{
    step = -1.0f;
    fadingOut = 1;
    done = false;
}

void BackShadow::Draw(Korvo::Graphics& g)
{
    if (alpha == 0.0f || Korvo::gKorvoAppBase == nullptr)
        return;
    g.PushState();
    g.SetColor(Korvo::Color(0, 0, 0, static_cast<int>(alpha)));
    g.FillRect(0, 0, Korvo::gKorvoAppBase->mWidth, Korvo::gKorvoAppBase->mHeight);
    g.PopState();
}
