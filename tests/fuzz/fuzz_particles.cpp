// The flat particle file on arbitrary text: the keys of its section are read
// into a system that then emits, steps and draws into a small image; the
// pool stays within 500, every particle stays finite, nothing freezes
// (ellipses without area, huge rates and steps) and drawing reads only
// cells inside the texture.
#include "core/IniFile.h"
#include "game/effects/IniParticleSystem.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    IniParticleSystem system("", 50.0f);
    if (file.HasSection("Default"))
        system.ReadSettings(*file.GetSection("Default"));

    static Korvo::MemoryImage texture = [] {
        Korvo::MemoryImage made(nullptr);
        made.Create(16, 16);
        std::memset(made.GetBits(), 0xFF, 16 * 16 * 4);
        return made;
    }();
    static Korvo::MemoryImage target = [] {
        Korvo::MemoryImage made(nullptr);
        made.Create(64, 64);
        return made;
    }();
    system.SetImage(&texture);
    system.Start(32, 32);
    // Steps of the input's last bytes, a frame each.
    for (std::size_t k = 0; k < 24; ++k) {
        const uint8_t b = size > k ? data[size - 1 - k] : 2;
        system.mLocationX = static_cast<float>(b & 0x3F);
        system.UpdateF(static_cast<float>(b) * 0.5f);
        if (system.GetCount() < 0 || system.GetCount() > IniParticleSystem::kPoolSize)
            std::abort();
        for (int i = 0; i < system.GetCount(); ++i) {
            const IniParticleSystem::Particle& p = system.GetParticle(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                std::abort();
        }
        if (k % 8 == 0) {
            Korvo::Graphics g(&target);
            system.Draw(&g);
        }
    }
    return 0;
}
