// The sound library's error: a code whose message comes from a fixed table.
// The texts, misspellings included, are what players' bug reports quote, so
// they stay exactly as they are.
#pragma once

#include "core/ErrBase.h"

#include <cstdint>

class errSnd_e : public err_e {
public:
    enum Code : uint32_t {
        kCreateDirectSound = 1,
        kCooperativeLevel = 2,
        kCreatePrimary = 3,
        kPrimaryFormat = 4,
        kCreateListener = 5,
        kBadFileFormat = 6,
        kBadParams = 7,
        kBadInit = 8,
        kBadFileData = 9,
        kRestoreBuffer = 10,
        kLockBuffer = 11,
        kReadAfterRewind = 12,
        kResetFile = 13,
        kParseFile = 14,
        kReadFile = 15,
        kGetStatus = 16,
        kGetFreeBuffer = 17,
        kFillBuffer = 18,
        kOutOfMemory = 19,
        kDuplicateBuffer = 20,
        kGetPosition = 21,
        kCreateBuffer = 22,
        kQueryInterface = 23,
        kSetNotifications = 24, // has no text of its own
        kGet3DInterface = 25,
        kConeOrientation = 26,
        kSetPosition3D = 27,
        kListenerParams = 28,
        kSetVolume = 29,
        kSetCurrentPosition = 30,
        kStop = 31,
        kPlay = 32,
    };

    explicit errSnd_e(uint32_t code) : mCode(code) {}
    errSnd_e(const errSnd_e&) = default;
    errSnd_e& operator=(const errSnd_e&) = default;

    uint32_t GetCode() const { return mCode; }
    const char* GetName() const override;
    // The text of the code, from a constant table: each code has its own
    // text, so messages asked for on different threads never overwrite
    // each other.
    const char* GetMessage() const override;

    // The message of any code; codes without a text share the unknown one.
    static const char* MessageOf(uint32_t code);

private:
    uint32_t mCode;
};
