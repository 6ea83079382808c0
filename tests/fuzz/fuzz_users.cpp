// The player list ("users.dat") on arbitrary bytes: the reader stays within
// the bytes it was given, never makes more names than the bytes can hold,
// and what it read, written again, reads back the same.
#include "core/Buffer.h"
#include "core/StringUtil.h"
#include "game/profile/ProfileManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Korvo::Buffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    buffer.SeekFront();
    std::vector<std::u16string> names;
    int current = 0;
    ProfileManager::ReadUserList(buffer, names, current);
    if (names.size() > size / 2)
        std::abort();

    Korvo::Buffer out;
    out.WriteLong(static_cast<int32_t>(names.size()));
    out.WriteLong(current);
    for (const std::u16string& name : names)
        out.WriteString(Korvo::WStringToString(name));
    out.SeekFront();
    std::vector<std::u16string> again;
    int againCurrent = 0;
    if (!ProfileManager::ReadUserList(out, again, againCurrent) || again.size() != names.size() ||
        againCurrent != current)
        std::abort();
    // A name is cut at its first NUL when it is written.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (again[i] != names[i].substr(0, names[i].find(u'\0')))
            std::abort();
    return 0;
}
