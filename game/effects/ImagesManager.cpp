/*
 * Defines the global manager pointer, null until set, and the destructor.
 */
#include "game/effects/ImagesManager.h"

ImagesManager* gImagesManager = nullptr;

ImagesManager::~ImagesManager() = default;
