#include "tools/datagen/ArtMap.h"

#include "tools/datagen/ArtCharacters.h"
#include "tools/datagen/ArtShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace datagen {

namespace {

constexpr float kMapWidth = 2048.0f;
constexpr float kMapHeight = 768.0f;

// The points of the roads in tools/trajectories/road.txt, stage after stage,
// so the path drawn is the one she walks.
const std::vector<float>& RoadPoints()
{
    static const std::vector<float> points = {
        90,   640, 170,  612, 250,  626, 330,  596, 410,  566, 490,  540, 570,  552, 650,  526, 740,  508,
        830,  502, 900,  474, 960,  440, 1040, 452, 1120, 424, 1200, 450, 1290, 482, 1380, 470, 1460, 500,
        1530, 472, 1590, 434, 1660, 404, 1730, 382, 1800, 402, 1860, 440, 1920, 470, 1962, 502};
    return points;
}

// The top edge of the river along the bottom of the map.
float RiverTop(float x) { return 712.0f + 12.0f * std::sin(x / 150.0f) + 6.0f * std::sin(x / 57.0f); }

void Pavilion(Canvas& c, float x, float base, float w, const Rgba& roof)
{
    c.Fill(RoundRect(x - w * 0.4f, base - w * 0.55f, w * 0.8f, w * 0.55f, 2), pal::kIvory);
    for (int i = 0; i < 3; ++i)
        c.Fill(Capsule(x - w * 0.3f + i * w * 0.3f, base - w * 0.5f, x - w * 0.3f + i * w * 0.3f, base, 2.5f), pal::kRed);
    c.Fill(Polygon({x - w * 0.62f, base - w * 0.5f, x + w * 0.62f, base - w * 0.5f, x + w * 0.3f, base - w * 0.85f, x - w * 0.3f,
                    base - w * 0.85f}),
           roof);
    c.Fill(Capsule(x - w * 0.66f, base - w * 0.5f, x + w * 0.66f, base - w * 0.5f, 2), pal::kGold);
}

void Landmarks(Canvas& c)
{
    // The pond with its lotus leaves, near the start of the road.
    c.Fill(Ellipse(260, 676, 110, 22), Linear(0, 654, pal::kSky, 0, 698, pal::kSkyDeep), 1.5f);
    for (int i = 0; i < 6; ++i)
        c.Fill(Circle(190.0f + i * 26.0f, 672.0f + (i % 2) * 8.0f, 7), pal::kJade);
    c.Fill(Circle(242, 670, 5), Hex(0xF2A7B8));
    // The lantern bridge over a stream.
    c.Fill(Intersect(Ring(Circle(740, 560, 60), 6), RoundRect(670, 480, 140, 72, 0)), pal::kRed);
    for (const float lx : {700.0f, 780.0f}) {
        c.Fill(Capsule(lx, 508, lx, 486, 1.5f), pal::kInk);
        Glow(c, lx, 480, 16, pal::kGoldLight, 0.7f);
        c.Fill(Ellipse(lx, 480, 6, 8), pal::kRed);
    }
    // The tea terraces: rows of bushes on the slope.
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < 7; ++i)
            c.Fill(Ellipse(930.0f + i * 24.0f + row * 10.0f, 380.0f + row * 20.0f, 12, 7), Mix(pal::kJade, pal::kJadeLight, 0.3f));
    // The scholar's pavilion behind its wall.
    c.Fill(RoundRect(1300, 520, 180, 14, 3), pal::kIvoryShade);
    Pavilion(c, 1390, 520, 90, pal::kJadeDark);
    // The mountain shrine near the crest; its incense smoke drifts above it.
    Pavilion(c, 1712, 372, 60, pal::kRedDark);
    // The Great Tree in its hollow.
    c.Fill(Capsule(1975, 520, 1968, 380, 14), Hex(0x6B4A32));
    for (int i = 0; i < 9; ++i) {
        const float a = i * 0.7f;
        c.Fill(Circle(1970 + 60 * std::cos(a), 350 + 40 * std::sin(a), 42), Mix(pal::kJade, Hex(0xF2A7B8), 0.15f * (i % 3)));
    }
}

