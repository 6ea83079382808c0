// The drawing context through which widgets, screens and effects draw. It
// pairs a destination image with a draw state (translation, scale, clip,
// colour, font, draw mode and a few switches) and turns each drawing call
// into one call of the destination's drawing interface, after translating
// and clipping. The destination decides how to draw. The state can be saved
// and restored on a stack, so that a widget can change the translation or
// clip for its children and put it back.
//
// Translated coordinates x + mTranslateX become ints by truncation toward
// zero. Drawing runs on the main thread only.
#pragma once

#include "core/Matrix.h"
#include "core/Transform2D.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

#include <string>
#include <vector>

namespace Korvo {

class Font;

class GraphicsState {
public:
    Image* mDestination = nullptr;
    // Added to every coordinate.
    float mTranslateX = 0.0f;
    float mTranslateY = 0.0f;
    // Applied only by the image draws with a source rectangle or at an
    // integer position, never by fills, lines or text.
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    // The point that stays where it is under the scale.
    float mScaleOriginX = 0.0f;
    float mScaleOriginY = 0.0f;
    // In destination pixels.
    Rect mClip;
    // The clip never reaches past this, not even through ClearClipRect or
    // SetClipRect (a redraw of one area of the screen stays inside it).
    Rect mLimit;
    // The clip as it would be without the limit. A 3D display cuts the
    // shapes it draws (stretched, turned, filtered pictures, polygons,
    // lines) by this one and keeps the limit as a mask of pixels apart, so
    // that the cut edges of a redraw of one area lie where those of a whole
    // redraw do: its triangles, cut elsewhere, would light other pixels.
    Rect mWholeClip;
    Color mColor{0, 0, 0, 255};
    Font* mFont = nullptr; // not owned
    int mDrawMode = DRAWMODE_NORMAL;
    // Off: images are drawn with Color::White, that is unmodulated; on: with
    // mColor.
    bool mColorizeImages = false;
    bool mFastStretch = false;
    // Read by the text writer: honour inline colour tags.
    bool mWriteColoredString = true;
    // The blend flag of matrix draws.
    bool mLinearBlend = false;
    // The destination is the draw surface of a display running with 3D
    // acceleration.
    bool mIs3D = false;
};

// Whether an image is the draw surface of a display running with 3D
// acceleration. The display layer sits above this library and installs the
// test; while none is installed no destination counts as 3D.
using Graphics3DTargetTest = bool (*)(Image* image);
void SetGraphics3DTargetTest(Graphics3DTargetTest test);
// How a 3D display learns the limit (null: none) before each draw onto it,
// installed by the display layer with the test above. Without one, 3D
// destinations are cut by the limited clip like any other.
using Graphics3DLimitHook = void (*)(Image* image, const Rect* limit);
void SetGraphics3DLimitHook(Graphics3DLimitHook hook);

class Graphics : public GraphicsState {
public:
    // Default state with the clip on the whole destination. Without a
    // destination it draws into a 0 x 0 image that draws nothing, so code
    // may draw (or measure text) without a target.
    explicit Graphics(Image* destination = nullptr);
    // The other's current state with an empty stack.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy of this context; the caller deletes it.
    Graphics* Create();

    void PushState();
    // Back to the last pushed state; nothing on an empty stack.
    void PopState();

    void SetColor(const Color& color);
    void SetFont(Font* font);
    Font* GetFont();
    void SetDrawMode(int drawMode);
    int GetDrawMode();
    void SetColorizeImages(bool colorize);
    bool GetColorizeImages();
    void SetFastStretch(bool fastStretch);
    void SetLinearBlend(bool linear);

    void Translate(int dx, int dy);
    void TranslateF(float dx, float dy);

    // The whole destination.
    void ClearClipRect();
    // Keeps every later draw inside the area (destination pixels), also
    // past ClearClipRect and SetClipRect.
    void LimitTo(const Rect& area);
    // Whether LimitTo has cut the destination: a redraw of one area of it.
    bool IsLimited() const;
    // The translated rectangle, cut to the destination.
    void SetClipRect(int x, int y, int width, int height);
    void SetClipRect(const Rect& rect);
    // The current clip cut to the translated rectangle.
    void ClipRect(int x, int y, int width, int height);

