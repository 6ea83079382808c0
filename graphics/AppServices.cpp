/*
 * Records fatal-error texts, routing them through the application object when there is one, and
 * fills the table for saturated sums.
 */
#include "graphics/AppServices.h"

#include <cstdio>
#include <mutex>

namespace Korvo {

AppServices* gAppServices = nullptr;

namespace {

// Fonts load on the loading thread too.
std::mutex gFatalErrorLock;
std::string gLastFatalError;

void RecordFatalError(const std::string& text)
{
    // The lock covers the write to standard error too, so the stored text and the output keep the
    // same order across threads.
    std::lock_guard<std::mutex> lock(gFatalErrorLock);
    gLastFatalError = text;
    std::fprintf(stderr, "FATAL ERROR: %s\n", text.c_str());
}

} // namespace

AppServices::AppServices()
{
    for (int i = 0; i < 512; ++i)
        mAddClampTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

void AppServices::PopupAnsi(const std::string& text)
{
    RecordFatalError(text);
}

void PopupFatalError(const std::string& text)
{
    if (gAppServices)
        gAppServices->PopupAnsi(text);
    else
        RecordFatalError(text);
}

std::string GetLastFatalError()
{
    // The returned string is copied while the lock is still held.
    std::lock_guard<std::mutex> lock(gFatalErrorLock);
    return gLastFatalError;
}

void ClearLastFatalError()
{
    std::lock_guard<std::mutex> lock(gFatalErrorLock);
    gLastFatalError.clear();
}

} // namespace Korvo
