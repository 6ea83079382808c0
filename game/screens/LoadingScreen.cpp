#include "game/screens/LoadingScreen.h"

#include "framework/KorvoAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"

using namespace Korvo;

void LoadingScreen::Update()
{
    Widget::Update();
    if (mProgressDirty.exchange(false))
        MarkDirty();
}

void LoadingScreen::LoadingDone()
{
    mLoadingDone = true;
    MarkDirty();
}

void LoadingScreen::Draw(Graphics* g)
{
    MemoryImage* back = GetImageById(IMAGE_TITLE_BACK);
    if (back != nullptr) {
        g->DrawImage(back, 0, 0);
    } else {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }

    MemoryImage* bar = GetImageById(IMAGE_TITLE_PROGRESS);
    const int barWidth = bar != nullptr ? bar->GetWidth() : 0;
    const int barHeight = bar != nullptr ? bar->GetHeight() : 0;
    const int barX = (mWidth - barWidth) / 2;
    // The title picture keeps a place for the bar, 34 pixels high, whose
    // top lies 92 pixels above its bottom; the bar sits in its middle.
    const int barY = mHeight - 92 + (34 - barHeight) / 2;

    // The word in the title's big serif, ivory with a dark shadow, on the
    // title picture's plate above the bar.
    Font* font = nullptr;
    for (int id : {FONT_VOSTREL, FONT_DEFAULTBOLD, FONT_DEFAULT})
        if (font == nullptr)
            font = GetFontById(id);
    if (font != nullptr) {
        const std::u16string text = GetText("Loading");
        const int textWidth = font->StringWidth(text);
        const int x = (mWidth - textWidth) / 2;
        const int baseline = mHeight - 92 - 12;
        g->SetFont(font);
        g->SetColor(Color(20, 14, 24, 200));
        g->DrawString(text, x + 1, baseline + 2);
        g->SetColor(Color(255, 246, 222));
        g->DrawString(text, x, baseline);
        mLastTextRect = Rect(x, baseline - font->GetAscent(), textWidth, font->GetHeight());
    }

    double progress = mLoadingDone ? 1.0 : 0.0;
    if (!mLoadingDone && gKorvoAppBase != nullptr)
        progress = gKorvoAppBase->GetLoadingThreadProgress();
    if (progress < 0)
        progress = 0;
    if (progress > 1)
        progress = 1;
    mLastBarWidth = int(barWidth * progress);
    mLastBarRect = Rect(barX, barY, barWidth, barHeight);
    if (bar != nullptr && mLastBarWidth > 0)
        g->DrawImage(bar, barX, barY, Rect(0, 0, mLastBarWidth, barHeight));
}
