#pragma once
// A headless host that puts message boxes "on the screen" as the SDL host
// does: each box it shows is recorded with the thread that showed it, and
// answered from a script (or not shown at all, as where no display can be
// reached). While a ScreenBoxes object lives, no test handler or answerer
// stands in for the screen, so boxes take the road a player's do.
#include "platform/host/HeadlessHost.h"
#include "platform/window/MessageBox.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

class BoxHost : public platform::HeadlessHost {
public:
    struct Shown {
        platform::MessageBoxRequest request;
        std::thread::id thread;
    };
    // The player's button for a box; nullopt: the box could not be shown.
    // By default the box's first button.
    std::function<std::optional<int>(const platform::MessageBoxRequest&)> answer;

    // As the SDL host: nobody waits on a box of a host that is going.
    ~BoxHost() override { CloseMessageBoxes(); }
    bool ShowsMessageBoxes() const override { return true; }
    std::vector<Shown> ShownBoxes() const
    {
        std::lock_guard<std::mutex> guard(mShownLock);
        return mShown;
    }
    // How often a request woke the main thread (present requests count too).
    int Wakes() const { return mWakes; }

protected:
    std::optional<int> ShowMessageBoxNow(const platform::MessageBoxRequest& request) override
    {
        {
            std::lock_guard<std::mutex> guard(mShownLock);
            mShown.push_back({request, std::this_thread::get_id()});
        }
        if (answer)
            return answer(request);
        switch (request.buttons) {
        case platform::mb::kYesNo: return platform::mb::kIdYes;
        case platform::mb::kRetryCancel: return platform::mb::kIdRetry;
        default: return platform::mb::kIdOk;
        }
    }
    void OnPresentRequested() override
    {
        HeadlessHost::OnPresentRequested();
        ++mWakes;
    }

private:
    mutable std::mutex mShownLock;
    std::vector<Shown> mShown;
    std::atomic<int> mWakes{0};
};

// No test handler or answerer for the object's life.
class ScreenBoxes {
public:
    ScreenBoxes()
        : mHandler(platform::SetMessageBoxHandler(nullptr)), mAnswerer(platform::SetMessageBoxAnswerer(nullptr))
    {
    }
    ~ScreenBoxes()
    {
        platform::SetMessageBoxHandler(mHandler);
        platform::SetMessageBoxAnswerer(mAnswerer);
    }
    ScreenBoxes(const ScreenBoxes&) = delete;
    ScreenBoxes& operator=(const ScreenBoxes&) = delete;

private:
    platform::MessageBoxHandler mHandler;
    platform::MessageBoxAnswerer mAnswerer;
};

} // namespace testsupport
