// The game's sound library as the application runs it: opened, every sound
// it plays read at the start (none in the middle of play), its volumes set,
// and the music's volume nudged when the focus returns. It may not run: no
// device, broken descriptions.
#pragma once

#include <functional>
#include <string>

class Stg_t;

namespace platform {
class AppWindow;
} // namespace platform

class LateMusic;

class AppSound {
public:
    // lateMusic: its files are read with the other sounds.
    explicit AppSound(LateMusic& lateMusic) : mLateMusic(lateMusic) {}
    AppSound(const AppSound&) = delete;
    AppSound& operator=(const AppSound&) = delete;

    bool Running() const { return mRunning; }

    // The folders "sounddescr" and "sounds" of the program's folder (none
    // for an empty folder), opened now and handed to the library later.
    void OpenStorages(const std::string& programFolder);
    // The library reads its descriptions and waves from them from now on.
    void UseStorages();
    // The library lets go of them, and they are closed: after the library
    // shut down.
    void ReleaseStorages();

    // The library opened (it reads only its small descriptions); false when
    // it cannot open.
    bool Open(const platform::AppWindow* window);
    // Every wave and track read; false when the library is not open, or a
    // read threw and it shut down.
    bool Keep();
    // Behind the logos, before the loading thread: opened now, and running
    // once it opened; the loading thread then keeps its sounds.
    void OpenEarly(const platform::AppWindow* window);
    bool OpenedEarly() const { return mOpenedEarly; }
    // Once loading is done: opened behind the logos, the library has its
    // sounds from the loading thread; otherwise start (opened and kept)
    // starts it now. Then the two groups' volumes, as fractions of one.
    // False without sound.
    bool StartAfterLoading(const std::function<bool()>& start, double effectsVolume, double musicVolume);
    // The focus returned: the effects' volume again, and the music's nudged
    // over the next updates.
    void OnFocusReturned(double effectsVolume);
    // Once per update.
    void NudgeMusic(int updateCount);
    // The orderly shut-down.
    void Shutdown();
    // A run that ends without the orderly shut-down (a failed load, or an
    // application simply deleted) still stops the library's worker, which
    // would otherwise outlive everything it uses.
    void ShutdownIfRunning();

private:
    LateMusic& mLateMusic;
    Stg_t* mDescrStorage = nullptr;
    Stg_t* mWaveStorage = nullptr;
    bool mRunning = false;
    // The library opened behind the logos, before the loading thread.
    bool mOpenedEarly = false;
    // The music's nudge after the focus returns: steps left, the next step,
    // and the music volume to come back to.
    int mNudgeCount = 0;
    int mNudgeStep = 0;
    int mNudgeVolume = 0;
};
