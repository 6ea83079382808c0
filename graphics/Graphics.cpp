/*
 * Turns drawing calls made in a caller's coordinates into blits, fills and scan lines on a
 * destination image. A typical call adds the translation, works out the clip, opens a scoped
 * notice for the watch, then fetches the destination through Target() and draws. The clip is kept
 * in two forms, with and without the limit, and ShapeClip() picks the one that geometry is cut by.
 * Overloads hand untranslated coordinates along until the one that draws adds the translation, so
 * it is added once. The state can be saved and restored in nested pairs, or copied into a second
 * context.
 */
#include "graphics/Graphics.h"

#include "graphics/DrawWatch.h"
#include "graphics/Font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace Korvo {

namespace {

// Truncation toward zero that stays defined for values beyond int and for
// NaN (0), so a wild translation or scale cannot make the conversion itself
// misbehave.
int Trunc(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// One image shared by the contexts made without a destination, so that they still have something
// to draw on and the drawing calls need no test for null.
Image& DummyImage()
{
    static Image dummy;
    return dummy;
}

Graphics3DTargetTest g3DTargetTest = nullptr;
Graphics3DLimitHook g3DLimitHook = nullptr;

// The bounds test of the image draws with a source rectangle. A source
// origin left of or above the image is refused as well: the surface
// blitters read the source without cutting it to the image.
bool SourceInImage(const Image& image, const Rect& src)
{
    // The sums are 64-bit because an origin near INT_MAX plus a width would overflow an int. A
    // rectangle that ends exactly at the edge is accepted: x 24 and width 8 fit an image 32 wide.
    return src.mX >= 0 && src.mY >= 0 && int64_t(src.mX) + src.mWidth <= image.mWidth &&
           int64_t(src.mY) + src.mHeight <= image.mHeight;
}

Rect WholeImage(const Image& image)
{
    return Rect(0, 0, image.mWidth, image.mHeight);
}

// The pixels a clipped line may touch.
Rect LineBox(double x1, double y1, double x2, double y2)
{
    const int left = Trunc(std::floor(std::min(x1, x2))) - 1;
    const int top = Trunc(std::floor(std::min(y1, y2))) - 1;
    return Rect(left, top, Trunc(std::fabs(x2 - x1)) + 4, Trunc(std::fabs(y2 - y1)) + 4);
}

// The pixels a drawing with a floating point corner may touch.
Rect BoxAt(float x, float y, int width, int height)
{
    const int left = Trunc(std::floor(x));
    const int top = Trunc(std::floor(y));
    return Rect(left, top, width + 2, height + 2);
}

// The pixels a picture turned about the point (centreX, centreY) of its
// top-left corner at (x, y) may touch, whatever the angle: the circle
// through its farthest corner.
Rect TurnedBox(float x, float y, const Rect& src, float centreX, float centreY)
{
    // The farther side is taken on each axis, which also holds for a centre outside the source. A
    // 30 x 40 source turned about (15, 20) gives 15 and 20, so the radius is 25, or 27 with the
    // margin, and the box is 56 pixels square.
    const double dx = std::max(double(centreX), double(src.mWidth) - centreX);
    const double dy = std::max(double(centreY), double(src.mHeight) - centreY);
    const double r = std::sqrt(dx * dx + dy * dy) + 2.0;
    const double cx = double(x) + centreX, cy = double(y) + centreY;
    return Rect(Trunc(std::floor(cx - r)), Trunc(std::floor(cy - r)), Trunc(2.0 * r) + 2, Trunc(2.0 * r) + 2);
}

// The pixels the source, centred on the matrix's origin and transformed,
// may touch at (x, y).
Rect MatrixBox(float x, float y, const Matrix3& matrix, const Rect& src)
{
    const float hw = float(src.mWidth) / 2.0f, hh = float(src.mHeight) / 2.0f;
    double left = 0, top = 0, right = 0, bottom = 0;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    for (int i = 0; i < 4; ++i) {
        const FVector2 p = matrix.TransformPoint(corners[i][0], corners[i][1]);
        const double px = double(p.x) + x, py = double(p.y) + y;
        left = i == 0 ? px : std::min(left, px);
        right = i == 0 ? px : std::max(right, px);
        top = i == 0 ? py : std::min(top, py);
        bottom = i == 0 ? py : std::max(bottom, py);
    }
    // Written as a negated less-than so that a size that is NaN is caught too. The box returned
    // stands for everything, and its quarters and halves keep the right edge within an int.
    if (!(right - left < 1.0e6 && bottom - top < 1.0e6))
        return Rect(INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2);
    return Rect(Trunc(std::floor(left)) - 2, Trunc(std::floor(top)) - 2, Trunc(right - left) + 5,
                Trunc(bottom - top) + 5);
}

} // namespace

void SetGraphics3DTargetTest(Graphics3DTargetTest test)
{
    g3DTargetTest = test;
}

// The hook is looked up at each Target() and ShapeClip() call, so setting it reaches existing
// contexts at once. The target test is asked only when a context is constructed, so it has to be
// set before.
void SetGraphics3DLimitHook(Graphics3DLimitHook hook)
{
    g3DLimitHook = hook;
}

// --- Construction and state -------------------------------------------------

Graphics::Graphics(Image* destination)
{
    mDestination = destination != nullptr ? destination : &DummyImage();
    // All three start as the whole image: mClip is the clip cut to the limit, mLimit the bound it
    // may not leave, and mWholeClip the clip as it would be without the limit.
    mClip = WholeImage(*mDestination);
    mLimit = mClip;
    mWholeClip = mClip;
    mIs3D = destination != nullptr && g3DTargetTest != nullptr && g3DTargetTest(destination);
}

// Copies the state only: the new context starts with an empty state stack, so a PopState on it
// cannot undo a PushState made on the original.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Create()
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    mStateStack.push_back(*this);
}

