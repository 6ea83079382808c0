// Log outputs for the tile layouts: a file ("log.txt"), a window of each
// holder's own and one window shared by all holders. Log windows are
// read-only text windows owned by a user-interface thread of their own,
// started when the first window is needed and ended with the last one, so
// they stay responsive whatever the game thread does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {
class TextWindow;
}

// Reference-counted base; the count starts at 1 and the object deletes itself
// when Release brings it to 0.
class AbstractLogger_t {
public:
    virtual void AddRef();
    virtual void Release();
    virtual ~AbstractLogger_t() = default;

    int RefCount() const { return mRefCount.load(); }

protected:
    AbstractLogger_t() = default;
    AbstractLogger_t(const AbstractLogger_t&) = delete;
    AbstractLogger_t& operator=(const AbstractLogger_t&) = delete;

private:
    std::atomic<int> mRefCount{1};
};

class WindowLogger_t : public AbstractLogger_t {
public:
    WindowLogger_t();
    // Destroys the window on the logger thread; with the last window gone,
    // waits for the thread to end and unregisters the window class.
    ~WindowLogger_t() override;

    // Makes the window on the logger thread (starting the thread when no log
    // window is alive) and waits until it exists; shows it when it exists
    // already. A title replaces the current one.
    void CreateWindowOnThread(const char* title);
    // Showing makes the window first when needed and never activates it;
    // hiding leaves a missing window missing.
    void Show(bool show);
    // Appends one line to the window's text, when the window exists.
    void Log(std::string_view text);

    platform::TextWindow* Window() const { return mWindow.load(); }
    platform::TextWindow* Edit() const { return mEdit.load(); }
    const std::string& Title() const { return mTitle; }

private:
    friend struct LoggerWindowThread;

    // A manual-reset event: set by the logger thread, waited for and reset
    // by the game thread.
    class Event {
    public:
        void Set();
        void Wait();
        void Reset();

    private:
        std::mutex mLock;
        std::condition_variable mChanged;
        bool mSignalled = false;
    };

    Event mEvent;
    std::atomic<platform::TextWindow*> mWindow{nullptr}; // the top-level log window
    std::atomic<platform::TextWindow*> mEdit{nullptr};   // its read-only text area
    std::string mTitle = "Shared log window";
};

class FileLogger_t : public AbstractLogger_t {
public:
    FileLogger_t() = default;
    ~FileLogger_t() override;

    // Appends one line to "log.txt", opening it for appending first when it
    // is not open. Each line is flushed at once.
    void Log(std::string_view text);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
    const std::string& FileName() const { return mFileName; }

private:
    [[maybe_unused]] int mReserved = 0;
    FILE* mFile = nullptr;
    std::string mFileName = "log.txt";
};

// Flag bits of LogHolder.
constexpr int kLogToFile = 1;          // clearing it closes the file
constexpr int kLogDefault = 2;         // set by default; nothing tests it
constexpr int kLogToOwnWindow = 4;     // setting it shows the holder's window
constexpr int kLogToSharedWindow = 8;  // setting it shows the shared window

class LogHolder {
public:
    LogHolder();
    ~LogHolder();
    LogHolder(const LogHolder&) = delete;
    LogHolder& operator=(const LogHolder&) = delete;

    // Closes the file when kLogToFile goes from set to clear; shows the own or
    // the shared window when its bit goes from clear to set. Clearing a window
    // bit hides nothing.
    void SetFlags(int flags);
    int GetFlags() const { return mFlags; }
    int GetLevelMask() const { return mLevelMask; }

    // One line to each output the flags select.
    void Log(std::string_view text);

    WindowLogger_t* OwnWindowLogger() const { return mWindowLogger; }
    FileLogger_t* GetFileLogger() const { return mFileLogger; }

private:
    int mFlags = kLogDefault;
    int mLevelMask = 31;
    WindowLogger_t* mWindowLogger;
    FileLogger_t* mFileLogger;
};

// Makes the shared window logger when no holder uses it yet; in every case
// counts one more user.
void InitSharedLogWindow();
// The shared window logger, null while no holder exists.
WindowLogger_t* SharedLogWindow();

// State of the logger thread, for diagnosis.
int LogWindowsAlive();
bool LoggerThreadExists();
