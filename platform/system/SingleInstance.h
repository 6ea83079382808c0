// One copy of a program at a time, and the nudge a second copy gives the
// first. The named lock is an exclusive, non-blocking lock on a file named
// after it in the user's runtime folder, held for the life of its object (or
// of the process). Beside it lies a local datagram socket on which the holder
// listens; a second copy sends one datagram there, and the holder's message
// pump turns it into the registered message posted to every top-level window
// with both parameters 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NamedInstanceLock {
public:
    // Takes the lock of that name. alreadyHeld is set when another process
    // holds it (the returned object then holds nothing). Null only when the
    // runtime folder cannot be used at all.
    static std::unique_ptr<NamedInstanceLock> Acquire(std::u16string_view name, bool& alreadyHeld);
    ~NamedInstanceLock();
    NamedInstanceLock(const NamedInstanceLock&) = delete;
    NamedInstanceLock& operator=(const NamedInstanceLock&) = delete;

    bool Held() const;

    // Holder only: from now on a nudge posts `message` (0, 0) to every
    // top-level window while the main thread pumps messages.
    void ListenForNudges(uint32_t message);

private:
    NamedInstanceLock() = default;
    struct State;
    std::unique_ptr<State> mState;
    friend void PollInstanceNudges();
};

// Sends the nudge to the holder of the named lock; false when no holder
// listens. Never waits for an answer.
bool NudgeInstance(std::u16string_view name);

// Main thread, from the message pump: posts the registered message once for
// each nudge that arrived.
void PollInstanceNudges();

// How PollInstanceNudges posts a nudge's message: the window layer installs a
// delivery that broadcasts it to every top-level window with (0, 0); tests
// install their own. Without one, arriving nudges are read and dropped.
using NudgeDelivery = void (*)(uint32_t message);
void SetNudgeDelivery(NudgeDelivery delivery);

// What one datagram that arrived on a nudge socket holds. Any process of any
// user may send there, so only the exact nudge token, whole, with the
// credentials of our own user counts; the descriptors passed along are listed
// for the caller to close.
struct NudgeDatagram {
    bool nudge = false;
    std::vector<int> passedDescriptors;
};
// Reads a datagram as recvmsg gave it: its bytes, its message flags, and its
// control block. Reads nothing outside the two buffers, whatever the control
// block holds.
NudgeDatagram ReadNudgeDatagram(std::string_view bytes, int flags, const void* control, std::size_t controlLength,
                                uint32_t user);

// The folder the locks live in: $XDG_RUNTIME_DIR when it is an absolute path
// to a private folder of ours (IsPrivateFolder), else a private folder under
// the system's temporary folder named after the user id.
std::string InstanceLockFolder();

// What the lock code found at a path (from the system's record of it, the
// path itself never followed when it is a link), and how it judges that.
struct FoundEntry {
    bool folder = false;
    bool regularFile = false;
    uint32_t owner = 0; // user id
    uint32_t mode = 0;  // permission bits
};
// Locks may live there: a folder owned by user that nobody else may enter,
// list or write (mode 0700).
bool IsPrivateFolder(const FoundEntry& entry, uint32_t user);
// May be locked: a plain file owned by user.
bool IsOwnLockFile(const FoundEntry& entry, uint32_t user);

} // namespace platform
