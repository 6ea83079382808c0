// Animation and sprite files on arbitrary text: reading never crashes and
// stays bounded (at most SpriteDescr::kMaxCells cells and
// AnimObject2::kMaxFrames frames per track), and a loaded animation can be
// restarted, updated, copied and drawn onto a small image whatever the file
// said.
//
// A "Sprite" key naming a file elsewhere is pointed at the input itself, so
// the run never reads files outside its scratch folder; the input is read as
// a sprite file through that path too.
#include "core/IniFile.h"
#include "game/effects/AnimObject2.h"
#include "game/base/ImagesManager.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "FuzzScratch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("anim");
    return folder;
}

void CheckBounded(const AnimObject2& anim)
{
    const size_t limit = AnimObject2::kMaxFrames;
    if (anim.frames.size() > limit || anim.delays.size() > limit || anim.scales.size() > limit ||
        anim.angles.size() > limit || anim.colors.size() > limit)
        std::abort();
    if (anim.sprite != nullptr && anim.sprite->cells.size() > size_t(SpriteDescr::kMaxCells))
        std::abort();
    if (!std::isfinite(anim.scale) || !std::isfinite(anim.angle) || !std::isfinite(anim.x) ||
        !std::isfinite(anim.y))
        std::abort();
}

void Play(AnimObject2& anim, Korvo::MemoryImage& sheet, Korvo::Graphics& g)
{
    if (anim.sprite != nullptr && anim.sprite->image == nullptr)
        anim.sprite->image = &sheet;
    anim.Restart();
    for (int i = 0; i < 40; ++i) {
        anim.Update();
        if (i % 8 == 0) {
            anim.Draw(&g);
            anim.DrawTransformed(&g);
        }
    }
    CheckBounded(anim);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string path = Scratch() / "in.anim";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    auto manager = std::make_unique<ImagesManager>(nullptr);
    gImagesManager = manager.get();

    Korvo::MemoryImage sheet(nullptr);
    sheet.Create(32, 32);
    Korvo::MemoryImage dest(nullptr);
    dest.Create(48, 48);
    Korvo::Graphics g(&dest);

    // As a sprite file.
    SpriteDescr descr;
    if (descr.LoadFromFile(path) && descr.cells.size() > size_t(SpriteDescr::kMaxCells))
        std::abort();
    descr.image = &sheet;
    descr.Draw(g, 10.0f, 10.0f, true);

    // As an animation file, read the way LoadFromFile reads it.
    IniFile_t ini;
    ini.Parse(reinterpret_cast<const char*>(data), size, true);
    IniSection* main = ini.GetSection("Main");
    std::string spriteName;
    main->GetString("Sprite", "", spriteName);
    IniSection empty;
    IniSection* spriteSection = ini.HasSection(spriteName) ? ini.GetSection(spriteName) : &empty;
    const bool ownSection = spriteSection->GetKeyCount() > 0;
    if (!ownSection && !spriteName.empty())
        main->SetValue("Sprite", path);

    AnimObject2 anim;
    anim.Load(main, spriteSection, path);
    Play(anim, sheet, g);

    AnimObject2 copy(anim);
    copy.SetSpriteCopy(anim.sprite);
    AnimObject2 other(copy);
    other.Assign(anim);
    other.SetColor(Korvo::Color(255, 255, 255, 128));
    Play(other, sheet, g);

    // The file path itself, when it names no file elsewhere.
    if (ownSection || spriteName.empty()) {
        SpriteCache::DeleteAll();
        AnimObject2 fromFile;
        fromFile.LoadFromFile(path);
        Play(fromFile, sheet, g);
    }

    SpriteCache::DeleteAll();
    gImagesManager = nullptr;
    fuzzscratch::Remove(path);
    return 0;
}
