// Symbolic names of DirectDraw, Direct3D and DirectSound result codes, for
// error messages. The codes themselves are in platform/display/DXResults.h, where the
// display and sound stand-ins that return them can reach them too.
#pragma once

#include "platform/display/DXResults.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvo {

// The name of one of the 193 known failure codes; any other code (success
// codes included) in lower-case hexadecimal without prefix or leading zeros.
std::string DXErrorToString(int32_t code);

struct DXErrorName {
    uint32_t code;
    const char* name;
};
// The known codes, in ascending order of the code as an unsigned number.
const DXErrorName* DXErrorTable(std::size_t& count);

} // namespace Korvo
