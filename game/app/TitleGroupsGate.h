// The hand-over of the title's groups from the loading thread to the main
// thread: the loading thread tells once whether it has them, and the main
// thread waits for that (or only looks). The two threads wait on each other
// only here.
#pragma once

#include <condition_variable>
#include <mutex>

class TitleGroupsGate {
public:
    enum class State { Loading, Ready, Failed };

    // Loading thread: the groups are there, or failed.
    void Tell(State state);
    State Current();
    // Main thread: until the loading thread has told; false when the groups
    // failed.
    bool Wait();

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    State mState = State::Loading;
};
