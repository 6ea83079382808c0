#include "audio/SoundLib.h"

#include "audio/Sound.h"
#include "audio/SoundDescr.h"
#include "audio/SoundMgr.h"
#include "core/storage/Stg.h"
#include "platform/system/DebugOutput.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>
#include <set>

namespace Sound {

namespace {

constexpr std::size_t kMusicNameMax = 255;

// The library's process-wide state. Touched only under LibLock.
struct LibState {
    SoundDescrList_t* descrList = nullptr;
    bool initialized = false;
    bool noStreaming = false;
    Stg_t* waveStorage = nullptr;
    Stg_t* dialogWaveStorage = nullptr;
    Stg_t* descrStorage = nullptr;
    int32_t dialogPercent = 0;
    int32_t effectPercent = 0;
    int32_t musicPercent = 0;
    uint32_t previousMusic = 0;
    uint32_t currentMusic = 0;
    std::string currentMusicName;
    // The names of missing descriptions and waves already told, in lower
    // case: each is told once a run of the library, however often it plays.
    std::set<std::string> toldMissing;
};

LibState gState;
// The manager while the library runs; its lock is the library's lock.
std::atomic<SoundMgr_t*> gManager{nullptr};
// Stands in for the manager's lock while there is no manager (and so no
// worker): before SoundInit and after SoundShutdown.
std::recursive_mutex gIdleLock;

// The library's lock: the manager's own lock while a manager exists, so
// that the front end and the worker (which holds it when it runs an end
// function) always take the one lock and never wait on each other in
// opposite orders.
class LibLock {
public:
    LibLock()
    {
        for (;;) {
            SoundMgr_t* manager = gManager.load();
            if (manager) {
                manager->GetLock().Lock();
                if (gManager.load() == manager) {
                    mManager = manager;
                    return;
                }
                manager->GetLock().Unlock();
            } else {
                gIdleLock.lock();
                if (!gManager.load())
                    return;
                gIdleLock.unlock();
            }
        }
    }
    ~LibLock()
    {
        if (mManager)
            mManager->GetLock().Unlock();
        else
            gIdleLock.unlock();
    }
    LibLock(const LibLock&) = delete;
    LibLock& operator=(const LibLock&) = delete;

