// datalint's checks of the screens' UI files: the style file "ui/interf.txt"
// and every UI description file under "ui/", read with the game's own
// readers.
//
// - Every style section with a Type names a kind of widget.
// - Every element section with a Type names a kind of element; its
//   "Position", "ID" and colours parse; the style its "Description" names is
//   in the style file and of the element's kind; its "Image" (and the images
//   of its own style keys) is a picture file of the folder or an image
//   resource name; its "Font" is a font resource name or a font descriptor
//   file of the folder.
// - The UI files the screens read are there, with the elements the screens
//   look up by name, of the kind they use.
// - The image font that elements naming no font fall back to is there and
//   loads (CheckUiFallbackFont).
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckUiFiles(const std::string& programDir, Report& report);
// The pop-ups' UI files are there (their elements are checked with the rest).
void CheckMenuPopupFiles(const std::string& programDir, Report& report);
void CheckUiFallbackFont(const std::string& programDir, Report& report);

} // namespace datalint
