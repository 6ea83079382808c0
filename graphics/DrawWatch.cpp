/*
 * Holds the one process-wide watch pointer that the scoped notices read directly.
 */
#include "graphics/DrawWatch.h"

namespace Korvo {

namespace drawwatch {
DrawWatch* gWatch = nullptr;
} // namespace drawwatch

DrawWatch* GetDrawWatch()
{
    return drawwatch::gWatch;
}

void SetDrawWatch(DrawWatch* watch)
{
    drawwatch::gWatch = watch;
}

} // namespace Korvo
