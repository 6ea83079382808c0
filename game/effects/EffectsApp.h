// What the effects ask of the running application. Every question has a
// safe answer while no application exists (tools, tests without a display):
// no 3D acceleration and no image files.
#pragma once

#include <string>

class ImageHolder;

namespace Korvo {
class Graphics;
class MemoryImage;
class Rect;
} // namespace Korvo

namespace effects {

// The display runs with 3D acceleration, so images may be drawn at float
// positions.
bool Is3D();

// A new image read from the file (name without extension), owned by the
// caller; null when it cannot be read or there is no application.
Korvo::MemoryImage* LoadImageFile(const std::string& fileName);

// Builds now the forms of the image that the display would build at its
// first draw (on the 2D road the display-format pixels and their alpha runs,
// on the 3D road its textures), so a picture loaded where the game may take
// its time (behind a cover, at a screen's start) is not prepared in the
// middle of the frame that first shows it. Nothing for a null image, nor on
// the 3D road off the main thread, whose device it is.
void PrepareForDrawing(Korvo::MemoryImage* image);

// Loads the image file (name as the data writes it) into the game's images
// manager, where it stays until the game ends, and prepares it for drawing:
// for pictures of pop-ups that open in the middle of play, loaded where the
// game may take its time. Nothing without an images manager; a file that
// does not load stays unkept.
void KeepImageFile(const std::string& fileName);
// Lets a picture kept with KeepImageFile go (its record stays: kept again,
// it is read again). Whoever drew it must be gone.
void LetGoKeptImage(const std::string& fileName);
// Keeps every image file that a layout or particle file names in its
// "Image" keys, and prepares the loaded resource pictures it names by id.
void KeepImagesNamedIn(const std::string& iniFileName);
// Keeps a particle or layout file read (its text and the pictures it names),
// for an effect that starts in the middle of play: starting it reads no file.
void KeepParticleFile(const std::string& iniFileName);
// The kept image of that file, or null when it is not kept (nothing is
// loaded here).
Korvo::MemoryImage* FindKeptImage(const std::string& fileName);

// The picture a data file names (a particle scene's "Image"), into the
// holder: for a resource id such as "IMAGE_SPARKLE" the game's resource of
// that id, borrowed (null while its group is not loaded); for any other name
// the image file of that name, owned by the holder.
void ResolveImageName(const std::string& name, ImageHolder& holder);

// Pictures by name from elsewhere, for tools and benchmarks that run without
// the game's resources: while a lookup is set it is asked first, and a name
// it answers true for is borrowed from it. Null (the default) sets none.
using ImageLookup = bool (*)(const std::string& name, Korvo::MemoryImage*& image);
void SetImageLookup(ImageLookup lookup);

// Draws a positioned image the way pictures do: its source rectangle (a
// width of 0 means the whole image), moved up and left by half its size
// (integer halves) when centred, at float positions only with 3D
// acceleration and smooth set.
void DrawPlacedImage(Korvo::Graphics& g, Korvo::MemoryImage* image, float x, float y, bool centred, bool smooth,
                     const Korvo::Rect& srcRect);

// A picture's position as its callers read it: moved by half the source
// rectangle's size when centred and that size is not 0.
inline float PlacedCoord(float at, bool centred, int srcSize)
{
    return centred && srcSize != 0 ? at + static_cast<float>(srcSize / 2) : at;
}

} // namespace effects
