// What the effects ask of the running application. Both questions have a
// safe answer while no application exists (tools, tests without a display):
// no 3D acceleration and no image files.
#pragma once

#include <string>

namespace Korvo {
class MemoryImage;
}

namespace effects {

// The display runs with 3D acceleration, so images may be drawn at float
// positions.
bool Is3D();

// A new image read from the file (name without extension), owned by the
// caller; null when it cannot be read or there is no application.
Korvo::MemoryImage* LoadImageFile(const std::string& fileName);

} // namespace effects