void WholeMap(Canvas& c)
{
    const float w = kMapWidth, h = kMapHeight;
    c.Flood(Linear(0, 0, Lighter(pal::kSky, 0.35f), 0, h * 0.6f, pal::kIvory));
    Mountains(c, h * 0.36f, h * 0.2f, 17, Mix(pal::kSkyDeep, pal::kIvory, 0.45f));
    Hills(c, h * 0.5f, h * 0.07f, 1.0f, Mix(pal::kJadeLight, pal::kIvory, 0.3f), Mix(pal::kJadeLight, pal::kJade, 0.4f));
    Hills(c, h * 0.66f, h * 0.05f, 2.6f, pal::kJadeLight, Mix(pal::kJadeLight, pal::kJade, 0.6f));
    // A faint brushed texture over the grass.
    Dice dice(23);
    for (int i = 0; i < 260; ++i) {
        const float x = dice.Range(0, w), y = dice.Range(h * 0.45f, h * 0.95f);
        c.Fill(Capsule(x, y, x + dice.Range(8, 22), y - dice.Range(1, 4), 0.8f), WithAlpha(pal::kJadeDark, 0.12f));
    }
    Landmarks(c);
    // Mei's road: a sandy path with a darker edge.
    const std::vector<float>& road = RoadPoints();
    for (size_t i = 0; i + 3 < road.size(); i += 2)
        c.Fill(Capsule(road[i], road[i + 1] + 2, road[i + 2], road[i + 3] + 2, 9), WithAlpha(Hex(0x8A6A44), 0.6f));
    for (size_t i = 0; i + 3 < road.size(); i += 2)
        c.Fill(Capsule(road[i], road[i + 1], road[i + 2], road[i + 3], 7), Mix(pal::kIvoryShade, pal::kGold, 0.25f));
    // Pines along the way, the lower ones in front.
    std::vector<std::array<float, 3>> pines;
    for (int i = 0; i < 26; ++i)
        pines.push_back({dice.Range(0, w), dice.Range(h * 0.5f, h * 0.88f), dice.Range(36, 70)});
    std::sort(pines.begin(), pines.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    for (const auto& p : pines) {
        // Not on the road's own line.
        bool nearRoad = false;
        for (size_t i = 0; i + 1 < road.size(); i += 2)
            nearRoad = nearRoad || (std::fabs(road[i] - p[0]) < 70 && std::fabs(road[i + 1] - p[1]) < 60);
        if (!nearRoad)
            Pine(c, p[0], p[1], p[2], pal::kJade);
    }
    // The bank of the river, then the river itself left open.
    c.Fill(Sdf{[](float x, float y) { return RiverTop(x) - y - 4; }, 0, 680, w, h}, Hex(0x8A6A44), 3.0f, 0.6f);
    c.MultiplyAlpha([](float x, float y) { return std::clamp(RiverTop(x) - y, 0.0f, 1.0f); });
}

void WaterCell(Canvas& c, bool deep)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (deep)
        c.Flood(Linear(0, 0, pal::kSkyDeep, 0, h, Darker(pal::kSkyDeep, 0.35f)));
    // Ripples that meet themselves at the cell's edges, so the cells tile.
    for (int row = 0; row < 3; ++row) {
        const float y = h * (0.2f + 0.3f * row);
        for (int k = -1; k <= 2; ++k) {
            const float x = (deep ? 0.0f : w * 0.5f) + k * w * 0.5f + row * w * 0.17f;
            c.Fill(Capsule(x, y, x + w * 0.22f, y, 1.3f), WithAlpha(deep ? pal::kSky : Hex(0xFFFFFF), deep ? 0.35f : 0.55f));
        }
    }
}

void SmokeCell(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(Circle(w * 0.45f, h * 0.3f, w * 0.22f), WithAlpha(Hex(0xF4F1EA), 0.45f), 6.0f);
    c.Fill(Circle(w * 0.58f, h * 0.78f, w * 0.16f), WithAlpha(Hex(0xF4F1EA), 0.35f), 5.0f);
}

void HeroineFrame(Canvas& c, int frame)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float lift[] = {1.0f, 1.25f, 1.0f, 0.75f};
    Wing(c, w / 2, h * 0.36f, w * 0.44f, lift[frame % 4], true, pal::kJadeLight, 0.8f);
    Wing(c, w / 2, h * 0.36f, w * 0.44f, lift[frame % 4], false, pal::kJadeLight, 0.8f);
    Girl(c, w / 2, h * 0.04f, h * 0.94f, pal::kRed, 0.3f * static_cast<float>(frame % 2));
}

void ScrollArrow(Canvas& c, bool right, bool bright)
{
    const float w = static_cast<float>(c.Width());
    const Sdf arrow = Polygon({w * 0.08f, w * 0.5f, w * 0.5f, w * 0.1f, w * 0.5f, w * 0.33f, w * 0.9f, w * 0.33f, w * 0.9f,
                               w * 0.67f, w * 0.5f, w * 0.67f, w * 0.5f, w * 0.9f});
    if (bright)
        Glow(c, w / 2, w / 2, w / 2, pal::kGoldLight, 0.6f);
    c.Shadow(arrow, 0, 2, 3, 0.4f);
    c.Fill(arrow, pal::kGold);
    c.Fill(Sdf{[arrow](float x, float y) { return arrow(x, y) + 3; }, arrow.x0, arrow.y0, arrow.x1, arrow.y1},
           Linear(0, 0, bright ? Lighter(pal::kRed, 0.3f) : pal::kRed, 0, w, pal::kRedDark));
    if (right)
        c.Mirror();
}

