/*
 * Paints two hidden-object rooms, the separate pictures of the items hidden in them, and a name
 * panel. ISpyImages turns the room table into image specs whose callbacks draw later. SceneOf
 * paints a room's background once and keeps it; the background picture is copied from that canvas,
 * and DrawPlacedItem reads it to tint each item towards its surroundings. Item positions are fixed
 * scene coordinates, so moving scenery can leave an item, or the mask that hides part of it, out
 * of place.
 */
#include "tools/datagen/ISpyArt.h"

#include "tools/datagen/ArtShapes.h"

#include <cmath>
#include <map>
#include <memory>

namespace datagen {

namespace {

// The size of both scenes; DrawPlacedItem also clamps its scene lookups to these bounds.
constexpr int kW = 1024;
constexpr int kH = 768;

const Rgba kPlum = Hex(0x6B3A5A);
const Rgba kDusk = Hex(0x3E5A7A);
const Rgba kWood = Hex(0x7A4A30);
const Rgba kWoodDark = Hex(0x4A2C1E);
const Rgba kBronze = Hex(0xA8743A);

// Paper grain over a whole area: faint specks of light and dark.
void Grain(Canvas& c, float x0, float y0, float x1, float y1, uint32_t seed, int count, float strength)
{
    // A generator local to the call, so the specks depend on this seed and not on other drawing.
    // Each speck draws its position, shade and radius in turn; an added draw would shift the
    // specks after it.
    Dice dice(seed);
    for (int i = 0; i < count; ++i) {
        const float x = dice.Range(x0, x1), y = dice.Range(y0, y1);
        const bool light = dice.Next() < 0.5f;
        c.Fill(Circle(x, y, dice.Range(0.6f, 1.8f)), WithAlpha(light ? Hex(0xFFF6E0) : Hex(0x20140C), strength), 1.0f);
    }
}

// ---------------------------------------------------------------- the study

void Book(Canvas& c, float x, float base, float w, float h, const Rgba& colour, float lean)
{
    // y grows downwards, so base - h is the top edge. Only the top is moved by lean, which slants
    // the book while its foot stays between x and x + w.
    const Sdf spine = Polygon({x, base, x + w, base, x + w + lean, base - h, x + lean, base - h});
    c.Fill(spine, Linear(x, 0, Lighter(colour, 0.15f), x + w, 0, Darker(colour, 0.25f)), 1.0f);
    // The gold bands shift by the same share of lean as their height. For h = 100 and lean = 10,
    // this one lies 20 above the foot and 2 to the side, the next 80 above and 8 to the side. The
    // inset of 2 keeps their ends on the cover.
    c.Fill(Capsule(x + lean * 0.2f + 2, base - h * 0.2f, x + w + lean * 0.2f - 2, base - h * 0.2f, 1.0f),
           WithAlpha(pal::kGold, 0.7f));
    c.Fill(Capsule(x + lean * 0.8f + 2, base - h * 0.8f, x + w + lean * 0.8f - 2, base - h * 0.8f, 1.0f),
           WithAlpha(pal::kGold, 0.7f));
}

// Paints the case, then fills four boards from left to right with jars, scrolls and books chosen
// by dice. The boards' heights matter to the items: the teacup's foot, at 147 + 24 = 171, stands
// on the first one.
void Shelf(Canvas& c)
{
    const float x0 = 640, x1 = 990, top = 30, bottom = 600;
    c.Shadow(RoundRect(x0, top, x1 - x0, bottom - top, 4), 6, 6, 10, 0.4f);
    c.Fill(RoundRect(x0, top, x1 - x0, bottom - top, 4), Linear(x0, 0, kWood, x1, 0, kWoodDark));
    c.Fill(RoundRect(x0 + 14, top + 14, x1 - x0 - 28, bottom - top - 28, 2), Hex(0x2E1A12));
    const Rgba colours[] = {pal::kRed, pal::kJade, pal::kIvoryShade, kPlum, kDusk, pal::kGold, pal::kJadeDark,
                            pal::kRedDark};
    // One generator serves all four boards, so changing the choices or the number of draws for one
    // thing rearranges whatever follows it, on the lower boards too.
    Dice dice(41);
    for (int shelf = 0; shelf < 4; ++shelf) {
        // The boards come out at 171, 306, 441 and 576; base is the line their contents stand on.
        const float base = top + 14 + 135.0f * (shelf + 1) - 8;
        float x = x0 + 18;
        // Only the left edge is tested, so the last thing on a board starts before 950 but may
        // reach beyond it.
        while (x < x1 - 40) {
            const float roll = dice.Next();
            // One roll decides the kind: below 0.1 a jar, from there to 0.18 a pile of scrolls,
            // otherwise a book.
            if (roll < 0.1f) { // a jar
                const float r = dice.Range(16, 22);
                // The centre sits one vertical radius above base, so the jar just touches the
                // board.
                c.Fill(Ellipse(x + r, base - r * 1.1f, r, r * 1.1f),
                       Radial(x + r * 0.7f, base - r * 1.4f, r * 1.4f, pal::kJadeLight, pal::kJadeDark), 1.2f);
                c.Fill(RoundRect(x + r * 0.6f, base - r * 2.4f, r * 0.8f, r * 0.4f, 2), pal::kJadeDark);
                x += 2 * r + 6;
            } else if (roll < 0.18f) { // scrolls lying in a pile
                // Centres are 13 apart with a radius of 6.5, so each scroll rests on the one
                // below.
                for (int k = 0; k < 3; ++k)
                    c.Fill(Capsule(x + 4, base - 7 - 13 * k, x + 58, base - 7 - 13 * k, 6.5f),
                           Linear(0, base - 14 - 13 * k, pal::kIvory, 0, base - 13 * k, pal::kIvoryShade), 1.0f);
                x += 64;
            } else {
                const float w = dice.Range(13, 26), h = dice.Range(72, 112);
                const float lean = dice.Next() < 0.12f ? dice.Range(6, 16) : 0.0f;
                // Casting 0 to 7.99 down gives the indices 0 to 7 for the eight colours; the limit
                // has to follow the array's length.
                Book(c, x, base, w, h, colours[static_cast<int>(dice.Range(0, 7.99f))], lean);
                // The lean is added to the step so that the next book clears this one's slanted
                // top.
                x += w + 1 + lean;
            }
        }
        // The board goes on after its contents, and its top edge is at base, right under their
        // feet.
        c.Fill(RoundRect(x0 + 8, base, x1 - x0 - 16, 12, 2), Linear(0, base, kWood, 0, base + 12, kWoodDark));
    }
}

// The view is painted on a canvas of its own and then copied in, which keeps the landscape within
// the 280x250 opening. The frame is a solid block 14 larger on each side, so it must come before
// the view, and the lattice after it.
void StudyWindow(Canvas& c)
{
    const float x0 = 50, y0 = 50, w = 280, h = 250;
    Canvas view(static_cast<int>(w), static_cast<int>(h));
    Landscape(view, 5, w * 0.7f, h * 0.6f, pal::kSky);
    c.Fill(RoundRect(x0 - 14, y0 - 14, w + 28, h + 28, 6), Linear(0, y0, pal::kRed, 0, y0 + h, pal::kRedDark));
    c.Draw(view, static_cast<int>(x0), static_cast<int>(y0));
    // The lattice.
    for (int i = 1; i < 4; ++i) {
        // Bars at the quarters: the upright ones stand at 120, 190 and 260.
        c.Fill(Capsule(x0 + w * i / 4, y0, x0 + w * i / 4, y0 + h, 2.5f), Hex(0x5A2A1E));
        c.Fill(Capsule(x0, y0 + h * i / 4, x0 + w, y0 + h * i / 4, 2.5f), Hex(0x5A2A1E));
    }
    // The sill spans 308 to 326. StudyBack sets its pebbles around 300 to 306, just above it.
    c.Fill(RoundRect(x0 - 24, y0 + h + 8, w + 48, 18, 3), Linear(0, y0 + h + 8, kWood, 0, y0 + h + 26, kWoodDark));
}

// Paper, picture and red seal first, the two rods last, so that the rods cover the paper's ends.
void HangingScroll(Canvas& c)
{
    const float x0 = 380, y0 = 40, w = 120, h = 290;
    c.Shadow(RoundRect(x0, y0, w, h, 2), 3, 4, 6, 0.35f);
    c.Fill(RoundRect(x0, y0, w, h, 2), Linear(0, y0, pal::kIvory, 0, y0 + h, pal::kIvoryShade));
    c.Fill(RoundRect(x0 + 8, y0 + 14, w - 16, h - 40, 1), Hex(0xEFE3C8));
    // Ink mountains and a lone pine.
    c.Fill(Polygon({x0 + 12, y0 + 200, x0 + 45, y0 + 90, x0 + 70, y0 + 160, x0 + 90, y0 + 120, x0 + 110, y0 + 200}),
           Linear(0, y0 + 90, WithAlpha(pal::kInk, 0.55f), 0, y0 + 200, WithAlpha(pal::kInk, 0.1f)), 1.5f);
    c.Fill(Capsule(x0 + 60, y0 + 250, x0 + 62, y0 + 200, 2), WithAlpha(pal::kInk, 0.7f));
    c.Fill(RoundRect(x0 + 88, y0 + 230, 14, 16, 2), pal::kRed);
    c.Fill(Capsule(x0 - 6, y0, x0 + w + 6, y0, 5), kWoodDark);
    c.Fill(Capsule(x0 - 6, y0 + h, x0 + w + 6, y0 + h, 6), kWoodDark);
}

// y is the top of the body, and the cord runs up from there to the canvas edge. The body is
// centred 0.55 of size lower with that same half height, so y = 120 and size = 60 give a body from
// 120 to 186.
void PaperLantern(Canvas& c, float x, float y, float size)
{
    c.Fill(Capsule(x, 0, x, y, 1.2f), pal::kInk);
    Glow(c, x, y + size * 0.55f, size * 1.5f, pal::kGoldLight, 0.35f);
    const Sdf body = Ellipse(x, y + size * 0.55f, size * 0.45f, size * 0.55f);
    c.Fill(body, Radial(x - size * 0.12f, y + size * 0.4f, size * 0.6f, Hex(0xFF8A5C), pal::kRed), 1.2f);
    // The ribs are ellipses of the body's height with 0.3, 0.6 and 0.9 of its width, so they meet
    // at top and bottom. The intersection trims their stroke to the body.
    for (int i = 0; i < 3; ++i)
        c.Fill(Intersect(Ring(Ellipse(x, y + size * 0.55f, size * 0.45f * (0.3f + 0.3f * i), size * 0.55f), 0.7f),
                         body),
               WithAlpha(pal::kRedDark, 0.5f));
    c.Fill(RoundRect(x - size * 0.22f, y, size * 0.44f, size * 0.1f, 1), pal::kGold);
    c.Fill(RoundRect(x - size * 0.22f, y + size * 1.05f, size * 0.44f, size * 0.1f, 1), pal::kGold);
}

void Plant(Canvas& c, float cx, float base)
{
    Dice dice(77);
    for (int i = 0; i < 22; ++i) {
        // Minus half pi points up, as y grows downwards; leaves spread up to 1.2 radians to either
        // side.
        const float a = -kPi / 2 + dice.Range(-1.2f, 1.2f);
        const float len = dice.Range(60, 140);
        const float tx = cx + std::cos(a) * len, ty = base - 70 + std::sin(a) * len;
        c.Fill(Capsule(cx, base - 60, tx, ty, dice.Range(5, 9)),
               Linear(cx, base - 60, pal::kJadeDark, tx, ty, Mix(pal::kJade, pal::kJadeLight, dice.Next())), 1.2f);
    }
    // The pot is painted after the leaves because they start at base - 60, ten below its rim, and
    // their roots must not show.
    c.Fill(Polygon({cx - 60, base - 70, cx + 60, base - 70, cx + 45, base, cx - 45, base}),
           Linear(cx - 60, 0, Hex(0x3F7F8C), cx + 60, 0, kDusk), 1.2f);
    c.Fill(Capsule(cx - 62, base - 70, cx + 62, base - 70, 5), pal::kGold);
}

// Builds the room from back to front: wall and floor, window, scroll and shelf, rug, desk, then
// the loose things. Later shapes cover earlier ones, so the order of these calls decides what
// stands before what. SceneOf runs it through the room table.
void StudyBack(Canvas& c)
{
    // The wall in panels of warm wood, the floor in boards.
    c.Flood(Linear(0, 0, Hex(0x8A5A42), 0, 470, Hex(0xA8775A)));
    for (int i = 0; i <= 8; ++i)
        c.Fill(Capsule(i * 128.0f, 0, i * 128.0f, 470, 3), WithAlpha(kWoodDark, 0.45f));
    // Starts 4 left of the canvas and is 8 wider than it, so the strip's side edges fall out of
    // sight.
    c.Fill(RoundRect(-4, 300, kW + 8, 10, 0), WithAlpha(kWoodDark, 0.5f));
    Grain(c, 0, 0, kW, 470, 11, 4000, 0.12f);
    c.Fill(RoundRect(-4, 470, kW + 8, kH - 470 + 4, 0), Linear(0, 470, Hex(0x6B4430), 0, kH, Hex(0x3E2418)));
    // The distance between the floor lines grows towards the viewer: 470, 516.2, 570.8 and so on,
    // which makes the floor recede.
    for (int i = 0; i < 8; ++i)
        c.Fill(Capsule(0, 470.0f + 42 * i * (1 + i * 0.1f), kW, 470.0f + 42 * i * (1 + i * 0.1f), 1.2f),
               WithAlpha(kWoodDark, 0.6f));
    Grain(c, 0, 470, kW, kH, 12, 3000, 0.15f);
    // The furnishings come after both Grain calls, so the specks mark only the bare wall and
    // floor.
    StudyWindow(c);
    HangingScroll(c);
    Shelf(c);
    // The rug under the desk.
    c.Fill(RoundRect(180, 590, 600, 200, 10), pal::kRedDark);
    c.Fill(Ring(RoundRect(196, 602, 568, 180, 8), 3.0f), pal::kGold);
    for (int i = 0; i < 9; ++i)
        c.Fill(Star(230.0f + 64 * i, 640, 12, 5, 4), WithAlpha(pal::kGold, 0.6f));
    // The desk, with papers, a pile of books and a brush pot.
    c.Shadow(RoundRect(230, 440, 470, 40, 4), 4, 10, 12, 0.45f);
    // Legs and drawers are painted before the desk top, whose front edge at 470 closes off their
    // upper ends.
    c.Fill(RoundRect(250, 470, 30, 150, 3), kWoodDark);
    c.Fill(RoundRect(650, 470, 30, 150, 3), kWoodDark);
    c.Fill(RoundRect(290, 470, 350, 70, 3), Linear(0, 470, kWood, 0, 540, kWoodDark));
    for (int i = 0; i < 3; ++i) {
        c.Fill(RoundRect(300.0f + 113 * i, 482, 100, 44, 3), Linear(0, 482, Lighter(kWood, 0.1f), 0, 526, kWood));
        c.Fill(Circle(350.0f + 113 * i, 504, 4), pal::kGold);
    }
    // The front edge is 470 wide and the back edge 440, so the top looks seen from slightly above.
    c.Fill(Polygon({230, 470, 700, 470, 690, 440, 240, 440}), Linear(0, 440, Hex(0x9A6444), 0, 470, kWood), 1.0f);
    c.Fill(Polygon({330, 452, 420, 446, 426, 462, 336, 468}), pal::kIvory, 1.0f);
    c.Fill(Polygon({400, 448, 470, 444, 474, 458, 404, 462}), Hex(0xEFE3C8), 1.0f);
    for (int i = 0; i < 4; ++i)
        c.Fill(Capsule(344, 455.0f + 3 * i, 410, 451.0f + 3 * i, 0.5f), WithAlpha(pal::kInk, 0.5f));
    // Books lying flat are made with a wide w and an h of 10. Each base is 10 above the last, so
    // the three form a pile.
    Book(c, 500, 460, 60, 10, kDusk, 0);
    Book(c, 505, 450, 54, 10, pal::kRed, 0);
    Book(c, 498, 440, 62, 10, pal::kJadeDark, 0);
    c.Fill(RoundRect(640, 398, 30, 50, 4), Linear(640, 0, pal::kJadeLight, 670, 0, pal::kJadeDark));
    // The stems are 6 apart at the pot and 9 apart at the tips, so the brushes fan out.
    for (int i = 0; i < 4; ++i)
        c.Fill(Capsule(646.0f + 6 * i, 402, 640.0f + 9 * i, 360.0f - 6 * i, 1.8f), Hex(0x6B4A2A));
    PaperLantern(c, 570, 120, 60);
    Plant(c, 130, 600);
    // Small things on the sill and the desk that are no items: pebbles, a
    // vase, a folded cloth, a wax seal.
    c.Fill(Ellipse(120, 300, 16, 20), Radial(114, 292, 22, pal::kJadeLight, pal::kJadeDark), 1.2f);
    c.Fill(RoundRect(150, 296, 40, 12, 3), Linear(0, 296, kPlum, 0, 308, Darker(kPlum, 0.3f)));
    // Its own generator, so changing the pebbles leaves the shelf and the plant as they are.
    Dice clutter(57);
    for (int i = 0; i < 9; ++i)
        c.Fill(Ellipse(clutter.Range(200, 240), clutter.Range(300, 306), clutter.Range(3, 6), clutter.Range(2, 4)),
               Mix(Hex(0x9A8A7A), Hex(0x5A4A3A), clutter.Next()), 1.0f);
    c.Fill(Ellipse(560, 455, 18, 6), Hex(0x8A6A4A), 1.0f);
    c.Fill(Capsule(548, 452, 572, 452, 3), WithAlpha(pal::kRed, 0.8f));
    // A cushion by the window.
    c.Fill(Ellipse(470, 565, 70, 22), Linear(0, 545, pal::kJadeLight, 0, 585, pal::kJade), 1.5f);
}

// The study's items, each drawn in its own w x h box.
std::vector<HiddenItem> StudyItems()
{
    std::vector<HiddenItem> items;
    // x and y place the item in the scene; w and h are the size of its picture. draw works in
    // coordinates of that small box, while inFront is asked in scene coordinates. Leaving inFront
    // out stores an empty function, which DrawPlacedItem reads as nothing covering the item. The
    // name also becomes the picture's file name.
    auto add = [&](const char* name, int x, int y, int w, int h, std::function<void(Canvas&)> draw,
                   std::function<bool(float, float)> inFront = nullptr) {
        items.push_back(HiddenItem{name, x, y, w, h, std::move(draw), std::move(inFront)});
    };
    add("ISpyBrush", 340, 430, 80, 22, [](Canvas& c) {
        c.Fill(Capsule(4, 17, 58, 5, 2.6f), Linear(0, 0, Hex(0xB07A48), 60, 0, Hex(0x7A4A2A)));
        c.Fill(Polygon({56, 3, 76, 1, 74, 7, 58, 9}), pal::kInk, 1.0f);
        c.Fill(Circle(6, 16, 2.5f), pal::kRed);
    });
    // The dark well lies on the slab, and a thin pale ring goes last to pick out the edge against
    // the desk.
    add("ISpyInkstone", 262, 424, 50, 26, [](Canvas& c) {
        c.Fill(RoundRect(2, 4, 46, 20, 5), Linear(0, 4, Hex(0x4A4A56), 0, 24, Hex(0x24242C)));
        c.Fill(Ellipse(30, 12, 11, 5), Hex(0x101016));
        c.Fill(Ring(RoundRect(2, 4, 46, 20, 5), 0.8f), WithAlpha(Hex(0x8A8A96), 0.6f));
    });
    add("ISpyTeacup", 872, 147, 30, 28, [](Canvas& c) {
        c.Fill(Polygon({2, 4, 28, 4, 23, 24, 7, 24}), Linear(0, 0, pal::kIvory, 30, 0, pal::kIvoryShade), 1.0f);
        c.Fill(Capsule(4, 11, 26, 11, 2.0f), pal::kJade);
        c.Fill(Ellipse(15, 4, 13, 2.5f), Hex(0x8A6A3A));
    });
    // The mask removes the 12 columns from 700 to 711, so the scroll's left end looks tucked
    // behind something.
    add("ISpyScroll", 700, 420, 64, 18, [](Canvas& c) {
        c.Fill(Capsule(6, 9, 58, 9, 7), Linear(0, 2, pal::kIvory, 0, 16, pal::kIvoryShade));
        c.Fill(Capsule(20, 3, 20, 15, 1.4f), pal::kRed);
        c.Fill(Capsule(44, 3, 44, 15, 1.4f), pal::kRed);
        c.Fill(Circle(58, 9, 4), kWoodDark);
    }, [](float x, float y) { return x < 712 && y > 420; });
    add("ISpyFan", 540, 190, 56, 40, [](Canvas& c) {
        // The triangle's apex is the circle's centre, which cuts a wedge from the disc; the small
        // circle taken out below leaves the open part near the pivot.
        const Sdf fan = Intersect(Circle(28, 38, 36), Polygon({28, 38, -8, 8, 64, 8}));
        c.Fill(Subtract(fan, Circle(28, 38, 12)), Radial(28, 38, 36, Hex(0xC9865A), pal::kRedDark), 1.0f);
        for (int i = 0; i < 7; ++i) {
            // Seven ribs from -45 to -135 degrees, 15 apart; i = 3 points straight up.
            const float a = -kPi * 0.25f - kPi * 0.5f * i / 6.0f;
            c.Fill(Capsule(28, 38, 28 + std::cos(a) * 34, 38 + std::sin(a) * 34, 0.6f), WithAlpha(pal::kGold, 0.7f));
        }
    });
    add("ISpyKey", 700, 560, 44, 20, [](Canvas& c) {
        c.Fill(Ring(Circle(9, 10, 6), 2.2f), kBronze);
        c.Fill(Capsule(15, 10, 40, 10, 2.0f), kBronze);
        c.Fill(RoundRect(32, 10, 3, 7, 1), kBronze);
        c.Fill(RoundRect(37, 10, 3, 5, 1), kBronze);
    });
    // The square hole is subtracted from the disc and not painted over it, so no colour is laid
    // there.
    add("ISpyCoin", 560, 604, 22, 22, [](Canvas& c) {
        c.Fill(Subtract(Circle(11, 11, 10), RoundRect(8, 8, 6, 6, 0)),
               Radial(8, 8, 12, Hex(0xD9A25A), Hex(0x8A5A28)), 1.0f);
        c.Fill(Ring(Circle(11, 11, 7.5f), 0.5f), WithAlpha(Hex(0x5A3A18), 0.7f));
    });
    add("ISpyCandle", 274, 262, 18, 42, [](Canvas& c) {
        // The glow goes first, under flame and wax. Its radius of 9 about x = 9 just reaches the
        // sides of the box, 18 wide.
        Glow(c, 9, 9, 9, pal::kGoldLight, 0.6f);
        c.Fill(Ellipse(9, 9, 3, 6), Radial(9, 11, 6, Hex(0xFFF6DA), Hex(0xF2A33A)), 1.0f);
        c.Fill(RoundRect(4, 16, 10, 24, 2), Linear(4, 0, pal::kIvory, 14, 0, pal::kIvoryShade));
    });
    add("ISpyMirror", 930, 40, 34, 42, [](Canvas& c) {
        // The handle starts at 30, inside the disc that ends at 32, and is painted first so that
        // the disc hides the joint.
        c.Fill(RoundRect(14, 30, 6, 12, 2), kWoodDark);
        c.Fill(Circle(17, 17, 15), Radial(12, 12, 18, Hex(0xD9B27A), kBronze), 1.0f);
        c.Fill(Circle(17, 17, 10), Radial(14, 13, 12, Hex(0xE8DCC0), Hex(0x9A8A6A)), 1.0f);
    });
    add("ISpyComb", 588, 428, 42, 18, [](Canvas& c) {
        c.Fill(RoundRect(2, 2, 38, 7, 3), Linear(0, 2, Hex(0xA06A40), 0, 9, Hex(0x6A4028)));
        // Twelve teeth 3 apart; the last ends at 38.6, still under the back, which ends at 40.
        for (int i = 0; i < 12; ++i)
            c.Fill(RoundRect(4.0f + 3 * i, 8, 1.6f, 8, 0.6f), Hex(0x7A4A2A));
    });
    // The mask cuts the lower right corner, 8 columns by 16 rows, from the picture.
    add("ISpySeal", 808, 328, 20, 34, [](Canvas& c) {
        c.Fill(Circle(10, 7, 6), pal::kJade);
        c.Fill(RoundRect(4, 10, 12, 22, 2), Linear(4, 0, Hex(0xC8423A), 16, 0, pal::kRedDark));
    }, [](float x, float y) { return x > 820 && y > 346; });
    add("ISpyBell", 310, 108, 30, 34, [](Canvas& c) {
        c.Fill(Capsule(15, 0, 15, 6, 1.2f), pal::kInk);
        c.Fill(Polygon({15, 5, 26, 14, 28, 28, 2, 28, 4, 14}), Linear(0, 5, pal::kGoldLight, 30, 28, kBronze), 1.0f);
        c.Fill(Circle(15, 30, 3), kBronze);
    });
    // The mask takes the lowest six rows of the right end, from column 136 on, so the flute seems
    // to lie behind something there.
    add("ISpyFlute", 60, 538, 110, 14, [](Canvas& c) {
        c.Fill(Capsule(4, 7, 106, 7, 4.5f), Linear(0, 2, Hex(0xB0925A), 0, 12, Hex(0x7A5A30)));
        for (int i = 0; i < 6; ++i)
            c.Fill(Circle(40.0f + 10 * i, 7, 1.6f), Hex(0x3A2418));
        c.Fill(Capsule(24, 2, 24, 12, 1.0f), WithAlpha(Hex(0x5A3A1A), 0.7f));
    }, [](float x, float y) { return x > 136 && y > 546; });
    add("ISpyJadeRing", 150, 470, 26, 26, [](Canvas& c) {
        c.Fill(Ring(Circle(13, 13, 9), 3.4f), Radial(10, 10, 14, pal::kJadeLight, pal::kJadeDark), 1.0f);
    });
    // Painted by hand as a narrow upright spine with a star, not through Book, so that it can be
    // told from the shelf's own books; its plum is among their colours.
    add("ISpyBook", 931, 327, 22, 100, [](Canvas& c) {
        c.Fill(RoundRect(1, 1, 20, 98, 2), Linear(0, 0, Hex(0x7A4A6A), 22, 0, kPlum));
        c.Fill(Star(11, 40, 7, 3, 8), pal::kGold);
        c.Fill(Capsule(3, 12, 19, 12, 1.0f), pal::kGold);
        c.Fill(Capsule(3, 88, 19, 88, 1.0f), pal::kGold);
    });
    add("ISpyHairpin", 396, 262, 56, 16, [](Canvas& c) {
        c.Fill(Capsule(14, 8, 54, 8, 1.3f), pal::kGold);
        // Five petals 72 degrees apart. Each reaches at most 4.5 + 3.2 = 7.7 from the centre at
        // (9, 8), so the flower stays inside the 16 high box.
        for (int i = 0; i < 5; ++i) {
            const float a = kPi * 2 * i / 5;
            c.Fill(Circle(9 + std::cos(a) * 4.5f, 8 + std::sin(a) * 4.5f, 3.2f), Hex(0xE8A0A8));
        }
        c.Fill(Circle(9, 8, 2.2f), pal::kGold);
    });
    add("ISpyAbacus", 740, 500, 64, 44, [](Canvas& c) {
        c.Fill(Ring(RoundRect(3, 3, 58, 38, 3), 2.4f), kWoodDark);
        c.Fill(Capsule(4, 15, 60, 15, 1.4f), kWoodDark);
        // Six rods 9 apart, from 10 to 55. Each has one red bead above the bar at 15 and three
        // brown ones below it, at 22, 28 and 34.
        for (int r = 0; r < 6; ++r) {
            c.Fill(Capsule(10.0f + 9 * r, 5, 10.0f + 9 * r, 39, 0.6f), Hex(0x3A2418));
            c.Fill(Ellipse(10.0f + 9 * r, 9, 3.6f, 2.6f), pal::kRed);
            for (int b = 0; b < 3; ++b)
                c.Fill(Ellipse(10.0f + 9 * r, 22.0f + 6 * b, 3.6f, 2.6f), Hex(0x9A5A30));
        }
    });
    add("ISpyFeather", 600, 230, 22, 64, [](Canvas& c) {
        c.Fill(Ellipse(11, 26, 8, 24), Linear(0, 0, Hex(0xF0E2C8), 0, 56, Hex(0xB08A68)), 1.2f);
        c.Fill(Capsule(11, 4, 11, 62, 0.8f), Hex(0x7A5A40));
        // Odd barbs go left and even ones right, each sloping 4 down from the shaft.
        for (int i = 0; i < 7; ++i)
            c.Fill(Capsule(11, 10.0f + 6 * i, i % 2 ? 4.0f : 18.0f, 14.0f + 6 * i, 0.5f), WithAlpha(Hex(0x8A6A50), 0.6f));
    });
    return items;
}

// ---------------------------------------------------------------- the garden pavilion

void Pillar(Canvas& c, float x, float top, float bottom)
{
    // x is the left edge, not the middle; the width is fixed at 26.
    c.Fill(RoundRect(x, top, 26, bottom - top, 3), Linear(x, 0, Hex(0xC8423A), x + 26, 0, pal::kRedDark));
}

// Builds the roof as one closed outline between x0 and x1, with y the eaves line and h the height
// of the ridge above it. The tips stick out a tenth of the width on each side: for 20 to 420 they
// lie at -20 and 460.
void CurvedRoof(Canvas& c, float x0, float x1, float y, float h)
{
    const float mid = (x0 + x1) / 2, over = (x1 - x0) * 0.1f;
    std::vector<float> xy{x0 - over, y - h * 0.3f};
    // The square root makes the slope steep at the eaves and flat at the ridge. With y = 150 and h
    // = 110 it climbs from 128 at t = 0 to 40 at t = 1.
    for (int i = 0; i <= 10; ++i) {
        const float t = i / 10.0f;
        xy.push_back(x0 + (mid - x0) * t);
        xy.push_back(y - h * 0.2f - h * 0.8f * std::sqrt(t));
    }
    // The right side is walked from the ridge down, so the points carry on round the outline
    // without crossing it.
    for (int i = 10; i >= 0; --i) {
        const float t = i / 10.0f;
        xy.push_back(x1 - (x1 - mid) * t);
        xy.push_back(y - h * 0.2f - h * 0.8f * std::sqrt(t));
    }
    // Closes the shape through the right tip and back along the eaves to the left.
    xy.insert(xy.end(), {x1 + over, y - h * 0.3f, x1, y, x0, y});
    c.Shadow(Polygon(xy), 0, 8, 10, 0.35f);
    c.Fill(Polygon(xy), Linear(0, y - h, Hex(0x3A6A6A), 0, y, Hex(0x1E3E42)), 1.2f);
    for (int i = 1; i < 14; ++i) {
        const float x = x0 + (x1 - x0) * i / 14.0f;
        // Each tile line tilts away from the middle in proportion to its distance from it; a line
        // at the middle stands upright.
        c.Fill(Capsule(x, y - 2, x + (x - mid) * 0.08f, y - h * 0.55f, 1.0f), WithAlpha(pal::kJadeDark, 0.7f));
    }
    c.Fill(Capsule(x0, y, x1, y, 4), pal::kGold);
}

// x and base are the foot of the stem; its top leans up to 8 to either side. The leaning
// direction, joints and leaves all come from the seed, so stems with different seeds differ.
void Bamboo(Canvas& c, float x, float base, float h, uint32_t seed)
{
    Dice dice(seed);
    c.Fill(Capsule(x, base, x + dice.Range(-8, 8), base - h, 7), Linear(x - 7, 0, pal::kJadeLight, x + 7, 0, pal::kJade));
    // The step is drawn anew after every joint, so the segments vary between 40 and 60.
    for (float y = base - 40; y > base - h; y -= dice.Range(40, 60))
        c.Fill(Capsule(x - 7, y, x + 7, y, 1.4f), pal::kJadeDark);
    for (int i = 0; i < 7; ++i) {
        const float y = base - h * dice.Range(0.3f, 1.0f);
        const float side = dice.Next() < 0.5f ? -1.0f : 1.0f;
        // The leaf's centre is 26 from the stem line and its half length is 26, so its inner tip
        // touches the stem.
        c.Fill(Ellipse(x + side * 26, y, 26, 6), Mix(pal::kJade, pal::kJadeDark, dice.Next()), 1.2f);
    }
}

void Bush(Canvas& c, float cx, float cy, float r, uint32_t seed)
{
    Dice dice(seed);
    c.Fill(Ellipse(cx, cy, r, r * 0.6f), pal::kJadeDark, 2.0f);
    for (int i = 0; i < 40; ++i) {
        const float a = dice.Range(0, 2 * kPi), d = dice.Range(0, r * 0.9f);
        // Blossoms are flattened by 0.55 to suit the body's 0.6. For r = 90 their centres stay
        // within 44.6 of the middle vertically, inside the body's 54.
        const float x = cx + std::cos(a) * d, y = cy + std::sin(a) * d * 0.55f;
        c.Fill(Circle(x, y, dice.Range(4, 8)), Mix(Hex(0xE8A0B8), kPlum, dice.Next() * 0.6f), 1.2f);
    }
}

void Pad(Canvas& c, float cx, float cy, float r)
{
    // The notch runs from the centre to 1.3 r, beyond the rim, so that it cuts the edge right
    // through.
    const Sdf pad = Subtract(Ellipse(cx, cy, r, r * 0.4f), Polygon({cx, cy, cx + r * 1.3f, cy - r * 0.2f, cx + r * 1.3f, cy + r * 0.2f}));
    c.Fill(pad, Linear(cx - r, cy - r, pal::kJadeLight, cx + r, cy + r, pal::kJade), 1.2f);
}

// Paints the garden from far to near: sky and hills, pond, shore, bamboo and lantern, bridge, and
// the pavilion last. Some items rely on exact places here, such as the rail, the roof edge and one
// bamboo stem, so shift those together.
void PavilionBack(Canvas& c)
{
    c.Flood(Linear(0, 0, Darker(pal::kSky, 0.05f), 0, 330, Lighter(pal::kIvory, 0.2f)));
    Glow(c, 760, 90, 160, pal::kGoldLight, 0.5f);
    Cloud(c, 560, 80, 70, 0.8f);
    Cloud(c, 880, 140, 50, 0.7f);
    Mountains(c, 330, 160, 9, Mix(pal::kSkyDeep, pal::kSky, 0.45f));
    Hills(c, 360, 30, 1.1f, pal::kJadeLight, pal::kJade);
    // The pond.
    c.Fill(RoundRect(-4, 430, kW + 8, kH - 426, 0), Linear(0, 430, Lighter(pal::kSkyDeep, 0.3f), 0, kH, pal::kJadeDark));
    // Shared by the ripples, pads, blossoms, reeds and stones. Changing how often one loop draws
    // moves what the later loops paint, while the hidden items stay where they are.
    Dice dice(23);
    for (int i = 0; i < 30; ++i) {
        const float y = dice.Range(440, 700), x = dice.Range(0, kW), len = dice.Range(30, 100);
        c.Fill(Capsule(x, y, x + len, y, 1.2f), WithAlpha(Hex(0xFFFFFF), 0.3f), 1.5f);
    }
    for (int i = 0; i < 16; ++i)
        Pad(c, dice.Range(200, 1000), dice.Range(470, 660), dice.Range(18, 34));
    for (int i = 0; i < 5; ++i) {
        const float x = dice.Range(480, 960), y = dice.Range(500, 640);
        // Five petals 6 apart, with the gold heart laid over them. ISpyLotus repeats this pattern
        // in similar pinks, so it passes for one more blossom.
        for (int k = -2; k <= 2; ++k)
            c.Fill(Ellipse(x + k * 6, y - 8, 5, 12), Hex(0xF4B6C2), 1.2f);
        c.Fill(Ellipse(x, y - 2, 9, 4), pal::kGold, 1.2f);
    }
    // Reeds and stones along the shore.
    for (int i = 0; i < 60; ++i) {
        const float x = dice.Range(420, 1020), base = dice.Range(436, 452), h = dice.Range(16, 46);
        c.Fill(Capsule(x, base, x + dice.Range(-6, 6), base - h, 1.4f), Mix(pal::kJade, Hex(0x8A9A4A), dice.Next()), 1.0f);
    }
    for (int i = 0; i < 14; ++i)
        c.Fill(Ellipse(dice.Range(430, 1010), dice.Range(438, 452), dice.Range(8, 16), dice.Range(4, 7)),
               Mix(Hex(0x9A9A8A), Hex(0x6A6A5A), dice.Next()), 1.0f);
    // Bamboo on the right, bushes and a stone lantern in the middle.
    for (int i = 0; i < 7; ++i)
        Bamboo(c, 800.0f + 32 * i, 440, 360.0f + 40 * (i % 3), 100 + i);
    Bush(c, 530, 390, 90, 5);
    Bush(c, 610, 410, 60, 6);
    c.Fill(RoundRect(660, 400, 50, 34, 3), Hex(0x8A8A80));
    c.Fill(RoundRect(674, 340, 22, 62, 2), Hex(0x9A9A90));
    c.Fill(RoundRect(652, 312, 66, 30, 4), Linear(0, 312, Hex(0xB0B0A6), 0, 342, Hex(0x7A7A70)));
    c.Fill(Polygon({646, 312, 724, 312, 685, 288}), Hex(0x6A6A62), 1.0f);
    // Laid over the lantern's head, so that it appears lit from within.
    Glow(c, 685, 327, 18, pal::kGoldLight, 0.6f);
    // The arched bridge.
    c.Fill(Subtract(Ellipse(600, 470, 190, 50), RoundRect(380, 470, 440, 60, 0)), Hex(0xB8503A), 1.2f);
    c.Fill(Ring(Subtract(Ellipse(600, 470, 190, 50), RoundRect(380, 470, 440, 60, 0)), 1.2f), pal::kRedDark);
    for (int i = 0; i < 9; ++i) {
        const float x = 440.0f + 40 * i;
        const float t = (x - 600) / 190.0f;
        // Solves the arch's ellipse for the height at x, so the posts stand on its curve: about
        // 443 at x = 440 and 420 at x = 600. The max keeps the root defined if a post were put
        // beyond the arch's ends.
        const float y = 470 - 50 * std::sqrt(std::max(0.0f, 1 - t * t));
        c.Fill(Capsule(x, y, x, y - 22, 2), pal::kRedDark);
    }
    // The pavilion on the left: floor, pillars, rail and roof.
    c.Fill(RoundRect(10, 420, 420, 24, 3), Linear(0, 420, Hex(0xB0A08A), 0, 444, Hex(0x7A6A58)));
    // The pillars run from 140 to 422, so both ends overlap: two pixels into the floor painted
    // before them, and ten behind the eaves at 150, painted after.
    Pillar(c, 60, 140, 422);
    Pillar(c, 340, 140, 422);
    for (int i = 0; i < 12; ++i)
        c.Fill(Capsule(90.0f + 21 * i, 420, 90.0f + 21 * i, 388, 2.2f), pal::kRedDark);
    // The rail lies over the tops of the balusters. The watering can's mask follows this line.
    c.Fill(Capsule(86, 388, 340, 388, 4), pal::kRed);
    CurvedRoof(c, 20, 420, 150, 110);
    // Grain comes last here, so it lies over the whole picture, though fainter than in the study.
    Grain(c, 0, 0, kW, kH, 31, 3000, 0.08f);
}

// The garden's items, on the same terms as the study's: shapes in box coordinates, position and
// mask in scene coordinates. Several are coloured and placed to pass for scenery.
std::vector<HiddenItem> PavilionItems()
{
    std::vector<HiddenItem> items;
    auto add = [&](const char* name, int x, int y, int w, int h, std::function<void(Canvas&)> draw,
                   std::function<bool(float, float)> inFront = nullptr) {
        items.push_back(HiddenItem{name, x, y, w, h, std::move(draw), std::move(inFront)});
    };
    // Wings mirrored about x = 18. The box lies within the bush centred on (530, 390), whose pinks
    // and plum the wings share.
    add("ISpyButterfly", 506, 372, 36, 28, [](Canvas& c) {
        c.Fill(Ellipse(10, 10, 9, 8), Radial(10, 10, 10, Hex(0xF4C6D2), kPlum), 1.0f);
        c.Fill(Ellipse(26, 10, 9, 8), Radial(26, 10, 10, Hex(0xF4C6D2), kPlum), 1.0f);
        c.Fill(Ellipse(12, 21, 6, 5), Hex(0xC88AA0), 1.0f);
        c.Fill(Ellipse(24, 21, 6, 5), Hex(0xC88AA0), 1.0f);
        c.Fill(Capsule(18, 6, 18, 24, 1.4f), pal::kInk);
    });
    // The wings are partly transparent; DrawPlacedItem keeps that alpha, so the scene shows
    // through them in the game's picture.
    add("ISpyDragonfly", 836, 220, 44, 30, [](Canvas& c) {
        c.Fill(Capsule(6, 15, 40, 15, 2.0f), pal::kJadeDark);
        c.Fill(Ellipse(16, 8, 9, 4), WithAlpha(pal::kJadeLight, 0.8f), 1.0f);
        c.Fill(Ellipse(16, 22, 9, 4), WithAlpha(pal::kJadeLight, 0.8f), 1.0f);
        c.Fill(Ellipse(26, 8, 8, 3.5f), WithAlpha(pal::kJadeLight, 0.8f), 1.0f);
        c.Fill(Ellipse(26, 22, 8, 3.5f), WithAlpha(pal::kJadeLight, 0.8f), 1.0f);
        c.Fill(Circle(6, 15, 3.5f), pal::kJade);
    });
    add("ISpyFrog", 236, 516, 34, 26, [](Canvas& c) {
        c.Fill(Ellipse(17, 16, 14, 9), Linear(0, 6, Hex(0x7AB05A), 0, 26, Hex(0x3E6A2E)), 1.0f);
        c.Fill(Circle(10, 8, 4), Hex(0x7AB05A));
        c.Fill(Circle(24, 8, 4), Hex(0x7AB05A));
        c.Fill(Circle(10, 8, 1.6f), pal::kInk);
        c.Fill(Circle(24, 8, 1.6f), pal::kInk);
    });
    add("ISpyKite", 940, 40, 40, 56, [](Canvas& c) {
        c.Fill(Polygon({20, 2, 38, 20, 20, 40, 2, 20}), Linear(0, 2, Hex(0xC8423A), 0, 40, pal::kRedDark), 1.0f);
        c.Fill(Capsule(20, 2, 20, 40, 0.8f), pal::kGold);
        c.Fill(Capsule(2, 20, 38, 20, 0.8f), pal::kGold);
        c.Fill(Capsule(20, 40, 14, 54, 0.8f), pal::kInk);
    });
    add("ISpyParasol", 92, 300, 56, 56, [](Canvas& c) {
        // The rectangle keeps the part of the disc above y = 30, which makes the dome.
        c.Fill(Intersect(Circle(28, 30, 26), RoundRect(0, 0, 56, 30, 0)), Radial(28, 30, 26, pal::kIvory, Hex(0xD8704A)), 1.0f);
        for (int i = 0; i < 5; ++i) {
            // The half step centres the five ribs in the upper half turn; i = 2 points straight
            // up.
            const float a = kPi + kPi * (i + 0.5f) / 5;
            c.Fill(Capsule(28, 30, 28 + std::cos(a) * 25, 30 + std::sin(a) * 25, 0.6f), WithAlpha(pal::kRedDark, 0.7f));
        }
        c.Fill(Capsule(28, 6, 28, 54, 1.3f), kWoodDark);
    }, [](float x, float y) { return y > 388 - 2 && y < 392 && x > 86; });
    // The cord begins at 152, within the gold eaves line drawn at 150 with a radius of 4, so the
    // lantern hangs from the roof.
    add("ISpyLantern", 232, 152, 26, 42, [](Canvas& c) {
        c.Fill(Capsule(13, 0, 13, 6, 0.8f), pal::kInk);
        c.Fill(Ellipse(13, 22, 11, 14), Radial(10, 18, 14, Hex(0xFF8A5C), pal::kRed), 1.0f);
        c.Fill(RoundRect(7, 6, 12, 3, 1), pal::kGold);
        c.Fill(RoundRect(7, 35, 12, 3, 1), pal::kGold);
        c.Fill(Capsule(13, 38, 13, 41, 1.0f), pal::kGold);
    });
    add("ISpyLotus", 640, 586, 40, 28, [](Canvas& c) {
        for (int k = -2; k <= 2; ++k)
            c.Fill(Ellipse(20 + k * 6, 12, 5, 11), Linear(0, 0, Hex(0xFFE0E8), 0, 24, Hex(0xE890A8)), 1.0f);
        c.Fill(Ellipse(20, 20, 12, 5), pal::kGold, 1.0f);
    });
    add("ISpySnail", 696, 382, 30, 22, [](Canvas& c) {
        c.Fill(Capsule(3, 19, 27, 19, 2.5f), Hex(0xC8B08A));
        c.Fill(Circle(14, 11, 9), Radial(12, 9, 10, Hex(0xC89A6A), Hex(0x7A5030)), 1.0f);
        c.Fill(Ring(Circle(14, 11, 4.5f), 1.0f), Hex(0x5A3A20));
        c.Fill(Capsule(26, 18, 28, 10, 0.8f), Hex(0xC8B08A));
    });
    // Sits on the right slope of the roof: the belly ends at 48 + 25 = 73, and the slope there is
    // at about 65.
    add("ISpyBird", 300, 48, 40, 28, [](Canvas& c) {
        c.Fill(Ellipse(18, 16, 13, 9), Linear(0, 6, kDusk, 0, 26, Hex(0x2A3A54)), 1.0f);
        c.Fill(Circle(30, 10, 6), kDusk);
        c.Fill(Polygon({35, 9, 40, 11, 35, 13}), pal::kGold, 1.0f);
        c.Fill(Polygon({6, 14, 0, 8, 2, 20}), kDusk, 1.0f);
        c.Fill(Circle(31, 9, 1.2f), pal::kIvory);
        c.Fill(Ellipse(18, 18, 7, 4), Hex(0xE8A88A), 1.0f);
    });
    // The mask cuts rows 386 to 391 across the whole can, where the rail at 388 passes, so the can
    // seems to stand behind it.
    add("ISpyWateringCan", 170, 384, 44, 32, [](Canvas& c) {
        c.Fill(RoundRect(8, 10, 24, 20, 4), Linear(8, 0, Hex(0xC89A5A), 32, 0, kBronze));
        c.Fill(Capsule(30, 24, 42, 8, 2.0f), kBronze);
        c.Fill(Ring(Ellipse(12, 10, 8, 8), 1.4f), kBronze);
    }, [](float, float y) { return y > 386 && y < 392; });
    // The body ends at 358 + 31 = 389, which puts the pot on the rail.
    add("ISpyTeapot", 268, 358, 40, 32, [](Canvas& c) {
        c.Fill(Ellipse(20, 20, 14, 11), Radial(16, 16, 16, pal::kJadeLight, pal::kJadeDark), 1.0f);
        c.Fill(Capsule(32, 18, 39, 10, 2.2f), pal::kJadeDark);
        c.Fill(Ring(Ellipse(6, 20, 5, 6), 1.6f), pal::kJadeDark);
        c.Fill(Circle(20, 8, 3), pal::kGold);
    });
    add("ISpyPinwheel", 600, 330, 32, 48, [](Canvas& c) {
        c.Fill(Capsule(16, 16, 16, 47, 1.2f), kWoodDark);
        // Four blades a quarter turn apart, each a triangle from the hub to a point at 15 and
        // another 0.9 radians on at 10; the uneven lengths suggest turning. Pink and gold
        // alternate.
        for (int i = 0; i < 4; ++i) {
            const float a = kPi / 2 * i;
            c.Fill(Polygon({16, 16, 16 + std::cos(a) * 15, 16 + std::sin(a) * 15, 16 + std::cos(a + 0.9f) * 10,
                            16 + std::sin(a + 0.9f) * 10}),
                   i % 2 ? Hex(0xE8A0B8) : pal::kGoldLight, 1.0f);
        }
        c.Fill(Circle(16, 16, 2), pal::kRed);
    });
    add("ISpySandal", 630, 408, 38, 16, [](Canvas& c) {
        c.Fill(Ellipse(19, 10, 17, 5), Linear(0, 5, Hex(0xC89A6A), 0, 15, Hex(0x8A6040)), 1.0f);
        c.Fill(Ring(Ellipse(16, 7, 7, 4), 1.2f), pal::kRed);
    });
    add("ISpyFish", 400, 596, 50, 24, [](Canvas& c) {
        c.Fill(Ellipse(22, 12, 16, 8), Linear(0, 4, Hex(0xF2A05A), 0, 20, Hex(0xC8602A)), 1.0f);
        c.Fill(Polygon({36, 12, 48, 3, 48, 21}), Hex(0xE8884A), 1.0f);
        c.Fill(Circle(14, 10, 3), pal::kIvory);
        c.Fill(Circle(10, 10, 1.4f), pal::kInk);
    });
    add("ISpyAcorn", 776, 416, 16, 20, [](Canvas& c) {
        c.Fill(Ellipse(8, 13, 6, 7), Linear(0, 6, Hex(0xB07A40), 0, 20, Hex(0x7A4A20)), 1.0f);
        c.Fill(Ellipse(8, 6, 7, 4), Hex(0x6A4A2A), 1.0f);
        c.Fill(Capsule(8, 1, 9, 4, 1.0f), Hex(0x4A2A1A));
    });
    add("ISpyLeaf", 730, 496, 40, 30, [](Canvas& c) {
        c.Fill(Star(20, 14, 14, 6, 5, -kPi / 2), Linear(0, 0, pal::kGold, 0, 30, pal::kRed), 1.2f);
        c.Fill(Capsule(20, 14, 20, 29, 1.0f), pal::kRedDark);
    });
    add("ISpyBowl", 372, 404, 36, 20, [](Canvas& c) {
        // Only the ellipse's part below y = 6 is kept, which gives a flat rim and a round bottom.
        c.Fill(Intersect(Ellipse(18, 6, 16, 14), RoundRect(0, 6, 36, 14, 0)), Linear(0, 6, pal::kIvory, 0, 20, Hex(0x9AB0C8)), 1.0f);
        c.Fill(Capsule(4, 11, 32, 11, 1.0f), kDusk);
    });
    // The mask removes columns 889 to 902, the width of the bamboo stem whose foot is at 800 + 32
    // * 3 = 896 with a radius of 7. The basket thus appears behind that stem, and the two must
    // move together.
    add("ISpyBasket", 880, 396, 46, 36, [](Canvas& c) {
        c.Fill(Ring(Ellipse(23, 14, 14, 12), 1.8f), Hex(0x9A7A48));
        c.Fill(Polygon({3, 16, 43, 16, 38, 34, 8, 34}), Linear(0, 16, Hex(0xC8A068), 0, 34, Hex(0x8A6A3A)), 1.0f);
        for (int i = 0; i < 3; ++i)
            c.Fill(Capsule(6, 21.0f + 5 * i, 40, 21.0f + 5 * i, 0.7f), WithAlpha(Hex(0x5A4028), 0.7f));
    }, [](float x, float) { return x > 889 && x < 903; });
    return items;
}

// The scene drawn once per run, for the items to take their colours from.
const Canvas& SceneOf(const HiddenRoom& room)
{
    static std::map<std::string, std::unique_ptr<Canvas>> scenes;
    // Keyed by folder, so two rooms must not share one. A first lookup creates a null entry, which
    // is filled at once. The canvases live on the heap until the program ends, so a returned
    // reference stays valid when another room is added.
    auto& scene = scenes[room.folder];
    if (scene == nullptr) {
        scene = std::make_unique<Canvas>(kW, kH);
        room.back(*scene);
    }
    return *scene;
}

// Draws the item and settles it into its place: a quarter of its colour
// becomes the scene's colour behind it, and whatever the scene puts in
// front of it is cut away.
void DrawPlacedItem(Canvas& c, const HiddenRoom& room, const HiddenItem& item)
{
    item.draw(c);
    const Canvas& scene = SceneOf(room);
    c.Recolour([&](int x, int y, const Rgba& p) {
        // An item box reaching over the scene's edge takes the nearest edge pixel instead of
        // reading outside the canvas.
        const int sx = std::min(kW - 1, std::max(0, item.x + x)), sy = std::min(kH - 1, std::max(0, item.y + y));
        // 0.22 is the scene's share: an item channel of 200 over a scene value of 100 becomes 178.
        Rgba out = Mix(p, scene.At(sx, sy), 0.22f);
        // The mix is for colour only. Restoring the item's own alpha keeps its unpainted
        // surroundings clear and its soft edges soft.
        out.a = p.a;
        // The mask is asked at the pixel's centre in scene coordinates, hence the half. A limit
        // such as x > 889 therefore includes column 889, whose centre is 889.5.
        if (item.inFront && item.inFront(static_cast<float>(item.x + x) + 0.5f, static_cast<float>(item.y + y) + 0.5f))
            out.a = 0;
        return out;
    });
}

// Expects the 1024x128 canvas that ISpyImages asks for. The grain is laid before the ivory box, so
// it roughens the wood alone.
void ISpyPanel(Canvas& c)
{
    // A wooden shelf under the room: the ivory box of names (ui/ISpy.txt
    // lays them out from 636 of the screen, the panel's 4 to 78), and below
    // it the bare wood where the board's Hint, Skip and Menu stand.
    c.Flood(Linear(0, 0, Hex(0x5A3A2A), 0, 128, Hex(0x2E1A12)));
    Grain(c, 0, 0, 1024, 128, 91, 1500, 0.15f);
    Panel(c, 44, 4, 936, 74, 12, false, pal::kIvory);
    c.Fill(Capsule(0, 2, 1024, 2, 2.5f), pal::kGold);
    c.Fill(Capsule(0, 126, 1024, 126, 1.5f), WithAlpha(pal::kGold, 0.6f));
}

} // namespace

// The table of rooms: folder, background painter and items. The folder serves both as the path
// prefix of the pictures and as SceneOf's key. Each call builds a new table.
std::vector<HiddenRoom> HiddenRooms()
{
    return {
        HiddenRoom{"images/minigames/ispy1/", StudyBack, StudyItems()},
        HiddenRoom{"images/minigames/ispy2/", PavilionBack, PavilionItems()},
    };
}

// Lists, for each room, its background and then one picture per item, with the panel at the end.
// No drawing happens here; it waits until a spec's callback is run.
std::vector<ImageSpec> ISpyImages()
{
    std::vector<ImageSpec> specs;
    // Static because the callbacks below hold references to these rooms and items and run after
    // this function has returned; a local table would be gone by then.
    static const std::vector<HiddenRoom> rooms = HiddenRooms();
    for (const HiddenRoom& room : rooms) {
        // Copies the kept scene instead of painting it again, so the background matches the pixels
        // that the items were tinted from.
        specs.push_back(ImageSpec{"", room.folder + "back.png", kW, kH, 1, [&room](Canvas& c) { c.Draw(SceneOf(room), 0, 0); }});
        // The picture has the item's box size, so it belongs at item.x, item.y on the background.
        for (const HiddenItem& item : room.items)
            specs.push_back(ImageSpec{"", room.folder + item.name + ".png", item.w, item.h, 1,
                                      [&room, &item](Canvas& c) { DrawPlacedItem(c, room, item); }});
    }
    specs.push_back(ImageSpec{"", "images/minigames/ispy1/ispypanel.png", 1024, 128, 1, ISpyPanel});
    return specs;
}

} // namespace datagen
