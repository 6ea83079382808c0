/*
 * Defines the shared manager pointer, null until other code sets it.
 */
#include "game/ImagesManager.h"

ImagesManager* gImagesManager = nullptr;

ImagesManager::~ImagesManager() = default;
