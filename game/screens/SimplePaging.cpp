/*
 * Works out level list pages and card records, and words a best time, without keeping any state.
 */
#include "game/screens/SimplePaging.h"

#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"

namespace simplepaging {

int PageCount(int records)
{
    if (records <= 0)
        return 0;
    return records / kCardsPerPage + (records % kCardsPerPage != 0 ? 1 : 0);
}

int RecordForCard(int page, int cardId, int records)
{
    if (page < 0 || cardId < 1 || cardId > kCardsPerPage)
        return -1;
    // Multiplied as long long, so a huge page cannot overflow int. Page 1, card 3 gives record 8.
    const long long index = static_cast<long long>(page) * kCardsPerPage + cardId - 1;
    return index < records ? static_cast<int>(index) : -1;
}

std::u16string BestTimeText(int ticks)
{
    if (ticks < 0)
        ticks = 0;
    return FormatText(GetText("BestTime"), {ticks / 6000, (ticks % 6000) / 100});
}

} // namespace simplepaging
