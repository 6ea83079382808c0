/*
 * Keeps the application's registration and answers the mode without one.
 */
#include "game/base/GameServices.h"

GameServices* gGameServices = nullptr;

GameMode CurrentGameMode() { return gGameServices != nullptr ? gGameServices->GetGameMode() : GameMode::Adventure; }
