// A critical section and its scoped lock. Recursive: the display and the
// application base enter it again from code that already holds it.
#pragma once

#include <mutex>

namespace Korvo {

class CritSect {
public:
    CritSect() = default;
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

    void Lock() { mMutex.lock(); }
    // Takes the section only when no other thread holds it.
    bool TryLock() { return mMutex.try_lock(); }
    void Unlock() { mMutex.unlock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds the critical section for the length of a scope.
class CritSectLock {
public:
    explicit CritSectLock(CritSect& section) : mSection(section) { mSection.Lock(); }
    ~CritSectLock() { mSection.Unlock(); }
    CritSectLock(const CritSectLock&) = delete;
    CritSectLock& operator=(const CritSectLock&) = delete;

private:
    CritSect& mSection;
};

// Holds the critical section for the length of a scope when it was free (or
// already this thread's); Held() tells.
class CritSectTryLock {
public:
    explicit CritSectTryLock(CritSect& section) : mSection(section), mHeld(section.TryLock()) {}
    ~CritSectTryLock()
    {
        if (mHeld)
            mSection.Unlock();
    }
    CritSectTryLock(const CritSectTryLock&) = delete;
    CritSectTryLock& operator=(const CritSectTryLock&) = delete;
    bool Held() const { return mHeld; }

private:
    CritSect& mSection;
    bool mHeld;
};

} // namespace Korvo
