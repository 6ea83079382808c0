/*
 * Turns a sound error code into fixed text by indexing a constant table, so asking for a message
 * allocates nothing and leaves nothing for the caller to free.
 */
#include "audio/SndError.h"

#include <array>

namespace {

constexpr const char* kUnknown = "Sond unknown errror";

// Index = code; null entries have no text of their own.
constexpr std::array<const char*, 33> kMessages = {
    nullptr,
    "Error creating direct sound",
    "Error setting cooperative level",
    "Error creating primary buffer",
    "Error setting primary buffer format",
    "Error creating  listener",
    "Bad file format",
    "Bad params",
    "Bad initialization",
    "Bad file data",
    "Error restoring buffer",
    "Error locking buffer",
    "Error reading buffer",
    "Error reseting file",
    "Error parsing file",
    "Error reding file",
    "Error getting status",
    "Error getting free buffer",
    "Error filling buffer",
    "Out from memory",
    "Error  duplicating sound buffer",
    "Error getting current position",
    "Error creating sound buffer",
    "Error quering interface",
    nullptr,
    "Error getting 3D buffer interface",
    "Error setting cone orientation",
    "Error setting position",
    "Error setting listener parameters",
    "Error setting volume",
    "Error setting current position",
    "Error stopping sound",
    "Error playing sound",
};

} // namespace

const char* errSnd_e::GetName() const
{
    return "Sound errror";
}

const char* errSnd_e::GetMessage() const
{
    return MessageOf(mCode);
}

const char* errSnd_e::MessageOf(uint32_t code)
{
    // The size test has to come first, because it keeps the index inside the table. Codes from 33
    // up stop there, while 0 and 24 reach null entries; all of these give kUnknown, so the
    // returned pointer is never null.
    if (code >= kMessages.size() || !kMessages[code])
        return kUnknown;
    return kMessages[code];
}