// Restores the state of the latest PushState still open; on an empty stack a surplus call does
// nothing.
void Graphics::PopState()
{
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::SetColor(const Color& color)
{
    mColor = color;
}

void Graphics::SetFont(Font* font)
{
    mFont = font;
}

Font* Graphics::GetFont()
{
    return mFont;
}

void Graphics::SetDrawMode(int drawMode)
{
    mDrawMode = drawMode;
}

int Graphics::GetDrawMode()
{
    return mDrawMode;
}

void Graphics::SetColorizeImages(bool colorize)
{
    mColorizeImages = colorize;
}

bool Graphics::GetColorizeImages()
{
    return mColorizeImages;
}

void Graphics::SetFastStretch(bool fastStretch)
{
    mFastStretch = fastStretch;
}

void Graphics::SetLinearBlend(bool linear)
{
    mLinearBlend = linear;
}

void Graphics::Translate(int dx, int dy)
{
    mTranslateX += static_cast<float>(dx);
    mTranslateY += static_cast<float>(dy);
}

void Graphics::TranslateF(float dx, float dy)
{
    mTranslateX += dx;
    mTranslateY += dy;
}

void Graphics::ClearClipRect()
{
    mClip = mLimit;
    mWholeClip = WholeImage(*mDestination);
}

// The area is in destination pixels, with no translation added. Repeated calls can only shrink the
// limit, and the current clip shrinks with it; mWholeClip stays, as it must not depend on the
// limit.
void Graphics::LimitTo(const Rect& area)
{
    mLimit = mLimit.Intersection(area);
    mClip = mClip.Intersection(mLimit);
}

bool Graphics::IsLimited() const
{
    return mLimit != WholeImage(*mDestination);
}

// Replaces the clip, so it may grow again up to the limit, whereas ClipRect only narrows it. With
// a translation of 20, a limit 100 wide from 0 and an image 200 wide, x 50 and width 100 give
// mClip columns 70 to 99 and mWholeClip columns 70 to 169.
void Graphics::SetClipRect(int x, int y, int width, int height)
{
    mClip = Translated(x, y, width, height).Intersection(mLimit);
    mWholeClip = Translated(x, y, width, height).Intersection(WholeImage(*mDestination));
}

void Graphics::SetClipRect(const Rect& rect)
{
    SetClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::ClipRect(int x, int y, int width, int height)
{
    mClip = mClip.Intersection(Translated(x, y, width, height));
    mWholeClip = mWholeClip.Intersection(Translated(x, y, width, height));
}

// Drawing calls must take their destination from here, just before they draw: the hook is then
// told the limit of this very context, or null when it has none. Using mDestination directly would
// skip that.
Image* Graphics::Target() const
{
    if (mIs3D && g3DLimitHook != nullptr)
        g3DLimitHook(mDestination, IsLimited() ? &mLimit : nullptr);
    return mDestination;
}

// In 3D with a hook the limit is told through Target(), so geometry is cut by mWholeClip and does
// not shift with the limit. Elsewhere mClip has to carry the limit itself.
const Rect& Graphics::ShapeClip() const
{
    return mIs3D && g3DLimitHook != nullptr ? mWholeClip : mClip;
}

// Without colorizing, images ignore the whole current colour, its alpha included, so a colour of
// alpha 0 stops fills but not images.
const Color& Graphics::ImageColor() const
{
    return mColorizeImages ? mColor : Color::White;
}

// The sum is truncated toward zero, so -0.5 and 0.5 both land on column 0. The line, polygon, F
// and matrix calls keep the fraction instead.
int Graphics::TranslatedX(int x) const
{
    return Trunc(static_cast<float>(x) + mTranslateX);
}

int Graphics::TranslatedY(int y) const
{
    return Trunc(static_cast<float>(y) + mTranslateY);
}

Rect Graphics::Translated(int x, int y, int width, int height) const
{
    return Rect(TranslatedX(x), TranslatedY(y), width, height);
}

// --- Fills and lines --------------------------------------------------------

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    const Rect rect = Translated(x, y, width, height).Intersection(mClip);
    // A named local lives until the function returns, so the watch hears the start before the fill
    // and the end after it.
    WatchedDraw watched(*this, nullptr, rect);
    Target()->FillRect(rect, mColor, mDrawMode);
}

void Graphics::FillRect(const Rect& rect)
{
    FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    const Rect outline(TranslatedX(x), TranslatedY(y), width + 1, height + 1);
    if (outline.Intersection(mClip) == outline) {
        WatchedDraw watched(*this, nullptr, outline);
        Target()->DrawRect(Rect(outline.mX, outline.mY, width, height), mColor, mDrawMode);
        return;
    }
    // An outline that the clip cuts becomes four fills that each clip themselves. The sides leave
    // out the two rows already filled, as a translucent or additive colour would otherwise be
    // blended twice at the corners: height 5 gives rows 0 and 5 across, and rows 1 to 4 down the
    // sides.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawRect(const Rect& rect)
{
    DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::ClearRect(const Rect& rect)
{
    const Rect cleared = Translated(rect.mX, rect.mY, rect.mWidth, rect.mHeight).Intersection(mClip);
    WatchedDraw watched(*this, nullptr, cleared);
    Target()->ClearRect(cleared);
}

// Cuts the line in x first, with the ends ordered left to right, then what is left in y, ordered
// top to bottom. The ends may therefore come back exchanged, and the arguments are written only
// when something remains.
bool Graphics::ClipLine(double& startX, double& startY, double& endX, double& endY)
{
    double x1 = startX, y1 = startY, x2 = endX, y2 = endY;
    const Rect& clip = ShapeClip();
    const double left = clip.mX;
    const double right = double(clip.mX) + clip.mWidth; // first column outside
    const double top = clip.mY;
    const double bottom = double(clip.mY) + clip.mHeight;

    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < left) {
        if (x2 < left)
            return false;
        // Here x1 < left <= x2, so the divisor is above 0. With left 0, a line from (-10, 0) to
        // (10, 20) gets y1 = 0 + 10 x 20 / 20 = 10. The step needs the old x1, so y1 is moved
        // first.
        y1 += (left - x1) * (y2 - y1) / (x2 - x1);
        x1 = left;
    }
    if (x2 >= right) {
        if (x1 >= right)
            return false;
        y2 += (right - 1 - x2) * (y2 - y1) / (x2 - x1);
        x2 = right - 1;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < top) {
        if (y2 < top)
            return false;
        x1 += (top - y1) * (x2 - x1) / (y2 - y1);
        y1 = top;
    }
    if (y2 >= bottom) {
        if (y1 >= bottom)
            return false;
        x2 += (bottom - 1 - y2) * (x2 - x1) / (y2 - y1);
        y2 = bottom - 1;
    }
    startX = x1;
    startY = y1;
    endX = x2;
    endY = y2;
    return true;
}

void Graphics::DrawLine(int startX, int startY, int endX, int endY)
{
    double x1 = startX + double(mTranslateX), y1 = startY + double(mTranslateY);
    double x2 = endX + double(mTranslateX), y2 = endY + double(mTranslateY);
    if (ClipLine(x1, y1, x2, y2)) {
        WatchedDraw watched(*this, nullptr, LineBox(x1, y1, x2, y2));
        Target()->DrawLine(x1, y1, x2, y2, mColor, mDrawMode);
    }
}

void Graphics::DrawLineAA(int startX, int startY, int endX, int endY)
{
    double x1 = startX + double(mTranslateX), y1 = startY + double(mTranslateY);
    double x2 = endX + double(mTranslateX), y2 = endY + double(mTranslateY);
    if (ClipLine(x1, y1, x2, y2)) {
        WatchedDraw watched(*this, nullptr, LineBox(x1, y1, x2, y2));
        Target()->DrawLineAA(x1, y1, x2, y2, mColor, mDrawMode);
    }
}

// Scan conversion with an active-edge list, sampling at pixel centres: a
// pixel is filled when its centre lies inside the polygon, so polygons that
// share an edge never fill a pixel twice. Edge i runs from vertex i to
// vertex i + 1 (the last one back to vertex 0).
void Graphics::PolyFill(const Point* vertices, int numVertices, bool convex)
{
    WatchedDraw watched(*this, nullptr, mClip);
    // A convex polygon is offered to the 3D routine first; when that returns false, the scan
    // conversion below does the work.
    if (convex && Target()->PolyFill3D(vertices, numVertices, &ShapeClip(), mColor, mDrawMode, Trunc(mTranslateX),
                                           Trunc(mTranslateY), convex))
        return;
    if (numVertices < 1 || vertices == nullptr)
        return;

    // The spans sit on the stack and the count is tested before each store, so spans past this
    // number are not drawn.
    constexpr int kMaxSpans = 8192;
    Span spans[kMaxSpans];
    int numSpans = 0;

    const int n = numVertices;
    const double tx = mTranslateX;
    const double ty = mTranslateY;
    auto vy = [&](int i) { return double(vertices[i].mY) + ty; };

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return vertices[a].mY < vertices[b].mY; });

    struct Edge {
        double x;  // at the current sample line
        double dx; // per row
        int index;
    };
    std::vector<Edge> active;
    active.reserve(static_cast<size_t>(n));

    auto insertEdge = [&](int i, double sampleY) {
        const int j = i < n - 1 ? i + 1 : 0;
        const Point* p = &vertices[i]; // upper end
        const Point* q = &vertices[j];
        if (p->mY > q->mY)
            std::swap(p, q);
        const double dx = (double(q->mX) - p->mX) / (double(q->mY) - p->mY);
        active.push_back(Edge{dx * (sampleY - p->mY - ty) + tx + p->mX, dx, i});
    };
    auto removeEdge = [&](int i) {
        auto it = std::find_if(active.begin(), active.end(), [i](const Edge& e) { return e.index == i; });
        if (it != active.end())
            active.erase(it);
    };

    // The first and last rows whose centres lie within the polygon's height, cut to the clip.
    // Heights 2 to 5 give ceil(1.5) = 2 and floor(4.5) = 4.
    const double first = std::max(std::ceil(vy(order.front()) - 0.5), double(mClip.mY));
    const double last = std::min(std::floor(vy(order.back()) - 0.5), double(mClip.mY) + mClip.mHeight - 1);
    const double clipLeft = mClip.mX;
    const double clipRight = double(mClip.mX) + mClip.mWidth - 1;
    if (first <= last) {
        int k = 0;
        for (int64_t row = int64_t(first); row <= int64_t(last); ++row) {
            const double y = double(row);
            // Vertices crossed since the last sample line update the list.
            for (; k < n && vy(order[size_t(k)]) <= y + 0.5; ++k) {
                // Vertex i joins edge prev and edge i, and the far end of each decides. At or
                // above the previous sample line, the edge ends here and is removed; below the
                // present one, it begins here and is inserted; in between, it crosses no sample
                // line and is left out.
                const int i = order[size_t(k)];
                const int prev = i > 0 ? i - 1 : n - 1;
                if (vy(prev) <= y - 0.5)
                    removeEdge(prev);
                else if (vy(prev) > y + 0.5)
                    insertEdge(prev, y + 0.5);
                const int next = i < n - 1 ? i + 1 : 0;
                if (vy(next) <= y - 0.5)
                    removeEdge(i);
                else if (vy(next) > y + 0.5)
                    insertEdge(i, y + 0.5);
            }
            // Sorted again on each row because edges may cross; neighbours in the order then pair
            // up as the two sides of a filled stretch.
            std::sort(active.begin(), active.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
            for (size_t j = 0; j + 1 < active.size(); j += 2) {
                // Takes the pixels whose centres lie between the two crossings: x 2.0 and 6.0 give
                // ceil(1.5) = 2 and floor(5.5) = 5, four pixels. A stretch that holds no centre
                // gives xl > xr and no span.
                const double xl = std::max(std::ceil(active[j].x - 0.5), clipLeft);
                const double xr = std::min(std::floor(active[j + 1].x - 0.5), clipRight);
                if (xl <= xr && numSpans < kMaxSpans)
                    spans[numSpans++] = Span{int(row), int(xl), int(xr - xl) + 1};
            }
            for (Edge& e : active)
                e.x += e.dx;
        }
    }
    Target()->FillScanLines(spans, numSpans, mColor, mDrawMode);
}

void Graphics::DrawString(const std::u16string& text, int x, int y)
{
    if (mFont != nullptr) {
        WatchedText watched(*this, *mFont, text, x, y);
        mFont->DrawString(this, x, y, text, mColor, mClip);
    }
}

// --- Images -----------------------------------------------------------------

bool Graphics::ClipPiece(int x, int y, const Rect& srcRect, BlitPiece& piece) const
{
    const int X = TranslatedX(x);
    const int Y = TranslatedY(y);
    // What the clip cuts from the left or top moves the source origin by as much: a piece 32 wide
    // with source x 64 at X -5, clipped at 0, becomes x 0, source x 69, width 27. On false, piece
    // is left as it was.
    const Rect clipped = Rect(X, Y, srcRect.mWidth, srcRect.mHeight).Intersection(mClip);
    if (clipped.mWidth < 1 || clipped.mHeight < 1)
        return false;
    // 64-bit: the clipped origin may lie far from a clamped translated one.
    piece = {clipped.mX, clipped.mY,
             Rect(int(int64_t(srcRect.mX) + (int64_t(clipped.mX) - X)),
                  int(int64_t(srcRect.mY) + (int64_t(clipped.mY) - Y)), clipped.mWidth, clipped.mHeight)};
    return true;
}

void Graphics::ClippedBlit(Image* image, int x, int y, const Rect& srcRect)
{
    BlitPiece piece;
    if (!ClipPiece(x, y, srcRect, piece))
        return;
    WatchedDraw watched(*this, image, Rect(piece.mX, piece.mY, piece.mSrc.mWidth, piece.mSrc.mHeight));
    Target()->Blit(image, piece.mX, piece.mY, piece.mSrc, ImageColor(), mDrawMode);
}

void Graphics::ScaledBlit(Image* image, int x, int y, const Rect& srcRect)
{
    const float X = static_cast<float>(TranslatedX(x));
    const float Y = static_cast<float>(TranslatedY(y));
    // The corner is scaled about the scale origin and rounded down, the size rounded up, so scaled
    // neighbours overlap rather than leave a gap. With origin 100 and scale 1.5, a piece 33 wide
    // at 110 becomes 115 with width 50 and ends at 165, while the next one, at 143, starts at 164.
    const Rect dest(Trunc(std::floor((X - mScaleOriginX) * mScaleX) + mScaleOriginX),
                    Trunc(std::floor((Y - mScaleOriginY) * mScaleY) + mScaleOriginY),
                    Trunc(std::ceil(static_cast<float>(srcRect.mWidth) * mScaleX)),
                    Trunc(std::ceil(static_cast<float>(srcRect.mHeight) * mScaleY)));
    WatchedDraw watched(*this, image, dest.Intersection(mClip));
    // dest is passed uncut with the clip beside it, because cutting it here would change the ratio
    // between dest and source.
    Target()->StretchBlit(image, dest, srcRect, ShapeClip(), ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (image == nullptr)
        return;
    if (mScaleX == 1.0f && mScaleY == 1.0f)
        ClippedBlit(image, x, y, WholeImage(*image));
    else
        ScaledBlit(image, x, y, WholeImage(*image));
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect)
{
    if (image == nullptr || !SourceInImage(*image, srcRect))
        return;
    if (mScaleX == 1.0f && mScaleY == 1.0f)
        ClippedBlit(image, x, y, srcRect);
    else
        ScaledBlit(image, x, y, srcRect);
}

void Graphics::DrawImagePieces(Image* image, const BlitPiece* pieces, int count)
{
    if (image == nullptr)
        return;
    // Scaled, or with a watch that is told of each piece as it is drawn:
    // one piece at a time.
    if (mScaleX != 1.0f || mScaleY != 1.0f || drawwatch::gWatch != nullptr) {
        for (int i = 0; i < count; ++i)
            DrawImage(image, pieces[i].mX, pieces[i].mY, pieces[i].mSrc);
        return;
    }
    // Translated and clipped as ClippedBlit does, a batch at a time.
    constexpr int kBatch = 64;
    BlitPiece batch[kBatch];
    int held = 0;
    const Color& color = ImageColor();
    for (int i = 0; i < count; ++i) {
        // held moves on only for a piece that passes both tests, so the slot of a refused one is
        // written over by the next. 130 visible pieces go out as 64, 64 and 2.
        if (!SourceInImage(*image, pieces[i].mSrc) || !ClipPiece(pieces[i].mX, pieces[i].mY, pieces[i].mSrc, batch[held]))
            continue;
        if (++held == kBatch) {
            Target()->BlitPieces(image, batch, held, color, mDrawMode);
            held = 0;
        }
    }
    if (held > 0)
        Target()->BlitPieces(image, batch, held, color, mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, int width, int height)
{
    if (image == nullptr)
        return;
    const Rect dest = Translated(x, y, width, height);
    WatchedDraw watched(*this, image, dest.Intersection(mClip));
    Target()->StretchBlit(image, dest, WholeImage(*image), ShapeClip(), ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect)
{
    if (image == nullptr)
        return;
    const Rect dest = Translated(destRect.mX, destRect.mY, destRect.mWidth, destRect.mHeight);
    WatchedDraw watched(*this, image, dest.Intersection(mClip));
    Target()->StretchBlit(image, dest, srcRect, ShapeClip(), ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror)
{
    if (!mirror) {
        DrawImage(image, x, y, srcRect);
        return;
    }
    if (image == nullptr || !SourceInImage(*image, srcRect))
        return;
    const int X = TranslatedX(x);
    const int Y = TranslatedY(y);
    // Cutting the left of the target cuts the right of the source: 32 columns from source x 0 at X
    // -5, clipped at 0, keep source columns 0 to 26, while a cut on the right to width 20 keeps
    // columns 12 to 31.
    const Rect c = Rect(X, Y, srcRect.mWidth, srcRect.mHeight).Intersection(mClip);
    if (c.mWidth < 1 || c.mHeight < 1)
        return;
    // Mirrored, the right-hand part of the source lands on the left.
    const Rect src(int(int64_t(srcRect.mX) + srcRect.mWidth + X - c.mX - c.mWidth),
                   int(int64_t(srcRect.mY) + (int64_t(c.mY) - Y)), c.mWidth, c.mHeight);
    WatchedDraw watched(*this, image, c);
    Target()->BlitMirrored(image, c.mX, c.mY, src, ImageColor(), mDrawMode);
}

void Graphics::DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror)
{
    if (!mirror) {
        DrawImage(image, destRect, srcRect);
        return;
    }
    if (image == nullptr)
        return;
    const Rect dest = Translated(destRect.mX, destRect.mY, destRect.mWidth, destRect.mHeight);
    WatchedDraw watched(*this, image, dest.Intersection(mClip));
    Target()->StretchBlitMirrored(image, dest, srcRect, ShapeClip(), ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageF(Image* image, float x, float y)
{
    if (image == nullptr)
        return;
    DrawImageF(image, x, y, WholeImage(*image));
}

void Graphics::DrawImageF(Image* image, float x, float y, const Rect& srcRect)
{
    if (image == nullptr)
        return;
    WatchedDraw watched(*this, image,
                        BoxAt(x + mTranslateX, y + mTranslateY, srcRect.mWidth, srcRect.mHeight).Intersection(mClip));
    Target()->BlitF(image, x + mTranslateX, y + mTranslateY, srcRect, ShapeClip(), ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY)
{
    if (image == nullptr)
        return;
    // Passes x and y on untranslated, as the overload with a source rectangle adds the
    // translation; adding it here as well would move the picture twice.
    DrawImageRotatedF(image, x, y, angle, centerX, centerY, WholeImage(*image));
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                                 const Rect& srcRect)
{
    if (image == nullptr)
        return;
    WatchedDraw watched(*this, image,
                        TurnedBox(x + mTranslateX, y + mTranslateY, srcRect, centerX, centerY).Intersection(mClip));
    Target()->BlitRotated(image, x + mTranslateX, y + mTranslateY, srcRect, ShapeClip(), ImageColor(), mDrawMode,
                              angle, centerX, centerY);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY)
{
    DrawImageRotatedF(image, float(x), float(y), angle, float(centerX), float(centerY));
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                                const Rect& srcRect)
{
    DrawImageRotatedF(image, float(x), float(y), angle, float(centerX), float(centerY), srcRect);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, float x, float y)
{
    if (image == nullptr)
        return;
    DrawImageMatrix(image, matrix, WholeImage(*image), x, y);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x, float y)
{
    if (image == nullptr)
        return;
    WatchedDraw watched(*this, image,
                        MatrixBox(x + mTranslateX, y + mTranslateY, matrix, srcRect).Intersection(mClip));
    Target()->BlitMatrix(image, x + mTranslateX, y + mTranslateY, matrix, ShapeClip(), ImageColor(), mDrawMode,
                             srcRect, mLinearBlend);
}

void Graphics::DrawImageTransform(Image* image, const Transform2D& transform, int x, int y)
{
    if (image == nullptr)
        return;
    DrawTransformed(image, transform, WholeImage(*image), float(x), float(y), false);
}

void Graphics::DrawImageTransform(Image* image, const Transform2D& transform, const Rect& srcRect, int x, int y)
{
    DrawTransformed(image, transform, srcRect, float(x), float(y), false);
}

void Graphics::DrawImageTransformF(Image* image, const Transform2D& transform, float x, float y)
{
    if (image == nullptr)
        return;
    DrawTransformed(image, transform, WholeImage(*image), x, y, true);
}

void Graphics::DrawImageTransformF(Image* image, const Transform2D& transform, const Rect& srcRect, float x,
                                   float y)
{
    DrawTransformed(image, transform, srcRect, x, y, true);
}

// The transform places the centre of the source rectangle; a transform
// that keeps its simple description is drawn with the cheapest blit that
// shows it, anything else through its matrix. The 3D display draws every
// float-positioned transform through the matrix, for its sub-pixel
// placement.
void Graphics::DrawTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y,
                               bool floatForm)
{
    if (image == nullptr)
        return;
    const float hw = static_cast<float>(srcRect.mWidth) / 2.0f;
    const float hh = static_cast<float>(srcRect.mHeight) / 2.0f;
    const Transform2D& t = transform;

    if (t.mComplex || (floatForm && mIs3D)) {
        Transform2D copy = transform; // GetMatrix brings the copy's matrix up to date
        DrawImageMatrix(image, copy.GetMatrix(), srcRect, x, y);
    } else if (t.mHaveRot) {
        // The turning point, measured from the source's top-left corner; px then puts that point
        // at x + mTransX2. A source 20 wide with mTransX1 4, at x 100 with mTransX2 0, gives cx 6
        // and px 94.5, truncated to 94, so the point lands on 94 + 6 = 100. For positions from 0
        // up, the added 0.5 makes the truncation round to nearest.
        const float cx = hw - t.mTransX1;
        const float cy = hh - t.mTransY1;
        const float px = x + t.mTransX2 - cx + 0.5f;
        const float py = y + t.mTransY2 - cy + 0.5f;
        if (floatForm)
            DrawImageRotatedF(image, px, py, t.mRot, cx, cy, srcRect);
        else
            DrawImageRotated(image, Trunc(px), Trunc(py), t.mRot, Trunc(cx), Trunc(cy), srcRect);
    } else if (t.mHaveScale) {
        if (t.mScaleX == -1.0f && t.mScaleY == 1.0f) {
            DrawImageMirror(image, Trunc(x + t.mTransX2 + t.mTransX1 - hw + 0.5f),
                            Trunc(y + t.mTransY2 + t.mTransY1 - hh + 0.5f), srcRect, true);
        } else {
            // A mirrored scale covers the same box as the unmirrored one, so
            // the box is built from the scale's size and the mirror flag says
            // which way round the source goes.
            const float sx = std::fabs(t.mScaleX);
            // The box is centred on the position: a 20 x 10 source at scale 2, placed at (100, 50)
            // with no translation, gives the corner (80, 40) and the size 40 x 20.
            const Rect dest(Trunc(x + t.mTransX2 - hw * sx), Trunc(y + t.mTransY2 - hh * t.mScaleY),
                            Trunc(2.0f * hw * sx), Trunc(2.0f * hh * t.mScaleY));
            DrawImageMirror(image, dest, srcRect, t.mScaleX < 0.0f);
        }
    } else {
        const float px = x + t.mTransX2 + t.mTransX1 - hw + 0.5f;
        const float py = y + t.mTransY2 + t.mTransY1 - hh + 0.5f;
        if (floatForm)
            DrawImageF(image, px, py, srcRect);
        else
            DrawImage(image, Trunc(px), Trunc(py), srcRect);
    }
}

void Graphics::DrawImageBox(const Rect& destRect, Image* image)
{
    if (image == nullptr)
        return;
    DrawImageBox(WholeImage(*image), destRect, image);
}

void Graphics::DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image)
{
    if (image == nullptr || srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    const int sx = srcRect.mX, sy = srcRect.mY;
    const int cw = srcRect.mWidth / 3, ch = srcRect.mHeight / 3;
    // The middle takes the remainder of the division by 3, so it is at least 1 and cannot be a
    // zero divisor below: width 32 splits into 10, 12 and 10, and width 2 into 0, 2 and 0.
    const int mw = srcRect.mWidth - 2 * cw, mh = srcRect.mHeight - 2 * ch;
    const int dx = destRect.mX, dy = destRect.mY, dw = destRect.mWidth, dh = destRect.mHeight;

    DrawImage(image, dx, dy, Rect(sx, sy, cw, ch));
    DrawImage(image, dx + dw - cw, dy, Rect(sx + cw + mw, sy, cw, ch));
    DrawImage(image, dx, dy + dh - ch, Rect(sx, sy + ch + mh, cw, ch));
    DrawImage(image, dx + dw - cw, dy + dh - ch, Rect(sx + cw + mw, sy + ch + mh, cw, ch));

    // Rounded up so that the tiles fill the gap: a box 100 wide with corners of 10 and a middle of
    // 12 gives (80 + 11) / 12 = 7 tiles, 84 pixels for 80. With no room between the corners the
    // count is 0 or less, and the loops do not run.
    const int across = (dw - 2 * cw + mw - 1) / mw;
    const int down = (dh - 2 * ch + mh - 1) / mh;
    {
        // A copy for each part, so that the narrowed clip, which cuts the last tile, ends with the
        // block and the next part starts from the caller's clip again.
        Graphics g(*this);
        g.ClipRect(dx + cw, dy, dw - 2 * cw, dh);
        for (int i = 0; i < across; ++i) {
            g.DrawImage(image, dx + cw + i * mw, dy, Rect(sx + cw, sy, mw, ch));
            g.DrawImage(image, dx + cw + i * mw, dy + dh - ch, Rect(sx + cw, sy + ch + mh, mw, ch));
        }
    }
    {
        Graphics g(*this);
        g.ClipRect(dx, dy + ch, dw, dh - 2 * ch);
        for (int j = 0; j < down; ++j) {
            g.DrawImage(image, dx, dy + ch + j * mh, Rect(sx, sy + ch, cw, mh));
            g.DrawImage(image, dx + dw - cw, dy + ch + j * mh, Rect(sx + cw + mw, sy + ch, cw, mh));
        }
    }
    {
        Graphics g(*this);
        g.ClipRect(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch);
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < down; ++j)
                g.DrawImage(image, dx + cw + i * mw, dy + ch + j * mh, Rect(sx + cw, sy + ch, mw, mh));
    }
}

} // namespace Korvo
