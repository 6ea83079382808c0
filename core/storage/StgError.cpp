/*
 * Builds the error that storage operations throw. The constructor keeps the names and numbers and
 * composes the text at once, so GetMessage merely hands out a string the object owns. The text
 * tables are indexed by the enum values of the header; a new code or mode needs its text at the
 * matching place and a wider range check in CodeText or ModeText.
 */
#include "core/storage/StgError.h"

#include <utility>

namespace {

// Codes start at 1, so code n is entry n - 1: kOpenFile, 10, is entry 9, "Open file error". The
// modes below start at 0 and need no shift.
const char* const kCodeTexts[] = {
    "Generic error",
    "Invalid argument",
    "Invalid directory",
    "Invalid file handle",
    "Invalid storage handle",
    "Invalid File Mode",
    "Open stream error",
    "Open storage error",
    "Create storage error",
    "Open file error",
    "File is already used",
    "Invalid storage mode",
    "File size error",
    "Seek error",
    "Read error",
    "Write error",
    "Stat error",
    "Deleting error",
    "Memory error",
    "File is already exist",
    "Storage is already exist",
    "Function is not realized",
};

const char* const kModeTexts[] = {
    "Mode=TestFilePresent",
    "Mode=TestDirPresent",
    "Mode=seek",
    "Mode=size",
    "Mode=openStg",
    "Mode=openFileRead",
    "Mode=openFileWrite",
    "Mode=CloseFile",
    "Mode=ReadFile",
    "Mode=WriteFile",
    "Mode=CreateDir",
    "Mode=DeleteDir",
    "Mode=DeleteFile",
};

// The message has always been limited to what fits 256 bytes with its terminator.
constexpr std::size_t kMaxMessage = 255;

} // namespace

// BuildMessage reads the other members. Members are initialised in the order of their declaration,
// so mMessage has to stay declared last.
errStg_e::errStg_e(std::string storageName, std::string fileName, int code, int mode)
    : mStorageName(std::move(storageName)), mFileName(std::move(fileName)), mCode(code), mMode(mode),
      mMessage(BuildMessage())
{
}

errStg_e::errStg_e(const errStg_e& other)
    : err_e(other), mStorageName(other.mStorageName), mFileName(other.mFileName),
      mCode(other.mCode), mMode(other.mMode), mMessage(other.mMessage)
{
}

errStg_e& errStg_e::operator=(const errStg_e& other)
{
    err_e::operator=(other);
    mStorageName = other.mStorageName;
    mFileName = other.mFileName;
    mCode = other.mCode;
    mMode = other.mMode;
    mMessage = other.mMessage;
    return *this;
}

const char* errStg_e::GetName() const
{
    return "Storage Error";
}

const char* errStg_e::CodeText(int code)
{
    if (code >= 1 && code <= 22)
        return kCodeTexts[code - 1];
    return "Unknown error";
}

const char* errStg_e::ModeText(int mode)
{
    if (mode >= 0 && mode <= 12)
        return kModeTexts[mode];
    return "";
}

std::string errStg_e::BuildMessage() const
{
    std::string text = CodeText(mCode);
    text += "\r\nStorage name : ";
    text += mStorageName;
    text += "\r\nFile name : ";
    text += mFileName;
    if (mMode != kModeNone) {
        text += "\r\n";
        text += ModeText(mMode);
    }
    // The mode line comes last, so long names push it out of the message first.
    if (text.size() > kMaxMessage)
        text.resize(kMaxMessage);
    return text;
}

const char* errStg_e::GetMessage() const
{
    return mMessage.c_str();
}
