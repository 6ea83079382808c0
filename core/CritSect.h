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

} // namespace Korvo
