/*
 * Reads tilesets from a list file and decides which face images are in memory. Load builds one
 * tileset per list entry with names only; images arrive when Select or KeepAllFaces runs LoadFace.
 * Faces own their images and the preview pictures merely point at them, so a change of images has
 * to be followed by UpdatePreviews. Out-of-range lookups end in one shared empty face or null.
 */
#include "game/catalogs/TilesetManager.h"

#include "core/IniFile.h"
#include "framework/app/KorvoAppBase.h"
#include "graphics/display/DDImage.h"
#include "graphics/MemoryImage.h"

#include <string>

TilesetManager* gTilesetManager = nullptr;

namespace {

// What a record outside a tileset reads as.
const TileFace& EmptyFace()
{
    // One constant object serves all failed lookups, so the returned reference stays valid after
    // the call.
    static const TileFace empty;
    return empty;
}

} // namespace

// --- TileFace --------------------------------------------------------------------------------------

TileFace::~TileFace() { ReleaseImages(); }

void TileFace::Read(IniSection& section)
{
    mGroup = section.GetInt("group", 0);
    section.GetString("sprite", "", mSprite);
    section.GetString("effect", "", mEffect);
    mEffectType = section.GetInt("EffectType", -1);
}

// Nulling the pointers lets a second call, such as the destructor's, delete nothing. Preview
// pictures still hold the old address until UpdatePreviews runs.
void TileFace::ReleaseImages()
{
    delete mImage;
    mImage = nullptr;
    delete mEffectImage;
    mEffectImage = nullptr;
}

// --- Tileset ---------------------------------------------------------------------------------------

Tileset::~Tileset()
{
    for (TileFace* face : mFaces)
        delete face;
}

const TileFace& Tileset::GetFace(int record) const
{
    if (record < 0 || record >= int(mFaces.size()))
        return EmptyFace();
    return *mFaces[size_t(record)];
}

Korvo::MemoryImage* Tileset::GetPreviewImage(int preview) const
{
    if (preview < 0 || preview >= 3)
        return nullptr;
    return mPreviews[preview].GetImage();
}

void Tileset::UpdatePreviews()
{
    // In a tileset of 18 faces, previews 0 and 1 show faces 5 and 15, while record 20 reads as the
    // empty face and sets preview 2 to null.
    for (int p = 0; p < 3; ++p)
        mPreviews[p].SetImage(GetFace(kPreviewFaces[p]).mImage);
}

void Tileset::ReleaseImages()
{
    for (TileFace* face : mFaces)
        face->ReleaseImages();
    UpdatePreviews();
}

// Appends to mFaces, so the face records match the section order only when the tileset starts out
// empty.
void Tileset::Read(IniFile_t& file)
{
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        TileFace* face = new TileFace();
        face->Read(*it.GetSection());
        mFaces.push_back(face);
    }
}

// --- TilesetManager --------------------------------------------------------------------------------

TilesetManager::TilesetManager(Korvo::KorvoAppBase* app) : mApp(app) {}

TilesetManager::~TilesetManager() { Clear(); }

void TilesetManager::Clear()
{
    for (Tileset* tileset : mTilesets)
        delete tileset;
    mTilesets.clear();
    mCurrent = -1;
    // A flag left standing would make Select skip the loading for the next list.
    mKeepsAllFaces = false;
}

std::vector<std::string> TilesetManager::ListFiles(IniFile_t& list)
{
    std::vector<std::string> files;
    if (!list.HasSection("Tilesets"))
        return files;
    IniSection* section = list.GetSection("Tilesets");
    const int count = section->GetKeyCount();
    files.reserve(size_t(count));
    // Tileset i is the file of the key "i", wherever that key stands.
    for (int i = 0; i < count; ++i) {
        // With the keys "0" and "2" the count is 2, so "0" and "1" are asked for: entry 1 is empty
        // and "2" is not reached.
        std::string file;
        section->GetString(std::to_string(i), "", file);
        files.push_back(file);
    }
    return files;
}

void TilesetManager::Load(const std::string& fileName)
{
    Clear();
    IniFile_t list;
    if (!list.LoadFromFile(fileName, true))
        return;
    // An unreadable file still takes its place in the vector, which keeps tileset i in line with
    // key "i".
    for (const std::string& file : ListFiles(list))
        mTilesets.push_back(ReadTileset(file));
}

// The caller owns the result; Load hands it to mTilesets.
Tileset* TilesetManager::ReadTileset(const std::string& fileName)
{
    Tileset* tileset = new Tileset();
    IniFile_t file;
    if (!fileName.empty() && file.LoadFromFile(fileName, true))
        tileset->Read(file);
    return tileset;
}

Tileset* TilesetManager::GetTileset(int index) const
{
    if (index < 0 || index >= int(mTilesets.size()))
        return nullptr;
    return mTilesets[size_t(index)];
}

const TileFace& TilesetManager::GetFace(int record) const
{
    const Tileset* current = GetCurrent();
    return current != nullptr ? current->GetFace(record) : EmptyFace();
}

Korvo::MemoryImage* TilesetManager::LoadImage(const std::string& fileName) const
{
    if (mApp == nullptr || fileName.empty())
        return nullptr;
    return mApp->GetImage(fileName);
}

void TilesetManager::LoadFace(TileFace& face, bool withEffect) const
{
    // Also clears the effect image, so a face loaded without its effect holds none from an earlier
    // selection.
    face.ReleaseImages();
    face.mImage = LoadImage(face.mSprite);
    if (withEffect && !face.mEffect.empty())
        face.mEffectImage = LoadImage(face.mEffect);
}

void TilesetManager::KeepAllFaces()
{
    // Without an application nothing could load, and nothing is kept.
    if (mKeepsAllFaces || mApp == nullptr)
        return;
    for (Tileset* tileset : mTilesets) {
        for (TileFace* face : tileset->mFaces)
            LoadFace(*face, true);
        tileset->UpdatePreviews();
    }
    mKeepsAllFaces = true;
}

void TilesetManager::Select(int index)
{
    mCurrent = GetTileset(index) != nullptr ? index : -1;
    // Every face is loaded already: switching is only a choice.
    if (mKeepsAllFaces)
        return;
    // With three tilesets, Select(1) loads tileset 1 in full and the preview faces of 0 and 2.
    // Select(7) sets mCurrent to -1, so all three keep previews only.
    for (int i = 0; i < int(mTilesets.size()); ++i) {
        Tileset& tileset = *mTilesets[size_t(i)];
        if (i == mCurrent) {
            for (TileFace* face : tileset.mFaces)
                LoadFace(*face, true);
            continue;
        }
        // The others keep only what their previews show.
        tileset.ReleaseImages();
        for (int record : Tileset::kPreviewFaces)
            if (record < tileset.GetFaceCount())
                LoadFace(*tileset.mFaces[size_t(record)], false);
    }
    // Comes last because LoadFace has replaced the images that the pictures pointed at.
    for (Tileset* tileset : mTilesets)
        tileset->UpdatePreviews();
}
