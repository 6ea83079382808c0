// Services of the application that talk to the system for the rest of the
// program: the clipboard, product versions, the application's part of a crash
// report, and the places of the desktop's windows around a mode change.
#include "framework/app/KorvoAppBase.h"

#include "core/StringUtil.h"
#include "platform/window/Clipboard.h"
#include "platform/system/Clock.h"
#include "platform/system/Modules.h"
#include "platform/system/VersionInfo.h"
#include "platform/window/Window.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Korvo {

namespace {

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The remembered places of the desktop's windows, for the whole process.
std::map<platform::AppWindow*, WindowRect>& RememberedWindowRects()
{
    static std::map<platform::AppWindow*, WindowRect> rects;
    return rects;
}

std::mutex gWindowRectsLock;

} // namespace

void KorvoAppBase::CopyToClipboard(const std::string& text)
{
    if (mPlayingDemoBuffer)
        return;
    // A clipboard that cannot be taken is left as it was; nothing tells.
    platform::SetClipboardText(text);
}

std::string KorvoAppBase::GetProductVersion(const std::string& path)
{
    if (!mVersionProcsLooked) {
        mVersionProcsLooked = true;
        if (mVersionModule != nullptr) {
            mGetFileVersionInfoSize = platform::GetModuleProc(mVersionModule, "GetFileVersionInfoSizeA");
            mGetFileVersionInfo = platform::GetModuleProc(mVersionModule, "GetFileVersionInfoA");
            mVerQueryValue = platform::GetModuleProc(mVersionModule, "VerQueryValueA");
        }
    }
    if (mGetFileVersionInfoSize == nullptr || mGetFileVersionInfo == nullptr || mVerQueryValue == nullptr)
        return {};
    auto infoSize = reinterpret_cast<platform::GetFileVersionInfoSizeFn>(mGetFileVersionInfoSize);
    auto info = reinterpret_cast<platform::GetFileVersionInfoFn>(mGetFileVersionInfo);
    auto query = reinterpret_cast<platform::VerQueryValueFn>(mVerQueryValue);

    uint32_t handle = 0;
    const uint32_t size = infoSize(path.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<uint8_t> block(size);
    if (info(path.c_str(), handle, size, block.data()) == 0)
        return {};
    const void* value = nullptr;
    uint32_t length = 0;
    if (query(block.data(), "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length) == 0 &&
        query(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion", &value, &length) == 0)
        return {};
    if (value == nullptr)
        return {};
    // The value lies inside the block; it ends at its zero or at the length
    // the library gave, whichever comes first.
    const auto* start = static_cast<const uint8_t*>(value);
    if (start < block.data() || start >= block.data() + block.size())
        return {};
    std::size_t room = std::size_t(block.data() + block.size() - start);
    if (length < room)
        room = length;
    const void* zero = std::memchr(start, 0, room);
    const std::size_t textLength = zero != nullptr ? std::size_t(static_cast<const uint8_t*>(zero) - start) : room;
    return std::string(reinterpret_cast<const char*>(start), textLength);
}

std::string KorvoAppBase::GetCrashInfoText()
{
    std::string text;
    text += "Product: ";
    text += mProductName;
    text += "\r\n";
    text += "Version: ";
    text += mProductVersion;
    text += "\r\n";

    const uint32_t seconds = (platform::TickCountMs() - mTimeLoaded) / 1000;
    text += "Time Loaded: ";
    text += StrFormat("%02d:%02d:%02d", int(seconds / 3600), int((seconds / 60) % 60), int(seconds % 60));
    text += "\r\nFullscreen: ";
    text += mIsWindowed ? "No" : "Yes";
    text += "\r\nPrimary ThreadId: ";
    text += StrFormat("%X", unsigned(mPrimaryThreadId.load()));
    text += "\r\n";
    return text;
}

void KorvoAppBase::GetCrashReportFields(std::map<std::string, std::string>& /*fields*/) {}

std::string KorvoAppBase::GetCrashDemoFileName()
{
    return {};
}

std::string KorvoAppBase::AppDataFolderUnder(const std::string& base) const
{
    return RemoveTrailingSlash(base) + "\\" + mCompanyName + "\\" + mProductName;
}

bool KorvoAppBase::RememberWindowRect(platform::AppWindow* window, bool restoreOnly)
{
    if (!platform::IsAppWindow(window))
        return true;
    WindowRect rect;
    {
        std::lock_guard<std::mutex> guard(gWindowRectsLock);
        auto& rects = RememberedWindowRects();
        auto it = rects.find(window);
        if (!restoreOnly && it == rects.end()) {
            if (!platform::IsAppWindowMinimized(window) && platform::IsAppWindowVisible(window)) {
                platform::GetAppWindowRect(window, rect.left, rect.top, rect.right, rect.bottom);
                rects[window] = rect;
            }
            return true;
        }
        if (it == rects.end())
            return true;
        rect = it->second;
    }
    // Moved outside the lock: the move is reported to the window at once.
    platform::MoveAppWindow(window, rect.left, rect.top, std::abs(rect.right - rect.left),
                            std::abs(rect.bottom - rect.top), true);
    return true;
}

} // namespace Korvo
