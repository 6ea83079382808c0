// The tilesets: each a list of tile faces read from a tileset file, one face
// per section in case-insensitive name order, and the list of tilesets read
// from "tilesets/tilesets.set". One tileset is current; its faces carry their
// images, the others keep only the three faces their previews show.
//
// Face record k is tile face k + 1 of a layout. The layouts ask for face
// records through GetFace, which answers for any record: a record the
// tileset does not hold reads as a plain face without images.
#pragma once

#include "game/effects/Picture.h"

#include <string>
#include <vector>

namespace Korvo {
class KorvoAppBase;
class MemoryImage;
} // namespace Korvo

class IniFile_t;
class IniSection;

class TileFace {
public:
    // 0 = a plain face; faces of group 1 match each other, and so do faces of
    // group 2.
    int mGroup = 0;
    std::string mSprite; // image file of the face
    std::string mEffect; // image file of its effect picture; empty = none
    // Loaded when the tileset is selected; owned by the face.
    Korvo::MemoryImage* mImage = nullptr;
    Korvo::MemoryImage* mEffectImage = nullptr;
    int mEffectType = -1;

    TileFace() = default;
    ~TileFace();
    TileFace(const TileFace&) = delete;
    TileFace& operator=(const TileFace&) = delete;

    // The keys "group", "sprite", "effect" and "EffectType" of a section.
    void Read(IniSection& section);
    void ReleaseImages();
};

class Tileset {
public:
    // The face records whose images the previews show, and which every
    // tileset keeps loaded so the choice of tilesets can show them.
    static constexpr int kPreviewFaces[3] = {5, 15, 20};

    Tileset() = default;
    ~Tileset();
    Tileset(const Tileset&) = delete;
    Tileset& operator=(const Tileset&) = delete;

    int GetFaceCount() const { return int(mFaces.size()); }
    // The face record, or the empty face (group 0, no images) for a record
    // this tileset does not hold.
    const TileFace& GetFace(int record) const;
    // The image of a preview (0 to 2), null when its face has none.
    Korvo::MemoryImage* GetPreviewImage(int preview) const;
    // The previews show what their faces hold now.
    void UpdatePreviews();

    // Releases every face's images; the previews then show nothing.
    void ReleaseImages();
    // One face per section, in name order; no image is loaded yet.
    void Read(IniFile_t& file);

    std::vector<TileFace*> mFaces; // owned
    // Faces 5, 15 and 20 for the screens that offer a choice of tilesets;
    // they refer to the faces' images and own none.
    Picture mPreviews[3];
};

class TilesetManager {
public:
    // app loads the face images; without one nothing loads.
    explicit TilesetManager(Korvo::KorvoAppBase* app = nullptr);
    ~TilesetManager();
    TilesetManager(const TilesetManager&) = delete;
    TilesetManager& operator=(const TilesetManager&) = delete;

    // Reads the tileset list (section "Tilesets"): tileset i is the file
    // named by the key "i", whatever the order of the keys. What was loaded
    // before is dropped; an unreadable list leaves no tilesets.
    void Load(const std::string& fileName);
    // Reads one tileset file; an unreadable one gives a tileset without faces.
    Tileset* ReadTileset(const std::string& fileName);
    // The tileset files a list names, tileset i first from the key "i"; a
    // missing key gives an empty name (an empty tileset).
    static std::vector<std::string> ListFiles(IniFile_t& list);
    // Makes a tileset current and loads all its images; every other tileset
    // keeps only its preview faces' images. An index outside the list leaves
    // no tileset current. Once the faces are kept (KeepAllFaces) it only
    // changes the current tileset and reads no file.
    void Select(int index);
    // Loads the images of every face of every tileset and keeps them until
    // the list is loaded again or cleared: the screens that switch tilesets
    // while they show (the menu's choice of mode, the level list's arrows)
    // then open no file. A face whose file is missing stays without an image
    // and is not looked for again.
    void KeepAllFaces();
    bool KeepsAllFaces() const { return mKeepsAllFaces; }
    void Clear();

    int GetCount() const { return int(mTilesets.size()); }
    int GetCurrentIndex() const { return mCurrent; }
    // Null for an index outside the list.
    Tileset* GetTileset(int index) const;
    Tileset* GetCurrent() const { return GetTileset(mCurrent); }
    // A face record of the current tileset; the empty face when no tileset
    // is current or it has no such record.
    const TileFace& GetFace(int record) const;

    int mCurrent = -1;
    std::vector<Tileset*> mTilesets; // owned

private:
    Korvo::MemoryImage* LoadImage(const std::string& fileName) const;
    void LoadFace(TileFace& face, bool withEffect) const;

    Korvo::KorvoAppBase* mApp = nullptr;
    bool mKeepsAllFaces = false;
};

// Made by the game application, empty until it reads the tileset list.
extern TilesetManager* gTilesetManager;
