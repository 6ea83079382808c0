// The error every storage operation throws: which storage, which file, what
// went wrong (code) and in which operation (mode).
#pragma once

#include "core/ErrBase.h"

#include <string>

class errStg_e : public err_e {
public:
    enum Code {
        kGeneric = 1,
        kInvalidArgument = 2,
        kInvalidDirectory = 3,
        kInvalidFileHandle = 4,
        kInvalidStorageHandle = 5,
        kInvalidFileMode = 6,
        kOpenStream = 7,
        kOpenStorage = 8,
        kCreateStorage = 9,
        kOpenFile = 10,
        kFileUsed = 11,
        kInvalidStorageMode = 12,
        kFileSize = 13,
        kSeek = 14,
        kRead = 15,
        kWrite = 16,
        kStat = 17,
        kDeleting = 18,
        kMemory = 19,
        kFileExists = 20,
        kStorageExists = 21,
        kNotRealized = 22,
    };

    enum Mode {
        kModeTestFilePresent = 0,
        kModeTestDirPresent = 1,
        kModeSeek = 2,
        kModeSize = 3,
        kModeOpenStg = 4,
        kModeOpenFileRead = 5,
        kModeOpenFileWrite = 6,
        kModeCloseFile = 7,
        kModeReadFile = 8,
        kModeWriteFile = 9,
        kModeCreateDir = 10,
        kModeDeleteDir = 11,
        kModeDeleteFile = 12,
        kModeNone = 13,
    };

    errStg_e(std::string storageName, std::string fileName, int code, int mode);
    errStg_e(const errStg_e& other);
    errStg_e& operator=(const errStg_e& other);

    const char* GetName() const override;
    // The code's text, the storage and file names and the mode's line, separated
    // by CR LF and cut at 255 characters. Each error keeps its own text, valid
    // while the error lives.
    const char* GetMessage() const override;

    const std::string& GetStorageName() const { return mStorageName; }
    const std::string& GetFileName() const { return mFileName; }
    int GetCode() const { return mCode; }
    int GetMode() const { return mMode; }

    // The texts of the tables, as the message shows them ("Unknown error" for a
    // code outside 1..22; the empty text for a mode outside 0..12).
    static const char* CodeText(int code);
    static const char* ModeText(int mode);

private:
    std::string mStorageName;
    std::string mFileName;
    int mCode;
    int mMode;
    std::string mMessage;

    std::string BuildMessage() const;
};
