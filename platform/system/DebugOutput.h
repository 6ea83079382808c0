// The debugger output (OutputDebugStringA). There is no debugger to listen
// here: the text goes to standard error when the environment variable
// KORVO_DEBUG_OUTPUT is set to anything but "" or "0", otherwise nowhere.
// Nothing in the game depends on it; a test can capture what is sent.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Sends the text as it is (callers put their own line ends).
void OutputDebugText(std::string_view text);

// Whether debug output is mirrored to standard error (the environment switch,
// read once, unless a test has overridden it).
bool DebugOutputEnabled();
// Overrides the environment switch for the rest of the process.
void SetDebugOutputEnabled(bool enabled);

// Collects everything sent to the debugger output while it exists
// (whether or not the switch is set). One at a time.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::string Text() const;
    void Clear();
};

} // namespace platform
