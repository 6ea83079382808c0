// Effects name files and pictures that a data set may lack. Such an effect
// draws nothing and ends as if it had run; it says so once, here.
#pragma once

#include <string>

namespace effects {

// One line on the debug output: which effect lacks which file or picture.
void TellMissing(const std::string& effect, const std::string& what);

} // namespace effects
