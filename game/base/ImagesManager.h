// The game's second resource manager: it holds the images the sprite cache
// registers while the game runs, in its unnamed group, apart from the
// framework's manifest groups.
#pragma once

#include "framework/resources/ResourceManager.h"

#include <string>

namespace Korvo {
class MemoryImage;
}

class ImagesManager : public Korvo::ResourceManager {
public:
    explicit ImagesManager(Korvo::KorvoAppBase* app) : ResourceManager(app) {}
    ~ImagesManager() override;

    // Registers the image file under its own name as the id, to be loaded
    // from its path on first use. The attributes text carries the image
    // flags, each found as a substring ("nopal", "a4r4g4b4", "ddsurface",
    // "nobits", "a8r8g8b8", "minsubdivide", "noalpha"). An id already
    // registered keeps its record. Always true; nothing happens while there
    // is no gImagesManager.
    static bool AddSpriteImage(const std::string& imageFile, const std::string& alphaFile,
                               const std::string& attributes);
    // The image registered under the id, loaded on demand; null when the id
    // is not registered, cannot be loaded or there is no gImagesManager. The
    // manager keeps the image.
    static Korvo::MemoryImage* FindImage(const std::string& id);
    // The image registered under the id when it is loaded already; null
    // otherwise (nothing is loaded here).
    static Korvo::MemoryImage* FindLoadedImage(const std::string& id);
};

// Created and deleted by the game application.
extern ImagesManager* gImagesManager;
