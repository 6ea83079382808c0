// Pictures read again and again while the game loads (the same button face
// for every button of every screen, the same card for every slot of a list)
// are decoded twice at most: from the second decode on the application keeps
// the file's decoded pixels and copies them into each further display image
// it makes from that file, until the keeping is switched off again. Each
// image stays its caller's own; only the decoding is saved.
#pragma once

#include <cstddef>

namespace Korvo {

// Switching off (or on again) lets go of every kept picture.
void KeepRepeatedPictures(bool keep);
bool KeepsRepeatedPictures();
// The pictures kept now and their bytes, for the tests.
std::size_t KeptRepeatedPictureCount();
std::size_t KeptRepeatedPictureBytes();

} // namespace Korvo
