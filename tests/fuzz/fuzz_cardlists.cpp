// The 3D test's card lists "vhwb.dat" (refused adapters) and "vhw.dat"
// (accepted ones) on arbitrary bytes, read by the game's own reader, for an
// adapter description taken from the input too. The input is split at its
// first two NULs: the description, then the refused list, then the accepted
// one (missing when there is no second NUL). The answer agrees with the rule
// of the lists, line by line. Nothing is read from outside the scratch
// folder.
#include "core/StringUtil.h"
#include "graphics/display/D3DTester.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("cardlists");
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whether a line of the list (as fgets gives them, at most 3999 bytes)
// names the card.
bool Lists(const std::string& text, const std::string& description)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        for (std::size_t piece = at; piece < end; piece += 3999) {
            std::string line = text.substr(piece, std::min<std::size_t>(3999, end - piece));
            // fgets stops at a NUL as a C string does.
            line = line.substr(0, line.find('\0'));
            const std::string entry = Korvo::Trim(line);
            if (!entry.empty() && Korvo::StrFindNoCase(description.c_str(), entry.c_str()) >= 0)
                return true;
        }
        at = end;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* first = static_cast<const char*>(std::memchr(text, 0, size));
    const std::string description(text, first != nullptr ? first : text + size);
    std::string refused, accepted;
    bool hasAccepted = false;
    if (first != nullptr) {
        const char* rest = first + 1;
        const std::size_t restSize = size - static_cast<std::size_t>(rest - text);
        const char* second = static_cast<const char*>(std::memchr(rest, 0, restSize));
        refused.assign(rest, second != nullptr ? second : rest + restSize);
        if (second != nullptr) {
            hasAccepted = true;
            accepted.assign(second + 1, text + size);
        }
    }
    const std::string refusedPath = Scratch() / "vhwb.dat";
    const std::string acceptedPath = Scratch() / "vhw.dat";
    fuzzscratch::Remove(acceptedPath);
    if (!fuzzscratch::WriteBytes(refusedPath, refused.data(), refused.size()))
        return 0;
    if (hasAccepted && !fuzzscratch::WriteBytes(acceptedPath, accepted.data(), accepted.size()))
        return 0;

    Korvo::D3DTester tester(nullptr);
    tester.mCardListFolder = Scratch().Path();
    const bool answer = tester.CheckCardLists(description);
    if (Lists(refused, description))
        Check(!answer);
    else if (hasAccepted)
        Check(answer == Lists(accepted, description));
    return 0;
}
