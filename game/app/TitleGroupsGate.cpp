#include "game/app/TitleGroupsGate.h"

#include "platform/window/MessageBox.h"

#include <chrono>

void TitleGroupsGate::Tell(State state)
{
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mState = state;
    }
    mChanged.notify_all();
}

TitleGroupsGate::State TitleGroupsGate::Current()
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mState;
}

bool TitleGroupsGate::Wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    // A box the loading thread asks for meanwhile (a damaged font) waits for
    // this thread: it is shown from here, or the two would wait for each other.
    while (!mChanged.wait_for(lock, std::chrono::milliseconds(20), [this] { return mState != State::Loading; })) {
        lock.unlock();
        platform::ServiceMessageBoxRequests();
        lock.lock();
    }
    return mState == State::Ready;
}
