// The jewels of a level: placed on the background's jewel points at level
// start, invisible through a long first wait, then fading in one after
// another; a click on one that shows collects it.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "graphics/Rect.h"

#include <string>
#include <vector>

namespace Korvo {
class Graphics;
}

class JewelCatalog;
class JewelType;
struct JewelOnBoard;

// What the board hears from its jewels.
class JewelInGameListener {
public:
    virtual ~JewelInGameListener() = default;
    // A click collected the jewel (found is already set).
    virtual void OnJewelFound(JewelOnBoard* /*jewel*/) {}
    // The first jewel has faded in fully: the jewels are on show.
    virtual void OnJewelsDone() {}
};

struct JewelOnBoard {
    int x = 0; // top-left corner of the picture on the screen
    int y = 0;
    int typeIndex = 0; // into the level's kinds (JewelsOnBoard::Kinds)
    int counted = 0;   // 1 for the first countedCount jewels of the level
    bool found = false;
    AlphaStaticImage image;
};

class JewelsOnBoard {
public:
    // Where the wait of a jewel's fade-in is drawn from, in hundreds of
    // ticks, and how long a found jewel takes to fade out (ticks).
    static constexpr int kDefaultMinDelay = 2;
    static constexpr int kDefaultMaxDelay = 4;
    static constexpr int kFoundFadeTicks = 20;
    // A jewel must show more than this alpha to be collected.
    static constexpr int kClickableAlpha = 20;
    // The most jewels one level places, whatever its stage file asks: far
    // more than a background has points, and few enough to keep in memory.
    static constexpr int kMaxJewels = 1000;

    // Places otherCount + countedCount jewels (the first countedCount of
    // them counted) of the named kinds over the points, each centred on a
    // point taken in a shuffled order (points are reused when the jewels
    // outnumber them), each of a kind drawn at random; then shuffles the
    // list. Names the catalog does not know are dropped; with no kind or no
    // point left nothing is placed. A negative count places none of its
    // sort, and no more than kMaxJewels are placed in all. Every jewel
    // starts invisible, waiting.
    void Place(int otherCount, int countedCount, const std::vector<Korvo::Point>& points,
               const std::vector<std::string>& names, const JewelCatalog& catalog);
    // One update tick: the first wait counts down, and when it runs out
    // every jewel gets its own delay and fade-in; the listener hears once
    // when the first jewel has faded in.
    void Update();
    // Every jewel, found or not, in list order.
    void Draw(Korvo::Graphics& g);
    // Collects the first jewel in list order that is not found, lies under
    // the point and shows an alpha above kClickableAlpha: it fades out and
    // the listener hears of it. False when there is none.
    bool HitTest(int x, int y);

    // The kinds of the level, as Place kept them (typeIndex points here).
    const std::vector<const JewelType*>& Kinds() const { return mKinds; }

    JewelInGameListener* listener = nullptr;
    int appearCountdown = 0;
    int minDelay = kDefaultMinDelay;
    int maxDelay = kDefaultMaxDelay;
    bool appearedReported = false;
    std::vector<JewelOnBoard> jewels;

private:
    std::vector<const JewelType*> mKinds;
};
