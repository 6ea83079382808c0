// A frame on the 3D road redrawn in areas (Graphics::LimitTo, one area at a
// time, over what the last frame left) must be the frame redrawn whole,
// pixel for pixel: each kind of 3D draw, drawn once whole and once in pieces
// whose edges cut through it, on both of the road's renderers. Where the
// device cannot promise that for a draw it says so (InexactLimitedDraws),
// and whoever redraws areas draws that frame whole instead.
#include "DisplayTestSupport.h"
#include "core/Matrix.h"
#include "platform/display/Direct3D.h"

#include <functional>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace d3dareadrawtest {

using namespace Korvo;
using namespace displaytest;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

uint32_t PhotoPixel(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 11 & 0xFF) << 16 | uint32_t(y * 13 & 0xFF) << 8 | uint32_t((x ^ y) * 7 & 0xFF);
}

// Soft edges and a see-through band, as sprites and glows have.
uint32_t SpritePixel(int x, int y)
{
    const uint32_t a = x < 3 ? 0u : (y < 5 ? uint32_t(40 * y + 20) : 255u);
    return a << 24 | uint32_t((200 - x * 5) & 0xFF) << 16 | uint32_t(y * 9 & 0xFF) << 8 | 0x60u;
}

// What the last frame left on the screen: every pixel its own.
uint32_t PriorPixel(int x, int y)
{
    return 0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | uint32_t(x * 7 & 0xFF);
}

struct Pictures {
    MemoryImage* photo;  // opaque, 48 x 36
    MemoryImage* sprite; // with alpha, 26 x 22
    DDInterface* display;
};

using Draw = std::function<void(Graphics&, const Pictures&)>;

// Pieces of the screen with edges that cut through every draw below.
std::vector<Rect> Pieces()
{
    const int xs[] = {0, 23, 57, 58, 91, 131, kW};
    const int ys[] = {0, 17, 44, 71, 72, 99, kH};
    std::vector<Rect> pieces;
    for (int j = 0; j + 1 < int(std::size(ys)); ++j)
        for (int i = 0; i + 1 < int(std::size(xs)); ++i)
            pieces.push_back(Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]));
    return pieces;
}

struct Outcome {
    platform::HeadlessFrame frame;
    uint64_t inexact = 0;
};

// The frame after `draw` ran over the prior frame, whole (no pieces) or
// once for each piece, limited to it.
Outcome DrawFrame(const DisplayRoad& road, const Draw& draw, const std::vector<Rect>& pieces)
{
    platform::HeadlessHostSettings settings = HostOf(kW, kH);
    settings.deviceRenderer = road.deviceRenderer;
    platform::HeadlessHost host(settings);
    platform::ScopedCurrentHost current(&host);
    platform::Direct3DConfig config;
    config.memoryRenderer = road.memoryRenderer;
    platform::ScopedDirect3DConfig scoped(config);

    TestApp app;
    app.mWidth = kW;
    app.mHeight = kH;
    Outcome outcome;
    {
        DDInterface display(&app);
        app.mDDInterface = &display;
        display.mIs3D = true;
        const int window = 0;
        EXPECT_EQ(display.Init(&window, true), 0) << display.mErrorText;
        EXPECT_TRUE(display.mIs3D);
        auto prior = Owned(MakeImage(kW, kH, PriorPixel), app);
        auto photo = Owned(MakeImage(48, 36, PhotoPixel), app);
        auto sprite = Owned(MakeImage(26, 22, SpritePixel), app);
        prior->mTextureFlags = 8; // 32-bit textures: every channel kept
        photo->mTextureFlags = 8;
        sprite->mTextureFlags = 8;
        const Pictures pictures{photo.get(), sprite.get(), &display};
        DDImage* screen = display.GetScreenImage();
        {
            Graphics g(screen);
            g.DrawImage(prior.get(), 0, 0);
        }
        EXPECT_TRUE(display.Redraw());
        const uint64_t before = screen->InexactLimitedDraws();
        if (pieces.empty()) {
            Graphics g(screen);
            draw(g, pictures);
        }
        for (const Rect& piece : pieces) {
            Graphics g(screen);
            g.LimitTo(piece);
            draw(g, pictures);
        }
        outcome.inexact = screen->InexactLimitedDraws() - before;
        EXPECT_TRUE(display.Redraw());
        outcome.frame = host.LastFrame();
        display.Cleanup();
        app.mDDInterface = nullptr;
    }
    return outcome;
}

