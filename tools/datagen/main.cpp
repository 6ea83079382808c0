// datagen: makes the generated part of the game's default data set.
//
//   datagen --out FOLDER --dejavu FOLDER --settings FILE
//   datagen --sheet FILE.png --dejavu FOLDER
//
// Writes below FOLDER every picture of the resource manifest (PNG, drawn from
// shapes), the pictures the data files name (the tile faces with their
// DejaVu numerals and symbols, the character, the level backgrounds and the
// jewels), the interface sounds (WAV),
// the menu tune and the board's music (Ogg Vorbis) and the
// image fonts the hand-written files do not carry (rendered from the DejaVu
// outline fonts found in the --dejavu folder). The game's settings file
// (--settings, "data/settings.txt") gives the points the mini-game bonus
// banner shows, read as the game reads them. The same build writes the same
// files. With --sheet it writes only a proof sheet of the tile faces as the
// board lays them out, for judging the tiles by eye.
#include "tools/datagen/Art.h"
#include "tools/datagen/ArtParticles.h"
#include "tools/datagen/ArtBranding.h"
#include "tools/datagen/ArtHighScores.h"
#include "tools/datagen/ArtMainMenu.h"
#include "tools/datagen/ArtJewelGame.h"
#include "tools/datagen/ArtMap.h"
#include "tools/datagen/ArtPuzzles.h"
#include "tools/datagen/BoardArt.h"
#include "tools/datagen/CatalogArt.h"
#include "tools/datagen/ISpyArt.h"
#include "tools/datagen/MemoryArt.h"
#include "tools/datagen/StoryArt.h"
#include "tools/datagen/Sound.h"
#include "tools/fontgen/FontGen.h"

#include "core/IniFile.h"
#include "game/base/Bonuses.h"

