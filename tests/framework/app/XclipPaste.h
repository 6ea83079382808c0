// Another program pasting from the clipboard of a private X server: xclip,
// run in the background while the test keeps the clipboard's owner pumping
// its events (X hands the text over only while the owner answers).
#pragma once

#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace KorvoTest {

// What xclip pastes, as UTF-8; the paste fails the test when xclip finds
// nothing to paste or does not finish within the window tests' limit.
inline std::string PasteInXclip(const testsupport::SdlXSession& session, const std::function<void()>& pump)
{
    using testsupport::ShellQuote;
    const std::string out = session.Dir() / "pasted.txt";
    const std::string rc = session.Dir() / "rc.txt";
    std::remove(rc.c_str());
    // A copy claims the clipboard in a request the owner sends with its next
    // pump, as a program's loop does within a frame; xclip started before that
    // finds no owner on a busy machine ("target STRING not available").
    pump();
    const std::string read =
        "( xclip -o -selection clipboard > " + ShellQuote(out) + " 2>&1; echo $? > " + ShellQuote(rc) + " ) &";
    EXPECT_EQ(std::system(read.c_str()), 0);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            pump();
            return testsupport::ReadFile(rc).find('\n') != std::string::npos;
        },
        testsupport::kWindowWaitLimit, std::chrono::milliseconds(10)));
    EXPECT_EQ(testsupport::ReadFile(rc), "0\n") << testsupport::ReadFile(out);
    return testsupport::ReadFile(out);
}

} // namespace KorvoTest
