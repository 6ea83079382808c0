/*
 * Sends each text to two independent places under one lock: the string of a live capture, if there
 * is one, and standard error, if the switch is on. The switch starts undecided and is settled at
 * the first question, unless SetDebugOutputEnabled stored a value before that. A capture object
 * holds no text of its own; its methods work on the shared string behind gCapture.
 */
#include "platform/system/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex& OutputLock()
{
    static std::mutex lock;
    return lock;
}

// Guarded by OutputLock.
std::string* gCapture = nullptr;

// -1: not read yet; 0 off; 1 on.
std::atomic<int> gEnabled{-1};

} // namespace

bool DebugOutputEnabled()
{
    int state = gEnabled.load();
    if (state < 0) {
        const char* value = std::getenv("KORVO_DEBUG_OUTPUT");
        // The whole string is compared, so "00" counts as on.
        int fromEnv = (value && *value && std::strcmp(value, "0") != 0) ? 1 : 0;
        // A test's override wins over a late read of the environment.
        gEnabled.compare_exchange_strong(state, fromEnv);
        // After a successful exchange state still holds -1, so the settled value is read back.
        state = gEnabled.load();
    }
    return state == 1;
}

void SetDebugOutputEnabled(bool enabled)
{
    gEnabled.store(enabled ? 1 : 0);
}

void OutputDebugText(std::string_view text)
{
    bool toStderr = DebugOutputEnabled();
    std::lock_guard<std::mutex> guard(OutputLock());
    if (gCapture)
        gCapture->append(text);
    if (toStderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

DebugOutputCapture::DebugOutputCapture()
{
    std::lock_guard<std::mutex> guard(OutputLock());
    gCapture = new std::string;
}

DebugOutputCapture::~DebugOutputCapture()
{
    std::lock_guard<std::mutex> guard(OutputLock());
    delete gCapture;
    gCapture = nullptr;
}

std::string DebugOutputCapture::Text() const
{
    std::lock_guard<std::mutex> guard(OutputLock());
    return gCapture ? *gCapture : std::string();
}

void DebugOutputCapture::Clear()
{
    std::lock_guard<std::mutex> guard(OutputLock());
    if (gCapture)
        gCapture->clear();
}

} // namespace platform
