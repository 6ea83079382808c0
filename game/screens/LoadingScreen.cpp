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

    Font* font = GetFontById(FONT_DEFAULT);
    if (font != nullptr) {
        const std::u16string text = GetText("Loading");
        g->SetFont(font);
        g->SetColor(Color(255, 255, 255));
        g->DrawString(text, (mWidth - font->StringWidth(text)) / 2, barY - 20);
    }

    double progress = mLoadingDone ? 1.0 : 0.0;
    if (!mLoadingDone && gKorvoAppBase != nullptr)
        progress = gKorvoAppBase->GetLoadingThreadProgress();
    if (progress < 0)
        progress = 0;
    if (progress > 1)
        progress = 1;
    mLastBarWidth = int(barWidth * progress);
    if (bar != nullptr && mLastBarWidth > 0)
        g->DrawImage(bar, barX, barY, Rect(0, 0, mLastBarWidth, barHeight));
}
