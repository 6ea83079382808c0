// The game's second resource manager: it holds the images the sprite cache
// registers while the game runs, in its unnamed group, apart from the
// framework's manifest groups.
#pragma once

#include "framework/ResourceManager.h"

class ImagesManager : public Korvo::ResourceManager {
public:
    explicit ImagesManager(Korvo::KorvoAppBase* app) : ResourceManager(app) {}
    ~ImagesManager() override;
};

// Created and deleted by the game application.
extern ImagesManager* gImagesManager;
