// The level list's arithmetic, apart from the screen: pages of six cards
// over the player's level records, which record a card shows, and the best
// time as the player reads it.
#pragma once

#include <string>

namespace simplepaging {

inline constexpr int kCardsPerPage = 6;

// Pages for that many records: one per six, and one more for a remainder;
// none for none.
int PageCount(int records);

// The record number a card (1 to 6) of a page shows, or -1 when the page has
// no record there: a card past the records, an id outside 1 to 6, a page
// below 0.
int RecordForCard(int page, int cardId, int records);

// The text "BestTime" of the text table filled with the minutes and seconds
// of a time in ticks (100 a second), through the safe formatter.
std::u16string BestTimeText(int ticks);

} // namespace simplepaging
