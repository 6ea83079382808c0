// Helpers of the drawing-context tests: an image that records the calls a
// Graphics makes on it, and small pixel helpers for memory images.
#pragma once

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gfxtest {

// Turns drawing calls into lines of text that a test can compare, and builds and reads small
// memory images for tests that need real pixels. A recording image stands in as the drawing
// target: its overrides format their arguments through the short helpers here and append one line
// to a log, in call order. A recording font does the same for text but keeps a log of its own, so
// the order between text and image calls is not recorded. A test draws, then takes or reads the
// log; the pixel helpers work apart from both.
inline std::string Fmt(const char* format, ...)
{
    // A line longer than 511 characters is cut to fit, not written past the buffer. The arguments
    // are C varargs, so strings must go in through c_str(); temporaries made in the call live
    // until the full expression ends, which is long enough.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

inline std::string R(const Korvo::Rect& r)
{
    // Position, then size, not two corners: a rectangle at 10,20 that is 30 wide and 40 high gives
    // "10,20,30,40".
    return Fmt("%d,%d,%d,%d", r.mX, r.mY, r.mWidth, r.mHeight);
}

inline std::string C(const Korvo::Color& c)
{
    // Zero-padded to eight hex digits, so a value of 0xFF reads "#000000ff" and the columns of a
    // log stay aligned.
    return Fmt("#%08x", c.ToInt());
}

inline std::string Name(const Korvo::Image* image)
{
    // The image must not be null. One without a file name is logged as "?", so the line keeps its
    // shape.
    return image->mFileName.empty() ? "?" : image->mFileName;
}

// Logs every drawing call, with its arguments, as one line of text; draws
// nothing. The polygon fills keep their spans for a closer look.
class RecordingImage : public Korvo::Image {
public:
    // Sets the size alone; no pixels are needed, since the overrides below log instead of drawing.
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

    bool PolyFill3D(const Korvo::Point*, int numVertices, const Korvo::Rect* clip, const Korvo::Color& color,
                    int drawMode, int tx, int ty, bool convex) override
    {
        // The clip is dereferenced, so a caller has to pass one. Vertices are logged by number
        // only; their coordinates are dropped.
        mCalls.push_back(Fmt("PolyFill3D(n=%d clip=%s %s m%d t=%d,%d%s)", numVertices, R(*clip).c_str(),
                             C(color).c_str(), drawMode, tx, ty, convex ? " convex" : ""));
        // The result is whatever the test has set, false by default, so a test can drive the
        // caller through both outcomes.
        return mPolyFill3DDone;
    }
    void FillRect(const Korvo::Rect& rect, const Korvo::Color& color, int drawMode) override
    {
        mCalls.push_back(Fmt("FillRect(%s %s m%d)", R(rect).c_str(), C(color).c_str(), drawMode));
    }
    void DrawRect(const Korvo::Rect& rect, const Korvo::Color& color, int drawMode) override
    {
        mCalls.push_back(Fmt("DrawRect(%s %s m%d)", R(rect).c_str(), C(color).c_str(), drawMode));
    }
    void ClearRect(const Korvo::Rect& rect) override { mCalls.push_back(Fmt("ClearRect(%s)", R(rect).c_str())); }
    void DrawLine(double x1, double y1, double x2, double y2, const Korvo::Color& color, int drawMode) override
    {
        // %g keeps six significant digits and drops trailing zeros: 1.0 is logged as "1" and 0.5
        // as "0.5". Coordinates that differ only beyond the sixth digit log the same.
        mCalls.push_back(Fmt("DrawLine(%g,%g %g,%g %s m%d)", x1, y1, x2, y2, C(color).c_str(), drawMode));
    }
    void DrawLineAA(double x1, double y1, double x2, double y2, const Korvo::Color& color, int drawMode) override
    {
        mCalls.push_back(Fmt("DrawLineAA(%g,%g %g,%g %s m%d)", x1, y1, x2, y2, C(color).c_str(), drawMode));
    }
    void FillScanLines(const Korvo::Span* spans, int count, const Korvo::Color& color, int drawMode) override
    {
        // Replaces the spans of the previous fill, so after several fills only the last one's can
        // be examined; the log line carries just their count.
        mSpans.assign(spans, spans + count);
        mCalls.push_back(Fmt("FillScanLines(n=%d %s m%d)", count, C(color).c_str(), drawMode));
    }
    void FillScanLinesWithCoverage(const Korvo::Span*, int count, const Korvo::Color& color, int drawMode,
                                   const uint8_t*, int, int, int, int) override
    {
        // Neither the spans nor the coverage data are kept, so mSpans still holds those of the
        // last FillScanLines.
        mCalls.push_back(Fmt("FillScanLinesWithCoverage(n=%d %s m%d)", count, C(color).c_str(), drawMode));
    }
    void Blit(Korvo::Image* image, int x, int y, const Korvo::Rect& src, const Korvo::Color& color,
              int drawMode) override
    {
        mCalls.push_back(Fmt("Blit(%s %d,%d src=%s %s m%d)", Name(image).c_str(), x, y, R(src).c_str(),
                             C(color).c_str(), drawMode));
    }
    void BlitF(Korvo::Image* image, float x, float y, const Korvo::Rect& src, const Korvo::Rect& clip,
               const Korvo::Color& color, int drawMode) override
    {
        mCalls.push_back(Fmt("BlitF(%s %g,%g src=%s clip=%s %s m%d)", Name(image).c_str(), x, y, R(src).c_str(),
                             R(clip).c_str(), C(color).c_str(), drawMode));
    }
    void BlitRotated(Korvo::Image* image, float x, float y, const Korvo::Rect& src, const Korvo::Rect& clip,
                     const Korvo::Color& color, int drawMode, double angle, float cx, float cy) override
    {
        // The angle is logged just as it was passed, with no change of unit, followed by the
        // centre of rotation.
        mCalls.push_back(Fmt("BlitRotated(%s %g,%g src=%s clip=%s %s m%d a=%g c=%g,%g)", Name(image).c_str(), x, y,
                             R(src).c_str(), R(clip).c_str(), C(color).c_str(), drawMode, angle, cx, cy));
    }
    void StretchBlit(Korvo::Image* image, const Korvo::Rect& dest, const Korvo::Rect& src, const Korvo::Rect& clip,
                     const Korvo::Color& color, int drawMode, bool fast) override
    {
        // The flag adds a word only when it is set; an expected line for a plain stretch ends
        // right after the draw mode.
        mCalls.push_back(Fmt("StretchBlit(%s dest=%s src=%s clip=%s %s m%d%s)", Name(image).c_str(),
                             R(dest).c_str(), R(src).c_str(), R(clip).c_str(), C(color).c_str(), drawMode,
                             fast ? " fast" : ""));
    }
    void BlitMatrix(Korvo::Image* image, float x, float y, const Korvo::Matrix3& m, const Korvo::Rect& clip,
                    const Korvo::Color& color, int drawMode, const Korvo::Rect& src, bool blend) override
    {
        // The matrix is written row by row with semicolons between rows, so m[0][2] is the third
        // number and m[2][0] the seventh.
        mCalls.push_back(Fmt("BlitMatrix(%s %g,%g [%g %g %g; %g %g %g; %g %g %g] clip=%s %s m%d src=%s%s)",
                             Name(image).c_str(), x, y, m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1],
                             m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2], R(clip).c_str(), C(color).c_str(),
                             drawMode, R(src).c_str(), blend ? " blend" : ""));
    }
    void BlitTexturedTriangles(Korvo::Image* image, const Korvo::TriVertex (*)[3], int count,
                               const Korvo::Rect& clip, const Korvo::Color& color, int drawMode, float tx, float ty,
                               bool blend) override
    {
        // Only the number of triangles is logged; a test cannot see their vertices from this line.
        mCalls.push_back(Fmt("BlitTexturedTriangles(%s n=%d clip=%s %s m%d t=%g,%g%s)", Name(image).c_str(), count,
                             R(clip).c_str(), C(color).c_str(), drawMode, tx, ty, blend ? " blend" : ""));
    }
    void BlitMirrored(Korvo::Image* image, int x, int y, const Korvo::Rect& src, const Korvo::Color& color,
                      int drawMode) override
    {
        // Logged under its own name, so a mirrored draw cannot pass for a plain Blit with the same
        // arguments.
        mCalls.push_back(Fmt("BlitMirrored(%s %d,%d src=%s %s m%d)", Name(image).c_str(), x, y, R(src).c_str(),
                             C(color).c_str(), drawMode));
    }
    void StretchBlitMirrored(Korvo::Image* image, const Korvo::Rect& dest, const Korvo::Rect& src,
                             const Korvo::Rect& clip, const Korvo::Color& color, int drawMode, bool fast) override
    {
        mCalls.push_back(Fmt("StretchBlitMirrored(%s dest=%s src=%s clip=%s %s m%d%s)", Name(image).c_str(),
                             R(dest).c_str(), R(src).c_str(), R(clip).c_str(), C(color).c_str(), drawMode,
                             fast ? " fast" : ""));
    }

    // The calls so far, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        // Swapping with an empty vector hands over the lines and clears the log in one step, so
        // the next Take returns only later calls. mSpans and mPolyFill3DDone keep their values.
        calls.swap(mCalls);
        return calls;
    }

    std::vector<std::string> mCalls;
    // Filled by FillScanLines only, and left alone by Take.
    std::vector<Korvo::Span> mSpans;
    // What PolyFill3D reports to its caller; set it before drawing.
    bool mPolyFill3DDone = false;
};