    // Nothing when the colour's alpha is 0.
    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& rect);
    // An outline covering width + 1 by height + 1 pixels; nothing when the
    // colour's alpha is 0.
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& rect);
    void ClearRect(const Rect& rect);
    void DrawLine(int startX, int startY, int endX, int endY);
    void DrawLineAA(int startX, int startY, int endX, int endY);
    // Cuts the line to the clip, end points changed in place; false when
    // nothing is left.
    bool ClipLine(double& startX, double& startY, double& endX, double& endY);
    // Pixels whose centres lie inside the polygon, in the current colour
    // (alpha 0 included). A convex polygon is first offered to the
    // destination's own polygon fill.
    void PolyFill(const Point* vertices, int numVertices, bool convex);

    // The plain DrawString of the current font with the colour and clip;
    // y is the baseline. Nothing without a font.
    void DrawString(const std::u16string& text, int x, int y);

    // Text output with inline colour tags. While mWriteColoredString is on,
    // "^RRGGBB^" (hexadecimal) switches the colour's red, green and blue,
    // "^oldclr^" switches back to the restore colour and "^^" writes one
    // caret; a caret too close to the end of the range to hold a tag ends
    // the text there. y is always a baseline. Every writer needs a font:
    // without one it draws nothing and returns 0.

    // Writes text[start, start + length) (a negative length: to the end) at
    // (x, y) and returns its width. Justification 0 centres the text in
    // width, 1 right-aligns it, anything else writes it from x. With draw
    // false it only measures. restoreColor is packed 0xAARRGGBB, -1 meaning
    // the current colour. Colours set by tags stay in the context.
    int WriteString(const std::u16string& text, int x, int y, int width = -1, int justification = -1,
                    bool draw = true, int start = 0, int length = -1, int restoreColor = -1);
    // Writes the text broken into lines no wider than rect.mWidth, at
    // spaces where it can and between characters where a word is too wide;
    // a line feed always breaks. The first line's top is rect.mY (its
    // baseline lies ascent - ascent padding below); rect.mHeight is not
    // used. lineSpacing -1 means the font's. Only characters before length
    // (negative: all) are written. lastWidth, when given, indents the first
    // line by that many pixels and on return holds how far the last line
    // reaches; widestLine receives how far the widest line reaches. The
    // colour is the same after the call as before. Returns the height of
    // the block: ascent - ascent padding + (lines - 1) * lineSpacing +
    // descent.
    int WriteWordWrapped(const Rect& rect, const std::u16string& text, int lineSpacing = -1,
                         int justification = -1, int* widestLine = nullptr, int length = -1,
                         int* lastWidth = nullptr);
    // WriteWordWrapped with the first baseline at y.
    int DrawStringWordWrapped(const std::u16string& text, int x, int y, int width, int lineSpacing = -1,
                              int justification = -1, int* widestLine = nullptr);
    // The height WriteWordWrapped would give the text wrapped to width, left
    // justified, measured without drawing.
    int GetWordWrappedHeight(int width, const std::u16string& text, int lineSpacing = -1,
                             int* widestLine = nullptr);
    // The same for only the characters before length (negative: all), as a
    // text shown a few characters at a time is measured.
    int GetWordWrappedHeight(int width, const std::u16string& text, int lineSpacing, int length,
                             int* widestLine = nullptr);

    // Images. A source rectangle must lie inside the image; one that does
    // not draws nothing.
    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& srcRect);
    // Parts of one image at many places, each as DrawImage(image, x, y,
    // part) in turn: the glyphs of a text, handed to the destination in
    // one go.
    void DrawImagePieces(Image* image, const BlitPiece* pieces, int count);
    // The whole image stretched to (x, y, width, height).
    void DrawImage(Image* image, int x, int y, int width, int height);
    void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
    // Mirrored left to right when the flag is set.
    void DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror = true);
    void DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror = true);
    // At a sub-pixel position.
    void DrawImageF(Image* image, float x, float y);
    void DrawImageF(Image* image, float x, float y, const Rect& srcRect);
    // Turned by angle radians about (centerX, centerY), relative to (x, y).
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY);
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                           const Rect& srcRect);
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY);
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect& srcRect);
    // The source centred on the matrix origin, transformed, at (x, y).
    void DrawImageMatrix(Image* image, const Matrix3& matrix, float x = 0.0f, float y = 0.0f);
    void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x = 0.0f,
                         float y = 0.0f);
    // Through a 2D transform, offset by (x, y): with a plain, rotated or
    // mirrored blit or a stretch when the transform allows, else through
    // its matrix.
    void DrawImageTransform(Image* image, const Transform2D& transform, int x, int y);
    void DrawImageTransform(Image* image, const Transform2D& transform, const Rect& srcRect, int x, int y);
    void DrawImageTransformF(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformF(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y);
    // Nine-piece box: the corners (a third of the source each way) at the
    // destination's corners, the edges and the centre tiled between them.
    void DrawImageBox(const Rect& destRect, Image* image);
    void DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image);

protected:
    std::vector<GraphicsState> mStateStack;

private:
    const Color& ImageColor() const;
    // The destination, told the limit first when it is a 3D display's.
    Image* Target() const;
    // The clip that shapes are cut by (see mWholeClip).
    const Rect& ShapeClip() const;
    int TranslatedX(int x) const;
    int TranslatedY(int y) const;
    Rect Translated(int x, int y, int width, int height) const;
    // The unscaled blit of a source rectangle, clipped here so that the
    // destination's Blit gets an in-bounds rectangle; false when nothing of
    // it is left.
    bool ClipPiece(int x, int y, const Rect& srcRect, BlitPiece& piece) const;
    void ClippedBlit(Image* image, int x, int y, const Rect& srcRect);
    void ScaledBlit(Image* image, int x, int y, const Rect& srcRect);
    void DrawTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y,
                         bool floatForm);
};

} // namespace Korvo
