/*
 * Scatters jewel pictures over given points, fades them in and lets clicks find them. Place
 * rebuilds the list with the jewels invisible and still; Update starts their fades once
 * appearCountdown runs out and steps the images from then on. HitTest turns a found jewel's fade
 * around, so the same Update and Draw calls carry it out, and the listener hears of both events.
 */
#include "game/board/JewelsOnBoard.h"

#include "core/CRandom.h"
#include "game/catalogs/JewelCatalog.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"

#include <algorithm>
#include <numeric>

void JewelsOnBoard::Place(int otherCount, int countedCount, const std::vector<Korvo::Point>& points,
                          const std::vector<std::string>& names, const JewelCatalog& catalog)
{
    jewels.clear();
    mKinds.clear();
    // A name the catalog does not know would put a jewel without a picture
    // on the board that no click can find; it is left out.
    for (const std::string& name : names)
        if (const JewelType* kind = catalog.Find(name))
            mKinds.push_back(kind);

    // Negative counts weigh as zero, and the sum is taken in long long so that two large counts
    // cannot overflow before the cap.
    const int total = static_cast<int>(std::min<long long>(
        kMaxJewels, std::max(otherCount, 0) + static_cast<long long>(std::max(countedCount, 0))));
    if (!points.empty() && !mKinds.empty() && total > 0) {
        std::vector<int> order(points.size());
        std::iota(order.begin(), order.end(), 0);
        Korvo::RandomShuffle(order.begin(), order.end());
        const int kindCount = static_cast<int>(mKinds.size());
        jewels.resize(static_cast<std::size_t>(total));
        for (int k = 0; k < total; ++k) {
            JewelOnBoard& jewel = jewels[static_cast<std::size_t>(k)];
            // Counted jewels come first, so the cap cuts into the others before them.
            jewel.counted = k < countedCount ? 1 : 0;
            jewel.typeIndex = Korvo::RandomInRange(0, kindCount);
            Korvo::MemoryImage* picture = mKinds[static_cast<std::size_t>(jewel.typeIndex)]->GetImage();
            jewel.image.SetImage(picture);
            const int width = picture != nullptr ? picture->GetWidth() : 0;
            const int height = picture != nullptr ? picture->GetHeight() : 0;
            // With more jewels than points the shuffled order is reused: with 3 points, jewel 3
            // shares the point of jewel 0.
            const Korvo::Point& p = points[static_cast<std::size_t>(order[static_cast<std::size_t>(k) % order.size()])];
            // The point is the picture's centre: 100 with a width of 25 gives 87.
            jewel.x = static_cast<int>(p.mX - width * 0.5);
            jewel.y = static_cast<int>(p.mY - height * 0.5);
            jewel.image.x = static_cast<float>(jewel.x);
            jewel.image.y = static_cast<float>(jewel.y);
            jewel.found = false;
        }
        Korvo::RandomShuffle(jewels.begin(), jewels.end());
    }
    for (JewelOnBoard& jewel : jewels) {
        jewel.image.alpha = 0.0f;
        jewel.image.target = 255.0f;
        jewel.image.step = 0.0f;
    }
    appearedReported = false;
}

void JewelsOnBoard::Update()
{
    // Fires once, on the step from 1 to 0; a countdown already at 0 starts nothing.
    if (appearCountdown > 0 && --appearCountdown == 0) {
        for (JewelOnBoard& jewel : jewels) {
            jewel.image.delay = Korvo::RandomInRange(minDelay, maxDelay) * 100;
            // A fade-in of 200 to 500 ticks.
            jewel.image.step = 255.0f / static_cast<float>(200 + platform::CRand() * 300 / platform::kCRandMax);
        }
    }
    bool reached = false;
    for (JewelOnBoard& jewel : jewels)
        if (jewel.image.Update())
            reached = true;
    // Reported once per Place, at the first image whose update returns true, without waiting for
    // the others.
    if (!appearedReported && reached) {
        appearedReported = true;
        if (listener != nullptr)
            listener->OnJewelsDone();
    }
}

void JewelsOnBoard::Draw(Korvo::Graphics& g)
{
    for (JewelOnBoard& jewel : jewels)
        jewel.image.Draw(g, 255.0f);
}

bool JewelsOnBoard::HitTest(int x, int y)
{
    for (JewelOnBoard& jewel : jewels) {
        const Korvo::MemoryImage* picture = jewel.image.image.Get();
        // Found jewels stay in the list while they fade, so they are passed over here.
        if (jewel.found || picture == nullptr || static_cast<int>(jewel.image.alpha) <= kClickableAlpha)
            continue;
        if (x < jewel.x || x >= jewel.x + picture->GetWidth() || y < jewel.y || y >= jewel.y + picture->GetHeight())
            continue;
        jewel.image.delay = 0;
        // A jewel caught halfway through its fade-in goes out from full brightness.
        jewel.image.alpha = 255.0f;
        jewel.image.target = 0.0f;
        jewel.image.step = -255.0f / kFoundFadeTicks;
        jewel.found = true;
        // The pointer leads into the jewels vector, which the next Place clears.
        if (listener != nullptr)
            listener->OnJewelFound(&jewel);
        return true;
    }
    return false;
}
