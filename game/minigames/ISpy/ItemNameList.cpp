/*
 * Lays out a grid of item names and animates a stroke over those that are found. Layout rebuilds
 * all the cells, SetFound moves one cell from kNotFound to kStriking, and Update carries it on to
 * kStruck. Draw shows as much of the stroke picture as srcRect uncovers, so Update and Draw meet
 * in that rectangle.
 */
#include "game/minigames/ISpy/ItemNameList.h"

#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

void ItemNameList::Layout(const std::vector<std::string>& names, int x, int y, int width, int height, int rows,
                          int columns)
{
    cells.clear();
    originX = x;
    originY = y;
    if (rows <= 0 || columns <= 0)
        return;
    // The list was emptied above, so each cell starts from its defaults and no stroke or text
    // survives a new layout.
    cells.resize(static_cast<size_t>(rows * columns));
    const int cellW = width / columns, cellH = height / rows;
    Korvo::Font* font = GetFontById(FONT_DEFAULT);
    Korvo::MemoryImage* strike = GetImageById(IMAGE_LINEDONE);
    const int strikeW = strike != nullptr ? strike->GetWidth() : 0;
    const int strikeH = strike != nullptr ? strike->GetHeight() : 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        Cell& cell = cells[k];
        // Cells fill in reading order: with 3 columns, cell 5 lands in row 1, column 2.
        const int row = static_cast<int>(k) / columns, column = static_cast<int>(k) % columns;
        cell.cellX = x + column * cellW;
        cell.cellY = y + row * cellH;
        cell.cellW = cellW;
        cell.cellH = cellH;
        cell.font = font;
        cell.strike.SetImage(strike);
        cell.strike.x = static_cast<float>(cell.cellX + (cellW - strikeW) / 2);
        cell.strike.y = static_cast<float>(cell.cellY + strikeH / 3 + 5);
        cell.strike.srcRect = Korvo::Rect(0, 0, 0, strikeH);
        cell.strikeState = kNotFound;
        cell.strikeTicks = 0;
        // Cells past the last name already have their place and stroke picture; they keep an empty
        // key and text.
        if (k >= names.size())
            continue;
        cell.key = names[k];
        cell.text = GetText(cell.key);
        const int textW = font != nullptr ? font->StringWidth(cell.text) : 0;
        const int glyphs = font != nullptr ? font->GetHeight() - font->GetAscent() - font->GetAscentPadding() : 0;
        cell.textX = cell.cellX + (cellW - textW) / 2;
        cell.textY = cell.cellY + 7 + (cellH - glyphs) / 2;
    }
}

void ItemNameList::Update()
{
    for (Cell& cell : cells) {
        if (cell.strikeState != kStriking)
            continue;
        ++cell.strikeTicks;
        Korvo::MemoryImage* strike = cell.strike.GetImage();
        const int strikeW = strike != nullptr ? strike->GetWidth() : 0;
        const int strikeH = strike != nullptr ? strike->GetHeight() : 0;
        if (cell.strikeTicks < kStrikeTicks) {
            // Multiplying before dividing keeps the growth even in whole pixels. A stroke 140 wide
            // shows 70 pixels at tick 35; one 35 wide still shows 0 at tick 1 and its first pixel
            // at tick 2.
            cell.strike.srcRect = Korvo::Rect(0, 0, cell.strikeTicks * strikeW / kStrikeTicks, strikeH);
        } else {
            cell.strikeState = kStruck;
            cell.strike.srcRect = Korvo::Rect(0, 0, strikeW, strikeH);
        }
    }
}

void ItemNameList::Draw(Korvo::Graphics& g)
{
    g.PushState();
    g.SetColor(color);
    for (Cell& cell : cells) {
        if (cell.font != nullptr && !cell.text.empty()) {
            g.SetFont(cell.font);
            g.SetColor(color);
            g.DrawString(cell.text, cell.textX, cell.textY);
        }
        // A width of 0 would mean the whole picture: nothing is shown until
        // the stroke has a first pixel.
        if (cell.strikeState != kNotFound && cell.strike.srcRect.mWidth > 0)
            cell.strike.Draw(g, 255.0f);
    }
    g.PopState();
}

void ItemNameList::SetFound(const std::string& name)
{
    for (Cell& cell : cells) {
        // Blank cells have an empty key, so an empty name must not match them. The state test
        // passes over cells already started: when a name is listed twice, a second call strikes
        // the second cell.
        if (cell.key == name && cell.strikeState == kNotFound && !name.empty()) {
            cell.strikeState = kStriking;
            cell.strikeTicks = 0;
            return;
        }
    }
}