    // The manager, or null while the library is not running.
    SoundMgr_t* Manager() const { return mManager; }

private:
    SoundMgr_t* mManager = nullptr;
};

// A sound the data lacks plays nothing; the debug output says so the first
// time it is asked for, so a run shows every silent name.
void TellMissing(const std::string& what, const std::string& name, const std::string& line)
{
    std::string key = what + ":" + name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (gState.toldMissing.insert(key).second)
        platform::OutputDebugText("Sound: " + line + "; it plays nothing\n");
}

void TellMissingDescr(const std::string& descrName)
{
    TellMissing("descr", descrName, "no description \"" + descrName + "\" in the sound descriptions");
}

void TellMissingWave(const SoundDescr_t& descr)
{
    TellMissing("wave", descr.GetWaveName(),
                "no wave \"" + descr.GetWaveName() + "\" (.ogg or .wav) for the description \"" + descr.GetName() +
                    "\"");
}

int32_t* StoredPercent(int32_t group)
{
    switch (group) {
    case kGroupDialog:
        return &gState.dialogPercent;
    case kGroupEffect:
        return &gState.effectPercent;
    case kGroupMusic:
        return &gState.musicPercent;
    default:
        return nullptr;
    }
}

// Music that is being replaced or stopped chains to nothing: its end
// function belongs to the track list that is giving way.
void DropMusic(SoundMgr_t* manager, uint32_t handle, uint32_t fadeOutMs)
{
    manager->SetEndCallback(handle, nullptr, 0);
    manager->StopSound(handle, fadeOutMs, true);
}

// Steps shared by both music switches: the music already fading out stops
// at once, the current one becomes the previous and fades out.
void RetireMusic(SoundMgr_t* manager, uint32_t fadeOutMs)
{
    if (gState.previousMusic && manager)
        DropMusic(manager, gState.previousMusic, 0);
    gState.previousMusic = gState.currentMusic;
    if (gState.previousMusic && manager)
        DropMusic(manager, gState.previousMusic, fadeOutMs);
}

// A chained track plays once whatever its description says, so that its end
// comes and starts the next; the description's loop is for music that plays
// on by itself until it is replaced.
class PlayOnce {
public:
    explicit PlayOnce(SoundDescr_t* descr) : mDescr(descr), mLooped(descr->HasFlag(kFlagIsLoop))
    {
        mDescr->ClearFlag(kFlagIsLoop);
    }
    ~PlayOnce()
    {
        if (mLooped)
            mDescr->SetFlag(kFlagIsLoop);
    }
    PlayOnce(const PlayOnce&) = delete;
    PlayOnce& operator=(const PlayOnce&) = delete;

private:
    SoundDescr_t* mDescr;
    bool mLooped;
};

void SetMusicName(uint32_t handle, const std::string& waveName)
{
    if (handle)
        gState.currentMusicName = waveName.substr(0, kMusicNameMax);
    else
        gState.currentMusicName.clear();
}

} // namespace

void SetWaveStorage(Stg_t* storage)
{
    LibLock lock;
    if (gState.waveStorage != storage)
        ForgetKeptWaves();
    gState.waveStorage = storage;
}

Stg_t* GetWaveStorage()
{
    LibLock lock;
    return gState.waveStorage;
}

void SetDialogWaveStorage(Stg_t* storage)
{
    LibLock lock;
    if (gState.dialogWaveStorage != storage)
        ForgetKeptWaves();
    gState.dialogWaveStorage = storage;
}

void KeepWaves(const std::string& wavesDescr)
{
    LibLock lock;
    if (gState.initialized && gState.descrList)
        gState.descrList->KeepWaves(wavesDescr, gState.waveStorage);
}

Stg_t* GetDialogWaveStorage()
{
    LibLock lock;
    return gState.dialogWaveStorage;
}

void SetDescrStorage(Stg_t* storage)
{
    LibLock lock;
    gState.descrStorage = storage;
}

Stg_t* GetDescrStorage()
{
    LibLock lock;
    return gState.descrStorage;
}

bool SoundInit(const void* window, bool noStreaming)
{
    if (IsSoundInitialized())
        SoundShutdown();

    LibLock lock;
    auto list = std::make_unique<SoundDescrList_t>();
    list->LoadAll();
    auto manager = std::make_unique<SoundMgr_t>();
    manager->Init(window, platform::dsscl::kPriority, 2, 22050, 16);

    gState.descrList = list.release();
    gState.initialized = true;
    gState.toldMissing.clear();
    gState.noStreaming = noStreaming;
    gManager.store(manager.release());
    return true;
}

void SoundShutdown()
{
    SoundMgr_t* manager = nullptr;
    SoundDescrList_t* list = nullptr;
    {
        LibLock lock;
        manager = lock.Manager();
        for (uint32_t handle : {gState.previousMusic, gState.currentMusic}) {
            if (!handle || !manager)
                continue;
            try {
                DropMusic(manager, handle, 0);
            } catch (...) {
                // Going away regardless: every sound is deleted below.
            }
        }
        gState.previousMusic = 0;
        gState.currentMusic = 0;
        list = gState.descrList;
        gState.descrList = nullptr;
        gState.initialized = false;
        // From here an end function running on the worker finds the library
        // stopped and does nothing.
        gManager.store(nullptr);
    }
    // The worker takes the manager's lock to finish, so it is stopped
    // without holding it.
    if (manager) {
        manager->Shutdown();
        delete manager;
    }
    delete list;
    ForgetKeptWaves();
}

bool IsSoundInitialized()
{
    LibLock lock;
    return gState.initialized;
}

void SetGroupVolume(int32_t group, int32_t percent)
{
    if (group == kGroupNone)
        return;
    LibLock lock;
    if (int32_t* stored = StoredPercent(group))
        *stored = percent;
    if (SoundMgr_t* manager = lock.Manager())
        manager->SetGroupVolume(group, PercentToVolume(percent));
}

int32_t GetGroupVolume(int32_t group)
{
    LibLock lock;
    int32_t* stored = StoredPercent(group);
    return stored ? *stored : 0;
}

uint32_t StartSoundFromDescr(SoundDescr_t* descr, uint32_t fadeInMs, SoundModel_t* model)
{
    LibLock lock;
    SoundMgr_t* manager = lock.Manager();
    if (!manager || !descr)
        return 0;
    uint32_t handle = 0;
    try {
        if (descr->HasFlag(kFlagIsStreamed)) {
            descr->UpdateGroupVolume();
            Stg_t* storage = gState.waveStorage;
            if (!storage)
                return 0;
            std::string name = descr->GetWaveName();
            name += ".ogg";
            FileDescr_t* file = nullptr;
            if (storage->FilePresent(name)) {
                file = storage->OpenFile(name, 0);
                descr->SetWaveKind(kWaveOgg);
            } else {
                name.resize(name.size() - 3);
                name += "wav";
                if (!storage->FilePresent(name)) {
                    TellMissingWave(*descr);
                    return 0;
                }
                file = storage->OpenFile(name, 0);
                descr->SetWaveKind(kWaveWav);
            }
            Sound_t* sound = manager->PlayStreamed(descr, file);
            handle = sound ? sound->GetHandle() : 0;
        } else {
            if (descr->GetCachedWaveSize() == 0)
                descr->LoadWave();
            if (descr->GetCachedWaveSize() == 0) {
                TellMissingWave(*descr);
                return 0;
            }
            descr->UpdateGroupVolume();
            Sound_t* sound = manager->PlayStatic(descr, nullptr, 0);
            handle = sound ? sound->GetHandle() : 0;
            if (descr->HasFlag(kFlagPlayIfPlay) && sound)
                descr->FreeCachedWave(); // the sound keeps its own hold on the samples
            if (model) {
                if (!handle)
                    return 0;
                const platform::DS3DBufferParams& params = descr->Get3DParams();
                manager->Set3DParams(handle, &params);
                if (Sound_t* found = manager->FindSound(handle))
                    found->AttachToModel(model, {params.position.x, params.position.y, params.position.z},
                                         {params.coneOrientation.x, params.coneOrientation.y,
                                          params.coneOrientation.z});
                manager->PlayHandle(handle, fadeInMs);
                return handle;
            }
        }
        if (!handle)
            return 0;
        if (descr->HasFlag(kFlagIs3D))
            manager->Set3DParams(handle, &descr->Get3DParams());
        manager->PlayHandle(handle, fadeInMs);
        return handle;
    } catch (...) {
        // A sound made but not started would stay in the list for ever.
        if (handle) {
            try {
                manager->StopSound(handle, 0, true);
            } catch (...) {
            }
        }
        return 0;
    }
}

uint32_t PlaySoundDescr(const std::string& descrName, uint32_t fadeInMs, SoundModel_t* model)
{
    LibLock lock;
    if (!gState.initialized || !gState.descrList)
        return 0;
    SoundDescr_t* descr = gState.descrList->Find(descrName);
    if (!descr) {
        TellMissingDescr(descrName);
        return 0;
    }
    return StartSoundFromDescr(descr, fadeInMs, model);
}

uint32_t PlaySoundDescrWithWave(const std::string& descrName, const std::string& waveName, uint32_t fadeInMs,
                                SoundModel_t* model)
{
    LibLock lock;
    if (!gState.initialized || !gState.descrList)
        return 0;
    SoundDescr_t* descr = gState.descrList->Find(descrName);
    if (!descr) {
        TellMissingDescr(descrName);
        return 0;
    }
    if (!waveName.empty())
        descr->SetWaveName(waveName.c_str());
    return StartSoundFromDescr(descr, fadeInMs, model);
}

void PlayMusic(const std::string& waveName, uint32_t fadeInMs, uint32_t fadeOutMs)
{
    LibLock lock;
    if (!gState.initialized || !gState.descrList)
        return;
    RetireMusic(lock.Manager(), fadeOutMs);
    SoundDescr_t* descr = gState.descrList->Find("Background");
    if (!descr)
        return;
    if (gState.noStreaming)
        descr->ClearFlag(kFlagIsStreamed);
    descr->SetWaveName(waveName.c_str());
    gState.currentMusic = StartSoundFromDescr(descr, fadeInMs, nullptr);
    SetMusicName(gState.currentMusic, waveName);
}

void PlayMusicWithCallback(const std::string& descrName, const std::string& waveName, EndFunction endFunction,
                           uint32_t endArgument, uint32_t fadeInMs)
{
    LibLock lock;
    if (!gState.initialized || !gState.descrList)
        return;
    SoundMgr_t* manager = lock.Manager();
    RetireMusic(manager, 0);
    SoundDescr_t* descr = gState.descrList->Find(descrName);
    if (!descr)
        return;
    if (gState.noStreaming)
        descr->ClearFlag(kFlagIsStreamed);
    descr->SetWaveName(waveName.c_str());
    {
        std::optional<PlayOnce> once;
        if (endFunction)
            once.emplace(descr);
        gState.currentMusic = StartSoundFromDescr(descr, fadeInMs, nullptr);
    }
    // The lock keeps the worker from ending the track before it has its
    // end function, however short the track is.
    if (endFunction && gState.currentMusic && manager)
        manager->SetEndCallback(gState.currentMusic, endFunction, endArgument);
    SetMusicName(gState.currentMusic, waveName);
}

void KeepMusic(const std::string& waveName)
{
    LibLock lock;
    if (!gState.initialized || !gState.descrList || waveName.empty())
        return;
    SoundDescr_t* descr = gState.descrList->Find("Background");
    if (!descr)
        return;
    if (gState.noStreaming)
        descr->ClearFlag(kFlagIsStreamed);
    // A streamed track is read as it plays: there is nothing to keep.
    if (descr->HasFlag(kFlagIsStreamed))
        return;
    const bool named = descr->HasWaveName();
    const std::string own = descr->GetWaveName();
    descr->SetWaveName(waveName.c_str());
    try {
        descr->LoadWave();
    } catch (...) {
        // A track that cannot be read or decoded stays unread: playing it
        // fails later as it would have, and the rest of the sound goes on.
    }
    descr->SetWaveName(named ? own.c_str() : nullptr);
}

std::unique_ptr<SoundDescr_t> ReadMusicAside(const std::string& waveName)
{
    LibLock lock;
    if (!gState.initialized || !gState.descrList || waveName.empty())
        return nullptr;
    SoundDescr_t* descr = gState.descrList->Find("Background");
    if (!descr)
        return nullptr;
    if (gState.noStreaming)
        descr->ClearFlag(kFlagIsStreamed);
    if (descr->HasFlag(kFlagIsStreamed))
        return nullptr;
    // A description of its own, as "Background" reads its waves: the one the
    // library plays from is not touched outside the lock.
    auto own = std::make_unique<SoundDescr_t>();
    own->SetFlag(descr->GetFlags());
    // The group chooses the storage the wave is read from.
    if (descr->GetGroup() == kGroupDialog) {
        static const char kDialog[] = "Group=Dialog\n";
        own->ParseText(kDialog, sizeof kDialog - 1);
    }
    own->SetWaveName(waveName.c_str());
    try {
        if (own->ReadWave())
            return own;
    } catch (...) {
        // As KeepMusic: a track that cannot be read stays unread.
    }
    return nullptr;
}

void KeepReadMusic(std::unique_ptr<SoundDescr_t> read)
{
    if (!read)
        return;
    try {
        read->KeepReadWave();
    } catch (...) {
        // As KeepMusic: a track that cannot be decoded stays unread.
    }
}

void KeepMusicAside(const std::string& waveName) { KeepReadMusic(ReadMusicAside(waveName)); }

void StopMusic(uint32_t fadeOutMs)
{
    LibLock lock;
    SoundMgr_t* manager = lock.Manager();
    for (uint32_t handle : {gState.currentMusic, gState.previousMusic})
        if (handle && manager)
            DropMusic(manager, handle, fadeOutMs);
    gState.currentMusic = 0;
    gState.previousMusic = 0;
}

std::string GetCurrentMusicName()
{
    LibLock lock;
    return gState.currentMusicName;
}

uint32_t GetCurrentMusicHandle()
{
    LibLock lock;
    return gState.currentMusic;
}

uint32_t GetPreviousMusicHandle()
{
    LibLock lock;
    return gState.previousMusic;
}

void StopSoundGroup(int32_t group, uint32_t fadeOutMs)
{
    LibLock lock;
    if (SoundMgr_t* manager = lock.Manager())
        manager->StopGroup(group, fadeOutMs);
}

void StopSound(uint32_t handle, uint32_t fadeOutMs, bool release)
{
    LibLock lock;
    if (SoundMgr_t* manager = lock.Manager())
        manager->StopSound(handle, fadeOutMs, release);
}

bool IsSoundPlaying(uint32_t handle)
{
    LibLock lock;
    SoundMgr_t* manager = lock.Manager();
    return manager && manager->IsPlaying(handle);
}

SoundDescrList_t* GetSoundDescrList()
{
    LibLock lock;
    return gState.descrList;
}

SoundMgr_t* GetSoundMgr()
{
    return gManager.load();
}

} // namespace Sound
