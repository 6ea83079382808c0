// Number reading shared by the sprite and animation readers, in the shape
// they use, over the data files' number reader (core/NumberReader.h). The
// data files were written for scanf's "%d" and "%f"; these read the same
// forms but stay defined for any text (scanf's behaviour on out-of-range
// numbers is not).
#pragma once

#include <string>

namespace effects {

// As "%d": leading white space, an optional sign, decimal digits. A value
// beyond the int range is clamped. Advances p past what was read; false (and
// p unchanged) when no digit follows.
bool ScanInt(const char*& p, int& out);

// As "%f" on a whole item; a missing number, or one that is not finite,
// gives def.
float ParseFloat(const std::string& text, float def);

// A float that is safe to truncate to an int: NaN gives 0, and the value is
// clamped to +-limit.
float ClampFinite(float value, float limit);

} // namespace effects
