// The operating system's font: a face of the system, measured with the main
// window's context and drawn straight onto the surfaces of display images.
// The resource manager makes one for a font resource that names a system
// face; the framework's dialogs, buttons, edit fields and hyperlinks make
// theirs on first draw. It measures and draws the full 16-bit text through
// StringWidth and DrawString; its W measuring forms keep the base behaviour
// (0), so only CharWidthKernW measures a character's true width.
#pragma once

#include "graphics/Font.h"

#include <memory>
#include <string>

namespace platform {
class TextFont;
}

namespace Korvo {

class AppServices;

// Character sets of the constructor taking one; only recorded.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

class SysFont : public Font {
public:
    // A font of the global application, ANSI character set, at a fixed 96
    // dots per inch: 12 points are 16 pixels.
    SysFont(const std::string& face, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    // A font of the given application at the screen's vertical resolution.
    SysFont(AppServices* app, const std::string& face, int pointSize, int charSet, bool bold = false,
            bool italic = false, bool underline = false);
    // A new font made from the other's description, with its application,
    // ascent and height; both flags start false.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // The width of the widest line of the text (CR and LF break lines); an
    // ampersand is measured as a character.
    int StringWidth(const std::u16string& text) override;
    // Draws the text in the colour's red, green and blue (its alpha is
    // ignored) with x its left edge and y its baseline, inside the clip, onto
    // the surface of a DDImage, which becomes the image's only copy. Any other
    // destination, or an image that cannot have or lend its surface, draws
    // nothing. A locked image stays locked, with a fresh description.
    void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                    const Rect& clipRect) override;
    void DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                     const Rect& clipRect) override;
    Font* Duplicate() override;

    std::unique_ptr<platform::TextFont> mHFont;
    AppServices* mApp = nullptr;
    // Set by the resource loader for a font declared with a shadow, and
    // instead of a bold weight on systems that cannot make one. Drawing draws
    // the text once and reads neither.
    bool mDrawShadow = false;
    bool mSimulateBold = false;

private:
    void Init(AppServices* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
              bool underline, bool useDeviceCaps);
};

} // namespace Korvo
