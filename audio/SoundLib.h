// The sound library's front end: free functions over one process-wide library
// (its description list, its manager and the music state). The game starts
// it once its resources are loaded, plays effects by description name and
// music by wave name through the description "Background", and shuts it
// down on exit.
//
// Every function holds the library's lock for its whole run, the same lock
// the manager's worker holds when it calls a music end callback, so the
// music handles and name are never seen half changed. The lock is
// re-entrant: an end callback may call the front end again.
//
// Without an audio device the library still starts; every play gives handle
// 0 and every other call does nothing audible.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Stg_t;

namespace Sound {

class SoundDescr_t;
class SoundDescrList_t;
class SoundMgr_t;
class SoundModel_t;

// Called once when a sound ends, with its handle and the argument given.
using EndFunction = void (*)(uint32_t handle, uint32_t argument);

// Where the wave files are read (the game's "sounds" folder).
void SetWaveStorage(Stg_t* storage);
Stg_t* GetWaveStorage();
// Where the waves of non-streamed Dialog descriptions are read; the game
// sets none, so such descriptions play nothing.
void SetDialogWaveStorage(Stg_t* storage);
Stg_t* GetDialogWaveStorage();
// Where the description files are read (the game's "sounddescr" folder);
// set before SoundInit.
void SetDescrStorage(Stg_t* storage);
Stg_t* GetDescrStorage();

// Reads every description and starts the manager on the window's device.
// With noStreaming set, music is loaded whole rather than streamed. Errors
// reading the descriptions, or of a device that opened but refused to be
// set up, leave as exceptions; no device at all is no error.
bool SoundInit(const void* window, bool noStreaming);
// Loads and keeps every wave a sound may play (SoundDescrList_t::KeepWaves,
// the wave files through the description of that name): after it no sound
// reads a file when it plays. Nothing before SoundInit.
void KeepWaves(const std::string& wavesDescr);
void SoundShutdown();
bool IsSoundInitialized();

// Group 0, 1 and 3 keep the percent; any group but 6 has its live sounds
// set to the percent's volume.
void SetGroupVolume(int32_t group, int32_t percent);
int32_t GetGroupVolume(int32_t group);

// Plays a description by name (ignoring case); 0 when unknown or when no
// sound could be made.
uint32_t PlaySoundDescr(const std::string& descrName, uint32_t fadeInMs = 0, SoundModel_t* model = nullptr);
// As PlaySoundDescr, after setting the description's wave name to a
// non-empty waveName (the change stays in the description).
uint32_t PlaySoundDescrWithWave(const std::string& descrName, const std::string& waveName, uint32_t fadeInMs = 0,
                                SoundModel_t* model = nullptr);
// Creates and starts one sound for a description; 0 on any failure.
uint32_t StartSoundFromDescr(SoundDescr_t* descr, uint32_t fadeInMs, SoundModel_t* model);

// Cross-fades to new music through the description "Background": the music
// fading out before stops at once, the current one fades out, the new one
// fades in. At most two music sounds play at any time.
void PlayMusic(const std::string& waveName, uint32_t fadeInMs, uint32_t fadeOutMs);
// Switches music at once to the wave through the named description, with
// an end function called when the track ends (on the manager's worker). A
// track with an end function plays once, also through a looping
// description: its end starts what follows. It fades in over fadeInMs.
void PlayMusicWithCallback(const std::string& descrName, const std::string& waveName, EndFunction endFunction,
                           uint32_t endArgument, uint32_t fadeInMs = 0);
// Loads and keeps the wave as the music's description "Background" plays it
// (whole, when music is not streamed), so that playing it later reads no
// file. A streamed description keeps nothing: its tracks are read as they
// play.
void KeepMusic(const std::string& waveName);
// KeepMusic in two steps, for keeping tracks while the game already plays
// sound: ReadMusicAside reads the track's file under the library's lock, as
// every read of the storages is (null when there is nothing to keep: a
// streamed description, a track kept already or no such file), and
// KeepReadMusic decodes it and keeps it without holding the lock, so that
// music that plays meanwhile, and the other threads' calls, go on. A track
// played before it is kept is read as it would be unkept. KeepMusicAside
// does both at once.
std::unique_ptr<SoundDescr_t> ReadMusicAside(const std::string& waveName);
void KeepReadMusic(std::unique_ptr<SoundDescr_t> read);
void KeepMusicAside(const std::string& waveName);
// Fades both music sounds out without calling their end functions.
void StopMusic(uint32_t fadeOutMs);
// The wave of the music last started (kept after StopMusic).
std::string GetCurrentMusicName();
// The handles of the music that was last started and of the one fading out
// before it; 0 when none.
uint32_t GetCurrentMusicHandle();
uint32_t GetPreviousMusicHandle();

// Group 5 stops every group but World; every live sound is flagged to be
// deleted once it has finished.
void StopSoundGroup(int32_t group, uint32_t fadeOutMs);
void StopSound(uint32_t handle, uint32_t fadeOutMs, bool release);
bool IsSoundPlaying(uint32_t handle);

// The library's parts while it runs (null otherwise); for the library itself
// and for tests.
SoundDescrList_t* GetSoundDescrList();
SoundMgr_t* GetSoundMgr();

} // namespace Sound