// A font that logs the drawing calls it gets; every text is 7 pixels per
// character wide through StringWidth.
class RecordingFont : public Korvo::Font {
public:
    // Counts UTF-16 units: "abc" is 21 wide, and a character stored as a surrogate pair counts as
    // 14.
    int StringWidth(const std::u16string& text) override { return 7 * int(text.size()); }
    void DrawString(Korvo::Graphics* g, int x, int y, const std::u16string& text, const Korvo::Color& color,
                    const Korvo::Rect& clip) override
    {
        // The address of the Graphics is part of the line and changes from run to run, so an
        // expected text has to be built from the same pointer. The text is narrowed unit by unit,
        // which keeps only ASCII readable.
        mCalls.push_back(Fmt("DrawString(%p %d,%d '%s' %s clip=%s)", static_cast<void*>(g), x, y,
                             std::string(text.begin(), text.end()).c_str(), C(color).c_str(), R(clip).c_str()));
    }
    // The copy starts with the lines logged so far, then keeps its own log; calls on one do not
    // show in the other.
    Korvo::Font* Duplicate() override { return new RecordingFont(*this); }

    std::vector<std::string> mCalls;
};

// A source image of the given size that only carries a name for the log.
class NamedImage : public Korvo::Image {
public:
    // The name is what the recording image prints for this source, so two sources in one test need
    // different names to be told apart.
    NamedImage(int width, int height, const std::string& name = "src")
    {
        mWidth = width;
        mHeight = height;
        mFileName = name;
    }
};

inline Korvo::MemoryImage Solid(int width, int height, uint32_t fill = 0)
{
    Korvo::MemoryImage image(nullptr);
    // The sizes are widened before the multiplication, so the product is not computed in int. The
    // default fill of 0 matches the default background of Picture, where a fresh image shows as
    // dots only.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), fill);
    image.SetBits(pixels.data(), width, height, true);
    return image;
}

inline uint32_t At(Korvo::MemoryImage& image, int x, int y)
{
    // Rows follow one another without gaps: in an image 10 wide, pixel 3,2 is at index 23. Nothing
    // checks the range, so x and y must lie inside the image.
    return image.GetBits()[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

// The image as rows of characters: '.' for the background value, '#' for
// any other.
inline std::vector<std::string> Picture(Korvo::MemoryImage& image, uint32_t background = 0)
{
    // One string per row, from y = 0 down. The whole 32-bit value is compared, so a pixel with
    // zero alpha but some colour still shows as '#'. A row of three with only its middle pixel set
    // reads ".#.".
    std::vector<std::string> rows;
    for (int y = 0; y < image.mHeight; ++y) {
        std::string row;
        for (int x = 0; x < image.mWidth; ++x)
            row += At(image, x, y) == background ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

} // namespace gfxtest
