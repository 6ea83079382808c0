// The steps of the start-up in order, written from both threads. Each line
// goes to the debug output as well ("Start-up: <step>"); with
// KORVO_STARTUP_TIMES=1 also to standard error with its time since the
// process began and the processor time its thread has had, to tell waiting
// from working.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class StartupRecord {
public:
    void Add(const std::string& step);
    // The steps so far.
    std::vector<std::string> Lines();

private:
    std::mutex mLock;
    std::vector<std::string> mLines;
};
