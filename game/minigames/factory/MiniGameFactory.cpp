#include "game/minigames/factory/MiniGameFactory.h"

#include "game/minigames/MiniGame.h"

MiniGame* MiniGameFactory::Create(int id)
{
    if (id < 0 || id > 15) {
        return nullptr;
    }
    // Each game family adds its ids here as it is built.
    switch (id) {
    default:
        return nullptr;
    }
}

bool MiniGameFactory::IsISpyGame(int id)
{
    return id == 10 || id == 11;
}
