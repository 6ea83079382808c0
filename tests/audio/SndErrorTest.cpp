/*
 * Checks the sound error type: the text, name and number it gives for a code, and how it behaves
 * when thrown, copied or asked from two threads. An error is built from a bare number and looks
 * its text up from that, with one shared text for numbers that have none. The last test turns to
 * the thread and sync errors, which are plain enum values thrown by themselves.
 */
#include "audio/SndError.h"
#include "core/ThreadSync.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(SndError, EveryCodeHasItsFixedText)
{
    // The texts are compared letter by letter, so their spelling and the doubled spaces count.
    // Code 24 is a gap inside the range 1 to 32 and gets the same text as 0 and 33.
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {1, "Error creating direct sound"},
        {2, "Error setting cooperative level"},
        {3, "Error creating primary buffer"},
        {4, "Error setting primary buffer format"},
        {5, "Error creating  listener"},
        {6, "Bad file format"},
        {7, "Bad params"},
        {8, "Bad initialization"},
        {9, "Bad file data"},
        {10, "Error restoring buffer"},
        {11, "Error locking buffer"},
        {12, "Error reading buffer"},
        {13, "Error reseting file"},
        {14, "Error parsing file"},
        {15, "Error reding file"},
        {16, "Error getting status"},
        {17, "Error getting free buffer"},
        {18, "Error filling buffer"},
        {19, "Out from memory"},
        {20, "Error  duplicating sound buffer"},
        {21, "Error getting current position"},
        {22, "Error creating sound buffer"},
        {23, "Error quering interface"},
        {25, "Error getting 3D buffer interface"},
        {26, "Error setting cone orientation"},
        {27, "Error setting position"},
        {28, "Error setting listener parameters"},
        {29, "Error setting volume"},
        {30, "Error setting current position"},
        {31, "Error stopping sound"},
        {32, "Error playing sound"},
        // Codes without a text of their own.
        {0, "Sond unknown errror"},
        {24, "Sond unknown errror"},
        {33, "Sond unknown errror"},
        {0xFFFFFFFFu, "Sond unknown errror"},
    };
    for (const Case& c : cases) {
        errSnd_e error(c.code);
        EXPECT_STREQ(error.GetMessage(), c.text) << c.code;
        EXPECT_STREQ(error.GetName(), "Sound errror") << c.code;
        // The number is kept as given even when it has no text: 0xFFFFFFFF comes back unchanged.
        EXPECT_EQ(error.GetCode(), c.code);
    }
}

TEST(SndError, TheBaseAnswersUnknownErrorToBoth)
{
    err_e base;
    EXPECT_STREQ(base.GetName(), "UnknownError");
    EXPECT_STREQ(base.GetMessage(), "UnknownError");
}

TEST(SndError, ThrownByValueAndCaughtThroughTheBaseKeepsItsCode)
{
    try {
        throw errSnd_e(errSnd_e::kLockBuffer);
    } catch (const err_e& error) {
        // Catching by reference keeps the whole thrown object, so the call reaches the derived
        // text and the cast below succeeds. Catching the base by value would cut the code off.
        EXPECT_STREQ(error.GetMessage(), "Error locking buffer");
        const auto* sound = dynamic_cast<const errSnd_e*>(&error);
        ASSERT_NE(sound, nullptr);
        errSnd_e copy = *sound;
        EXPECT_EQ(copy.GetCode(), 11u);
    }
}

TEST(SndError, AskingAnotherErrorLeavesTheFirstTextAlone)
{
    errSnd_e first(6);
    errSnd_e second(31);
    // The pointer is held across the second call on purpose. If the texts were built in one shared
    // buffer, it would now read "Error stopping sound".
    const char* firstText = first.GetMessage();
    second.GetMessage();
    EXPECT_STREQ(firstText, "Bad file format");
}

TEST(SndError, ThreadsAskingAtOnceEachSeeTheirOwnText)
{
    bool mismatch[2] = {false, false};
    // Each thread writes its own slot, and the slots are read after both joins, so the flags need
    // no lock.
    auto ask = [&mismatch](int slot, uint32_t code, const char* text) {
        errSnd_e error(code);
        for (int i = 0; i < 20000; ++i)
            if (std::string(error.GetMessage()) != text)
                mismatch[slot] = true;
    };
    std::thread a(ask, 0, 2u, "Error setting cooperative level");
    std::thread b(ask, 1, 32u, "Error playing sound");
    a.join();
    b.join();
    EXPECT_FALSE(mismatch[0]);
    EXPECT_FALSE(mismatch[1]);
}

TEST(SndError, ThreadAndSyncErrorsAreTheirValueZero)
{
    try {
        throw Thread_t::kNotCreated;
    } catch (Thread_t::NotCreated_e e) {
        // An enum is caught by its exact type, so reaching this handler proves the type as well as
        // the value.
        EXPECT_EQ(static_cast<int>(e), 0);
    }
    try {
        throw Sync_t::kBadName;
    } catch (Sync_t::BadName_e e) {
        EXPECT_EQ(static_cast<int>(e), 0);
    }
}

} // namespace
