// Sound description files on arbitrary bytes: reading never crashes, a file
// is accepted exactly when its group is a real one, every 3D number that
// reaches the mixer is finite, and the same bytes always read the same way,
// whether from an open file, from a storage listing or as plain text.
#include "audio/SoundDescr.h"
#include "audio/SoundLib.h"
#include "audio/WaveFile.h"
#include "core/storage/MemStg.h"
#include "core/storage/Stg.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void CheckFinite(const platform::DS3DBufferParams& p)
{
    const float values[] = {p.position.x,        p.position.y,        p.position.z,   p.coneOrientation.x,
                            p.coneOrientation.y, p.coneOrientation.z, p.minDistance, p.maxDistance};
    for (float v : values)
        if (!std::isfinite(v))
            std::abort();
}

bool Same(const Sound::SoundDescr_t& a, const Sound::SoundDescr_t& b)
{
    return a.GetWaveName() == b.GetWaveName() && a.HasWaveName() == b.HasWaveName() &&
           a.GetFlags() == b.GetFlags() && a.GetVolume() == b.GetVolume() && a.GetGroup() == b.GetGroup() &&
           a.GetMinTime() == b.GetMinTime() && a.GetMaxTime() == b.GetMaxTime() &&
           std::memcmp(&a.Get3DParams(), &b.Get3DParams(), sizeof(platform::DS3DBufferParams)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    const auto length = static_cast<uint32_t>(size);

    // As plain text.
    Sound::SoundDescr_t fromText;
    const bool textValid = fromText.ParseText(reinterpret_cast<const char*>(data), size);
    if (textValid != (fromText.GetGroup() >= Sound::kGroupDialog && fromText.GetGroup() <= Sound::kGroupInterf))
        std::abort();
    if (fromText.GetGroup() < 0 || fromText.GetGroup() > Sound::kGroupNone)
        std::abort();
    CheckFinite(fromText.Get3DParams());

    // From an open memory file: no wave storage is set, so LoadOnStart reads
    // nothing, and the result is the text's.
    {
        FileDescr_t* file = NewMemFileDescr(data, length, false);
        Sound::SoundDescr_t fromFile;
        const bool fileValid = fromFile.Parse(file);
        Sound::CloseWaveFile(file);
        if (fileValid != textValid || !Same(fromFile, fromText) || fromFile.GetCachedWave())
            std::abort();
    }

    // Through a storage listing, as the library loads them.
    Stg_t* storage = new MemStg_t(nullptr, "Mem");
    FileDescr_t* file = storage->OpenFile("Descr", 1);
    uint32_t written = 0;
    if (length > 0)
        storage->WriteFile(file, data, length, &written);
    storage->CloseFile(file);
    {
        Sound::SoundDescrList_t list;
        list.LoadAllFrom(storage);
        Sound::SoundDescr_t* found = list.Find("DESCR");
        if ((found != nullptr) != textValid || list.GetMap().size() != (textValid ? 1u : 0u))
            std::abort();
        if (found && (!Same(*found, fromText) || found->GetName() != "descr"))
            std::abort();
    }
    storage->Release();
    return 0;
}
