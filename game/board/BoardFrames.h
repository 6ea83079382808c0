// The board's top and bottom bands: the two frame pictures and the labels on
// them (the level's name and game type, its matches and tiles left, the
// clock's...), which fade in and out together as a level or a hosted game
// comes and goes. A label is written only when its text changes, and then
// marked to be drawn again.
#pragma once

#include "game/effects/AlphaStaticImage.h"

#include <string>
#include <vector>

class UIDescription;

namespace Korvo {
class Graphics;
class HyperlinkWidget;
} // namespace Korvo

class BoardFrames {
public:
    // Finds the labels of "ui/board.txt" and takes the frame pictures.
    void Attach(const UIDescription& ui);

    void Update();
    void Draw(Korvo::Graphics& g);
    // A frame or a label fades at the next update.
    bool Fading() const;

    // The frames and the labels come in from startAlpha over these updates;
    // all is false to leave the level's name and game type as they are.
    void FadeIn(bool all, float ticks, float startAlpha);
    void FadeOut(float ticks, float startAlpha);
    // The level's name and game type leave at once, or come back as play
    // opens.
    void HideNames();
    void ShowNames();

    // The level's name and game type, and the counts' captions alone.
    void WriteLevel(const std::u16string& name, const std::u16string& gameType);
    void WriteCaptions();
    // The pairs free to take and the tiles left, after their captions.
    void WriteCounts(int pairs, int tilesLeft);

    // The labels that fade with the frames, in fade order.
    const std::vector<Korvo::HyperlinkWidget*>& FadeGroup() const { return mFadeGroup; }
    Korvo::HyperlinkWidget* LevelNameLabel() const { return mLevelName; }
    Korvo::HyperlinkWidget* GameTypeLabel() const { return mGameType; }
    const AlphaStaticImage& Top() const { return mTop; }
    const AlphaStaticImage& Bottom() const { return mBottom; }

private:
    Korvo::HyperlinkWidget* mLevelName = nullptr;
    Korvo::HyperlinkWidget* mGameType = nullptr;
    Korvo::HyperlinkWidget* mMatches = nullptr;
    Korvo::HyperlinkWidget* mTilesRemaining = nullptr;
    std::vector<Korvo::HyperlinkWidget*> mFadeGroup; // in fade order
    AlphaStaticImage mTop;
    AlphaStaticImage mBottom;
};
