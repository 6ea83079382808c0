// Effects name files and pictures that a data set may lack. Such an effect
// draws nothing and ends as if it had run; it says so once, here.
//
// A picture asked to draw while it has none is counted here as well, by the
// kind of thing that drew: the player sees nothing where the game meant to
// show something (a jewel, a flying tile, a shade), and the game plays on.
// The tests that play the whole game read the counts after every frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace effects {

// One line on the debug output: which effect lacks which file or picture.
void TellMissing(const std::string& effect, const std::string& what);

// A draw that found no picture to draw; what names the kind of drawable
// (a string that lives as long as the program, such as a type's name).
void CountDrawnWithoutPicture(const char* what);
// Every draw without a picture so far: its count by what drew.
std::map<std::string, uint64_t> DrawnWithoutPicture();
uint64_t DrawnWithoutPictureCount();

} // namespace effects
