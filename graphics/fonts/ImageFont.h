// A layered bitmap font. Its description (FontData) is shared by the font
// and all its copies; each font has its own point size, scale and tags, from
// which it picks the layers that take part (the active layers) and prepares
// for each a picture of the size wanted. Settings take effect lazily: every
// measuring and drawing call first brings the active layers up to date.
//
// Drawing places every character of every active layer into a render pool
// shared by all image fonts, then draws the pieces bucket by bucket in the
// order of their order numbers, so that for example all shadows of a line lie
// under all faces. The pool has a fixed number of entries and one lock; a
// drawing call holds the lock from start to end.
#pragma once

#include "graphics/Font.h"
#include "graphics/fonts/FontData.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvo {

class AppServices;
class Graphics;
class Image;
class MemoryImage;

// Pieces one drawing call can place; the rest of the text is not drawn.
inline constexpr int kImageFontRenderPoolSize = 4096;

class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    // An owned, scaled picture is duplicated.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer& other) = delete;
    ActiveFontLayer(ActiveFontLayer&&) = default;
    ActiveFontLayer& operator=(ActiveFontLayer&&) = default;
    ~ActiveFontLayer();

    bool OwnsImage() const { return mOwnedImage != nullptr; }

    FontLayer* mBaseFontLayer = nullptr;
    // The picture drawn from: the layer image or mOwnedImage; null draws
    // nothing.
    Image* mScaledImage = nullptr;
    std::unique_ptr<MemoryImage> mOwnedImage;
    // Each character's rectangle in mScaledImage; a block exists exactly
    // where the layer has character data.
    CodeTable<Rect> mScaledCharImageRects;
};

class ImageFont : public Font {
public:
    // Reads the descriptor file. Whether it loaded shows in
    // mFontData->mInitialized; a font that did not load measures 0 and draws
    // nothing.
    ImageFont(AppServices* app, const std::string& fontDescFileName);
    // One layer over the image (not owned; its creator decides when it goes)
    // with the character widths of the text file.
    ImageFont(Image* fontImage, const std::string& fontWidthsFileName);
    // Shares the data; copies the settings and the active layers.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::u16string& text) override;
    int StringWidthW(const std::u16string& text) override;
    int CharWidthW(char16_t ch) override;
    int CharWidthKernW(char16_t ch, char16_t prevCh) override;
    void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                    const Rect& clipRect) override;
    void DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                     const Rect& clipRect) override;
    Font* Duplicate() override;

    // The Font forms (16-bit character, no kerning) stay reachable beside the
    // 8-bit forms below.
    using Font::CharWidth;
    using Font::CharWidthKern;

    // Rebuilds the active layers and the metrics.
    virtual void GenerateActiveLayers();
    // x is the left edge and y the baseline; the context's own clip applies,
    // clipRect is not used. When given, drawnRects receives the rectangle of
    // every piece placed and drawnWidth the advance of the text drawn.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                              const Rect& clipRect, std::vector<Rect>* drawnRects, int* drawnWidth);
    virtual void DrawStringExW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                               const Rect& clipRect, std::vector<Rect>* drawnRects, int* drawnWidth);
    // The kerned 8-bit forms.
    virtual int CharWidth(char ch);
    virtual int CharWidthKern(char ch, char prevCh);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // Tags are widened byte by byte and compared in upper case. False when
    // the tag is already set.
    virtual bool AddTag(const std::string& tag);
    // False when the tag is not set.
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The descriptor's Define of that name as text; empty when none.
    virtual std::u16string GetDefine(const std::string& name);
    // Generates the active layers when a setting changed since the last time.
    virtual void Prepare();

    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::u16string> mTagVector; // upper case
    bool mActiveListValid = false;
    std::vector<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;
    // Scaled layer pictures are made white, their alpha kept.
    bool mForceScaledImagesWhite = false;

private:
    // A value of the layer's size in this font's size, truncated toward zero.
    int64_t ScaleForLayer(int64_t value, const FontLayer& layer) const;
    bool IsLayerActive(const FontLayer& layer) const;
    // The code whose character data is used.
    char16_t MapChar(char16_t ch, bool wide) const;
    int KernedWidth(char16_t ch, char16_t prevCh, bool wide);
    int MeasureString(const std::u16string& text, bool wide);
    void DrawText(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                  std::vector<Rect>* drawnRects, int* drawnWidth, bool wide);
    void MakeScaledImage(ActiveFontLayer& active, const FontLayer& layer, double f, double c);
};

} // namespace Korvo
