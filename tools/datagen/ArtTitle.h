// The pictures of the start of the game: the title with its plate for the
// progress bar, and the bar.
#pragma once

#include "tools/datagen/Canvas.h"

namespace datagen {

void TitleBack(Canvas& c);
// The progress bar, drawn cut to the share loaded.
void ProgressBar(Canvas& c);

} // namespace datagen
