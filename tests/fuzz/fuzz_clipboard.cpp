// The clipboard's text as another program put it there (UTF-8 by its
// reckoning, any bytes in truth), read as the program reads it: converted to
// the 8-bit text it works in, and pasted with Ctrl+V into a text field. The
// text never grows in the conversion, survives a way back, and the field
// keeps one line within its limit with the cursor and the selection inside
// it, and nothing the font cannot show. The input's first byte picks the
// field's limit and selection.
#include "framework/widgets/EditWidget.h"
#include "framework/app/KorvoAppBase.h"
#include "platform/window/Clipboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"
#include "tests/framework/widgets/CellFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Ctrl+V as the field receives it.
constexpr char16_t kPaste = 22;

class FuzzApp : public Korvo::KorvoAppBase {
public:
    void StartCursorThread() override {}
};

struct World {
    platform::HeadlessHost host;
    platform::ScopedCurrentHost current{&host};
    FuzzApp app;
    KorvoTest::edittest::CellFont font; // cannot show '#'
};

World& TheWorld()
{
    static World world;
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    World& w = TheWorld();
    const uint8_t options = data[0];
    const std::string other(reinterpret_cast<const char*>(data + 1), size - 1);
    Check(w.host.SetClipboardTextUtf8(other));

    // The conversion: one byte at most for each byte read, and its result
    // comes back unchanged through UTF-8.
    const std::string latin1 = platform::ClipboardText();
    Check(latin1.size() <= other.size());
    Check(platform::Utf8ToLatin1(platform::Latin1ToUtf8(latin1)) == latin1);
    const std::string asked = w.app.GetClipboard();
    Check(asked.size() <= 0xFFFF && latin1.compare(0, asked.size(), asked) == 0);

    // The paste, over a selection or at the cursor of a field with or
    // without a limit of characters and pixels.
    Korvo::EditWidget field(1, nullptr);
    field.SetFont(&w.font);
    field.Resize(0, 0, 200, 20);
    field.mMaxChars = (options & 1) != 0 ? options >> 2 : -1;
    field.mMaxPixels = (options & 2) != 0 ? 8 * (options >> 3) : -1;
    field.SetText(u"ab cd", (options & 4) != 0);
    if ((options & 8) == 0)
        field.mHilitePos = -1;
    field.mCursorPos = options % 7;
    field.KeyChar(kPaste);

    const int length = int(field.mString.size());
    Check(field.mString.find_first_of(u"\r\n") == std::u16string::npos);
    for (char16_t c : field.mString)
        Check(c != u'#' && c <= 0xFF);
    Check(field.mMaxChars < 0 || length <= field.mMaxChars);
    // A pixel limit of 0 is none.
    Check(field.mMaxPixels <= 0 || w.font.StringWidth(field.mString) <= field.mMaxPixels);
    Check(field.mCursorPos >= 0 && field.mCursorPos <= length);
    Check(field.mHilitePos >= -1 && field.mHilitePos <= length);
    Check(length <= 5 + int(asked.size()));
    return 0;
}
