#include "core/StringUtil.h"

#include <cctype>

namespace Korvo {

bool StrILess::operator()(const std::string& a, const std::string& b) const
{
    // stricmp semantics: compare lower-cased bytes up to the first NUL.
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.c_str());
    for (;; ++pa, ++pb) {
        int ca = std::tolower(*pa);
        int cb = std::tolower(*pb);
        if (ca != cb || ca == 0)
            return ca < cb;
    }
}

std::u16string StringToWString(const std::string& s)
{
    std::u16string w;
    w.reserve(s.size());
    for (unsigned char c : s)
        w.push_back(static_cast<char16_t>(c));
    return w;
}

std::string WStringToString(const std::u16string& w)
{
    std::string s;
    s.reserve(w.size());
    for (char16_t c : w) {
        if (c == 0)
            break;
        if (c > 255)
            return {};
        s.push_back(static_cast<char>(c));
    }
    return s;
}

} // namespace Korvo