// Textured triangles are the display's own draw (no Graphics call makes
// them): told the limit as Graphics tells it.
void TexturedTriangles(Graphics& g, const Pictures& p, const Color& color, int mode)
{
    const TriVertex tris[3][3] = {
        {{0, 0, 0, 0, 0xFFFF8040u}, {70.5f, 8, 1, 0, 0x80FFFFFFu}, {12, 60.25f, 0, 1, 0xFF40C0FFu}},
        {{70.5f, 8, 1, 0, 0}, {90, 75, 1, 1, 0xC0FFFFFFu}, {12, 60.25f, 0, 1, 0}},
        {{100, -10, 0.2f, 0.1f, 0}, {150, 30, 0.9f, 0.5f, 0}, {110, 130, 0.3f, 1, 0}},
    };
    p.display->mD3DInterface->SetDrawLimit(g.IsLimited() ? &g.mLimit : nullptr);
    p.display->mD3DInterface->BlitTexturedTriangles(tris, 3, color, mode, p.photo, 7.0f, 9.0f, true);
}

struct Case {
    const char* name;
    Draw draw;
    // The renderer may take the draw for copies of rectangles it rounds
    // where a limit cuts them: the device may own up to it.
    bool mayOwnUp = false;
};

const Case kCases[] = {
    {"a picture one texel a pixel", [](Graphics& g, const Pictures& p) { g.DrawImage(p.photo, 13, 9); }},
    {"a see-through picture, tinted",
     [](Graphics& g, const Pictures& p) {
         g.SetColorizeImages(true);
         g.SetColor(Color(255, 200, 100, 180));
         g.DrawImage(p.sprite, 30, 40);
         g.DrawImage(p.photo, 80, 60);
     }},
    {"an added picture",
     [](Graphics& g, const Pictures& p) {
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         g.DrawImage(p.sprite, 50, 30);
         g.DrawImage(p.photo, 70, 50);
     }},
    {"pictures partly off the screen",
     [](Graphics& g, const Pictures& p) {
         g.DrawImage(p.photo, 140, 100);
         g.DrawImage(p.sprite, -10, -7);
     }},
    {"a nearest stretch",
     [](Graphics& g, const Pictures& p) {
         g.SetFastStretch(true);
         g.DrawImage(p.photo, Rect(10, 8, 131, 97), Rect(0, 0, 48, 36));
     }},
    {"a filtered stretch",
     [](Graphics& g, const Pictures& p) {
         g.SetFastStretch(false);
         g.DrawImage(p.photo, Rect(10, 8, 131, 97), Rect(3, 2, 40, 30));
     }},
    {"a see-through stretch, tinted, blended and added",
     [](Graphics& g, const Pictures& p) {
         g.SetColorizeImages(true);
         g.SetColor(Color(180, 255, 120, 200));
         g.SetFastStretch(true);
         g.DrawImage(p.sprite, 5, 20, 90, 70);
         g.SetFastStretch(false);
         g.DrawImage(p.sprite, 60, 30, 95, 77);
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         g.DrawImage(p.sprite, 20, 10, 120, 50);
     }},
    {"a mirrored stretch",
     [](Graphics& g, const Pictures& p) {
         g.DrawImageMirror(p.photo, Rect(15, 12, 110, 83), Rect(0, 0, 48, 36), true);
     }},
    {"a stretch partly off the screen",
     [](Graphics& g, const Pictures& p) { g.DrawImage(p.photo, -30, 50, 150, 100); }},
    {"pictures inside a widget's clip",
     [](Graphics& g, const Pictures& p) {
         g.ClipRect(20, 15, 101, 71);
         g.DrawImage(p.photo, 5, 5, 140, 100);
         g.DrawImageF(p.sprite, 15.5f, 60.25f);
         g.DrawImage(p.photo, 100, 70);
     }},
    {"a turned picture",
     [](Graphics& g, const Pictures& p) { g.DrawImageRotatedF(p.photo, 50.3f, 30.7f, 0.6, 24.0f, 18.0f); }},
    {"a picture through a matrix",
     [](Graphics& g, const Pictures& p) {
         TransformMatrix m;
         m.Scale(2.3f, 1.7f);
         m.RotateRad(-0.35f);
         g.DrawImageMatrix(p.sprite, m, 80.5f, 60.5f);
     }},
    {"pictures at float positions",
     [](Graphics& g, const Pictures& p) {
         g.DrawImageF(p.photo, 20.4f, 30.7f);
         g.SetColorizeImages(true);
         g.SetColor(Color(255, 255, 255, 140));
         g.DrawImageF(p.sprite, 95.6f, 41.2f);
     },
     true},
    {"fills, plain, see-through and added",
     [](Graphics& g, const Pictures&) {
         g.SetColor(Color(200, 40, 10));
         g.FillRect(10, 12, 50, 30);
         g.SetColor(Color(0, 255, 0, 128));
         g.FillRect(40, 20, 100, 80);
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         g.SetColor(Color(100, 100, 100));
         g.FillRect(5, 60, 170, 30);
     }},
    {"a polygon",
     [](Graphics& g, const Pictures&) {
         const Point shape[5] = {Point(80, 3), Point(150, 40), Point(130, 110), Point(20, 100), Point(8, 30)};
         g.SetColor(Color(40, 90, 250, 170));
         g.PolyFill(shape, 5, true);
     }},
    {"textured triangles with colours",
     [](Graphics& g, const Pictures& p) { TexturedTriangles(g, p, Color(255, 255, 255), DRAWMODE_NORMAL); }},
    {"added textured triangles",
     [](Graphics& g, const Pictures& p) { TexturedTriangles(g, p, Color(255, 255, 255, 160), DRAWMODE_ADDITIVE); }},
};