#include "graphics/ImageLib.h"
#include "tests/audio/AudioTestData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool MakeImages(const fs::path& root, const std::vector<datagen::ImageSpec>& specs)
{
    for (const datagen::ImageSpec& spec : specs) {
        datagen::Canvas canvas(spec.width, spec.height);
        spec.draw(canvas);
        const std::vector<uint32_t> pixels = canvas.ToArgb();
        Korvo::ImageLib::Image image;
        image.mWidth = spec.width;
        image.mHeight = spec.height;
        image.mBits = static_cast<uint32_t*>(std::malloc(pixels.size() * sizeof(uint32_t)));
        if (image.mBits == nullptr)
            return false;
        std::memcpy(image.mBits, pixels.data(), pixels.size() * sizeof(uint32_t));
        const fs::path path = root / spec.path;
        fs::create_directories(path.parent_path());
        // The splash logos are opaque and named .jpg: as JPEG the first one
        // decodes in a third of a PNG's time, on the way to the first frame.
        const bool jpeg = path.extension() == ".jpg";
        if (!(jpeg ? Korvo::ImageLib::WriteJPEGImage(path.string(), image)
                   : Korvo::ImageLib::WritePNGImage(path.string(), image))) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

bool MakeSounds(const fs::path& root)
{
    for (const datagen::SoundSpec& spec : datagen::AllSounds()) {
        const fs::path path = root / spec.path;
        fs::create_directories(path.parent_path());
        // The music (Ogg) at a quality whose coding error stays well below
        // the steps between its samples, so a loop decodes without a click.
        const std::vector<uint8_t> bytes = spec.ogg ? audiotest::EncodeOgg(spec.channels, datagen::kSampleRate, spec.samples, 0.4f)
                                                    : datagen::WavFile(spec.channels, datagen::kSampleRate, spec.samples);
        if (!WriteBytes(path, bytes)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

// The fonts the manifest names that are not among the hand-kept files, and
// the one the UI files' elements fall back to when they name none.
bool MakeFonts(const fs::path& root, const fs::path& dejavu)
{
    struct Face {
        const char* out;
        const char* file;
        int size;
    };
    const Face faces[] = {
        {"Default14", "DejaVuSans.ttf", 14},
        {"DefaultBold14", "DejaVuSans-Bold.ttf", 14},
        {"Small10", "DejaVuSans.ttf", 10},
        {"Numbers22", "DejaVuSans-Bold.ttf", 22},
        {"Vostrel28", "DejaVuSerif-Bold.ttf", 28},
        {"_ContinuumBold12", "DejaVuSans-Bold.ttf", 12},
    };
    fs::create_directories(root / "fonts");
    for (const Face& face : faces) {
        fontgen::Options options;
        options.fontFile = (dejavu / face.file).string();
        options.pixelSize = face.size;
        options.outBase = (root / "fonts" / face.out).string();
        options.chars = fontgen::DefaultChars();
        std::string error;
        if (!fontgen::Generate(options, error)) {
            std::fprintf(stderr, "datagen: font %s: %s\n", face.out, error.c_str());
            return false;
        }
    }
    return true;
}

// A proof sheet of the tile faces as the board shows them: a layer of
// tiles on the jade ground, a few on a second layer, one hovered, one
// selected, one in the shuffle's flare.
bool MakeSheet(const fs::path& path, const fs::path& dejavu)
{
    const std::vector<datagen::ImageSpec> board = datagen::BoardImages(dejavu.string());
    std::vector<datagen::Canvas> faces;
    for (int i = 0; i < datagen::kFaceCount; ++i) {
        faces.emplace_back(board[i].width, board[i].height);
        board[i].draw(faces.back());
    }
    const int cols = 10, rows = 5, stepX = 48, stepY = 62;
    datagen::Canvas sheet(cols * stepX + 60, rows * stepY + 60);
    sheet.Flood(datagen::Linear(0, 0, datagen::Hex(0x4F9C84), 0, static_cast<float>(sheet.Height()), datagen::pal::kJade));
    auto place = [&](int index, int col, int row, int layer) {
        sheet.Draw(faces[index], 20 + col * stepX + 6 * layer, 30 + row * stepY - 5 * layer);
    };
    // Within a layer the board draws from the top right toward the lower left.
    for (int row = 0; row < rows; ++row)
        for (int col = cols - 1; col >= 0; --col)
            if (row * cols + col < datagen::kFaceCount)
                place(row * cols + col, col, row, 0);
    place(42, 8, 4, 0);
    place(4, 9, 4, 0);
    place(40, 8, 4, 1);
    for (const datagen::ImageSpec& spec : datagen::AllImages(datagen::ArtSources{dejavu.string(), 0})) {
        if (spec.id != "IMAGE_OVER" && spec.id != "IMAGE_SNOW")
            continue;
        datagen::Canvas strip(spec.width, spec.height);
        spec.draw(strip);
        const bool over = spec.id == "IMAGE_OVER";
        const int cell = over ? datagen::kHoverCellWidth : datagen::kShuffleCell;
        datagen::Canvas one(cell, spec.height);
        one.Draw(strip, over ? 0 : -4 * cell, 0);
        // Centred on the tile's centre (hover) or 5 right and 5 up of it (shuffle).
        const int col = over ? 2 : 5, row = 1;
        const int tx = 20 + col * stepX + datagen::kTileWidth / 2, ty = 30 + row * stepY + datagen::kTileHeight / 2;
        sheet.Draw(one, tx - cell / 2 + (over ? 0 : 5), ty - spec.height / 2 - (over ? 0 : 5));
    }
    // The selection, on the tile beside the hovered one.
    for (const datagen::ImageSpec& spec : board) {
        if (spec.path != "images/selected.png")
            continue;
        datagen::Canvas strip(spec.width, spec.height);
        spec.draw(strip);
        datagen::Canvas one(datagen::kHoverCellWidth, spec.height);
        one.Draw(strip, 0, 0);
        const int tx = 20 + 3 * stepX + datagen::kTileWidth / 2, ty = 30 + stepY + datagen::kTileHeight / 2;
        sheet.Draw(one, tx - datagen::kHoverCellWidth / 2, ty - spec.height / 2);
    }
    Korvo::ImageLib::Image image;
    const std::vector<uint32_t> pixels = sheet.ToArgb();
    image.mWidth = sheet.Width();
    image.mHeight = sheet.Height();
    image.mBits = static_cast<uint32_t*>(std::malloc(pixels.size() * sizeof(uint32_t)));
    if (image.mBits == nullptr)
        return false;
    std::memcpy(image.mBits, pixels.data(), pixels.size() * sizeof(uint32_t));
    return Korvo::ImageLib::WritePNGImage(path.string(), image);
}

// The points of a mini-game won, as the game takes them from its settings.
bool ReadMiniGameBonus(const fs::path& settingsFile, int& points)
{
    IniFile_t settings;
    if (!settings.LoadFromFile(settingsFile.string(), true)) {
        std::fprintf(stderr, "datagen: cannot read the settings %s\n", settingsFile.string().c_str());
        return false;
    }
    LoadBonuses(settings);
    points = gBonusMinigame;
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: datagen --out FOLDER --dejavu FOLDER --settings FILE\n"
                         "       datagen --sheet FILE.png --dejavu FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path out;
    fs::path dejavu;
    fs::path sheet;
    fs::path settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else if (arg == "--dejavu" && i + 1 < argc)
            dejavu = argv[++i];
        else if (arg == "--settings" && i + 1 < argc)
            settings = argv[++i];
        else
            return Usage();
    }
    if ((out.empty() == sheet.empty()) || dejavu.empty() || out.empty() != settings.empty())
        return Usage();
    try {
        if (!sheet.empty())
            return MakeSheet(sheet, dejavu) ? 0 : 1;
        datagen::ArtSources sources{dejavu.string(), 0};
        if (!ReadMiniGameBonus(settings, sources.miniGameBonus))
            return 1;
        if (!MakeImages(out, datagen::AllImages(sources)) || !MakeImages(out, datagen::BoardImages(dejavu.string())) ||
            !MakeImages(out, datagen::CatalogImages()) || !MakeImages(out, datagen::MapImages()) ||
            !MakeImages(out, datagen::ParticleImages()) || !MakeImages(out, datagen::BrandingImages(dejavu.string())) ||
            !MakeImages(out, datagen::HighScoresImages()) || !MakeSounds(out) ||
            !MakeFonts(out, dejavu))
            return 1;
        // The picture puzzles' postcards and previews.
        if (!MakeImages(out, datagen::PuzzleImages()))
            return 1;
        // The main menu's garden and Mei's halo and stars; the wardrobe.
        if (!MakeImages(out, datagen::MainMenuImages()))
            return 1;
        // Mei's story: the comic, the ending, the history pages.
        if (!MakeImages(out, datagen::StoryImages()))
            return 1;
        // The hidden-object rooms: their scenes, items and panel.
        if (!MakeImages(out, datagen::ISpyImages()))
            return 1;
        // The jewel placing game's amulet, clasp and stones.
        if (!MakeImages(out, datagen::JewelGameImages()))
            return 1;
        // The memory boards' cards.
        if (!MakeImages(out, datagen::MemoryImages()))
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