void ListBack(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, Hex(0x3C3F6E), 0, h, Hex(0x5A3A5E)));
    // Faint tiles scattered like paper texture.
    Dice dice(31);
    for (int i = 0; i < 40; ++i)
        Tile(c, dice.Range(0, w), dice.Range(0, h), 36, 46, i % 4, 0.06f);
    // The lacquer panel under the chosen level's labels.
    c.Shadow(RoundRect(180, 540, w - 360, 112, 18), 0, 4, 8, 0.4f);
    c.Fill(RoundRect(180, 540, w - 360, 112, 18), Linear(0, 540, pal::kRed, 0, 652, pal::kRedDark));
    c.Fill(Ring(RoundRect(186, 546, w - 372, 100, 14), 1.2f), pal::kGold);
    Frame(c, 20);
}

void Card(Canvas& c, int look)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // 0 unchecked, 1 checked, 2 under the pointer, 3 locked.
    const Rgba face = look == 3 ? Mix(pal::kIvoryShade, Hex(0x8C8478), 0.5f) : look == 2 ? Lighter(pal::kIvory, 0.4f) : pal::kIvory;
    if (look == 1)
        Glow(c, w / 2, h / 2, w * 0.55f, pal::kGoldLight, 0.8f);
    Panel(c, 8, 8, w - 16, h - 16, 16, false, face);
    c.Fill(RoundRect(20, 18, w - 40, 28, 10), look == 1 ? pal::kRed : look == 3 ? Hex(0x7A726A) : pal::kJade);
    // The inset the preview is drawn into (207 x 125 at 31, 54).
    c.Fill(RoundRect(27, 50, 215, 133, 6), look == 3 ? Hex(0x6E675F) : Mix(pal::kJadeDark, pal::kInk, 0.3f));
    if (look == 3) {
        // A small lock: the level is not open yet.
        c.Fill(Ring(Circle(w / 2, 104, 14), 3), pal::kGold);
        c.Fill(RoundRect(w / 2 - 18, 106, 36, 30, 5), pal::kGold);
    }
    if (look == 1)
        c.Fill(Ring(RoundRect(10, 10, w - 20, h - 20, 15), 2), pal::kRed);
}

} // namespace

void MapFrame(Canvas& c)
{
    Frame(c, 28);
    // The stage's number and name are written at the top in cream and gold
    // (ui/map.txt, y 34 to 94); under them hangs a lacquered plaque from the
    // frame, so they read over the pale sky of every stage.
    const float w = static_cast<float>(c.Width());
    const Sdf plaque = RoundRect(w / 2 - 280, 20, 560, 82, 20);
    c.Shadow(plaque, 0, 4, 8, 0.4f);
    c.Fill(plaque, Linear(0, 20, pal::kGoldLight, 0, 102, pal::kGold));
    c.Fill(RoundRect(w / 2 - 274, 26, 548, 70, 15), Linear(0, 26, pal::kRed, 0, 96, pal::kRedDark));
    c.Fill(Ring(RoundRect(w / 2 - 266, 31, 532, 60, 11), 1.0f), WithAlpha(pal::kGoldLight, 0.7f));
    // Cords to the frame at both ends.
    for (const float x : {w / 2 - 240, w / 2 + 240})
        c.Fill(Circle(x, 28, 5), Radial(x - 1, 26, 6, pal::kGoldLight, pal::kGold));
}

void MapHalf(Canvas& c, int half)
{
    Canvas whole(static_cast<int>(kMapWidth), static_cast<int>(kMapHeight));
    WholeMap(whole);
    c.Draw(whole, -half * c.Width(), 0);
}

std::vector<ImageSpec> MapImages()
{
    std::vector<ImageSpec> images;
    images.push_back(ImageSpec{"", "images/map/waves.png", 128, 40, 1, [](Canvas& c) { WaterCell(c, false); }});
    images.push_back(ImageSpec{"", "images/map/waves2.png", 128, 40, 1, [](Canvas& c) { WaterCell(c, true); }});
    images.push_back(ImageSpec{"", "images/map/smoke.png", 48, 64, 1, SmokeCell});
    images.push_back(ImageSpec{"", "images/map/cloud.png", 320, 160, 1, [](Canvas& c) {
                                   Cloud(c, 110, 90, 70, 0.8f);
                                   Cloud(c, 200, 80, 80, 0.8f);
                               }});
    images.push_back(ImageSpec{"", "images/map/tiarel.png", 56 * 4, 84, 1, Cells(4, HeroineFrame)});
    images.push_back(ImageSpec{"", "images/map/arrow_left.png", 64, 64, 1, [](Canvas& c) { ScrollArrow(c, false, false); }});
    images.push_back(ImageSpec{"", "images/map/arrow_left_over.png", 64, 64, 1, [](Canvas& c) { ScrollArrow(c, false, true); }});
    images.push_back(ImageSpec{"", "images/map/arrow_right.png", 64, 64, 1, [](Canvas& c) { ScrollArrow(c, true, false); }});
    images.push_back(ImageSpec{"", "images/map/arrow_right_over.png", 64, 64, 1, [](Canvas& c) { ScrollArrow(c, true, true); }});
    images.push_back(ImageSpec{"", "images/simple/back.png", 1024, 768, 1, ListBack});
    images.push_back(ImageSpec{"", "images/simple/card.png", 270 * 4, 200, 1, Cells(4, Card)});
    return images;
}

} // namespace datagen