const DisplayRoad kRoads[] = {
    {"3D on a window's renderer", true, true, false},
    {"3D on the memory renderer", true, true, true},
};

TEST(D3DAreaDraw, EveryKindOfDrawInPiecesGivesTheFrameOfTheWholeDraw)
{
    for (const DisplayRoad& road : kRoads)
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.name);
            const Outcome whole = DrawFrame(road, c.draw, {});
            const Outcome pieces = DrawFrame(road, c.draw, Pieces());
            if (!c.mayOwnUp) {
                EXPECT_EQ(pieces.inexact, 0u);
            }
            if (pieces.inexact == 0) {
                EXPECT_EQ(FrameDifferences(pieces.frame, whole.frame, 0), "");
            }
        }
}

// Drawn in pieces, nothing outside the pieces drawn changes.
TEST(D3DAreaDraw, PixelsOutsideTheLimitKeepThePriorFrame)
{
    const Rect area(37, 29, 51, 43);
    for (const DisplayRoad& road : kRoads)
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.name);
            const Outcome outcome = DrawFrame(road, c.draw, {area});
            const platform::HeadlessFrame& frame = outcome.frame;
            ASSERT_EQ(frame.width, kW);
            long changed = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (!(x >= area.mX && y >= area.mY && x < area.mX + area.mWidth && y < area.mY + area.mHeight) &&
                        Rgb(frame.At(x, y)) != Rgb(PriorPixel(x, y)))
                        ++changed;
            EXPECT_EQ(changed, 0);
        }
}

// A line the limit cuts is the renderer's to cut, and it moves the ends:
// the device owns up to it, so that the frame is drawn whole.
TEST(D3DAreaDraw, ALineThePiecesCutIsOwnedUpToAndOneInsideIsExact)
{
    const Draw across = [](Graphics& g, const Pictures&) {
        g.SetColor(Color(255, 255, 0, 200));
        g.DrawLine(3, 110, 150, 7);
    };
    const Draw inside = [](Graphics& g, const Pictures&) {
        g.SetColor(Color(255, 255, 0, 200));
        g.DrawLine(100, 75, 125, 95);
    };
    for (const DisplayRoad& road : kRoads) {
        SCOPED_TRACE(road.name);
        EXPECT_GT(DrawFrame(road, across, Pieces()).inexact, 0u);
        const Outcome pieces = DrawFrame(road, inside, Pieces());
        EXPECT_EQ(pieces.inexact, 0u);
        EXPECT_EQ(FrameDifferences(pieces.frame, DrawFrame(road, inside, {}).frame, 0), "");
    }
}

} // namespace

} // namespace d3dareadrawtest
