// The storage whose contents are a disk folder: files are disk files (packed
// through PackFile_t for ".cdf" names or a packed storage), sub-storages are
// sub-folders. Paths are joined explicitly; the process's current folder is
// never changed, so other threads may open relative names meanwhile.
#pragma once

#include "core/storage/Stg.h"

// Asked when a deletion fails ("Cannot delete file", "Cannot delete Directory"
// with the disk path as text): true retries, false gives up with an error.
// Without a prompt a failed deletion gives up at once.
using StgRetryPrompt = bool (*)(const std::string& text, const std::string& caption);
// Installs the prompt; returns the one it replaces.
StgRetryPrompt SetStgRetryPrompt(StgRetryPrompt prompt);

class FileStg_t : public Stg_t {
public:
    FileStg_t(Stg_t* parent, const std::string& name, bool packed);
    ~FileStg_t() override;

    void Reserved() override;
    Stg_t* OpenSubStorage(const StgPathList* components, int create) override;
    FileDescr_t* OpenFile(const std::string& path, int write) override;
    // Closes and deletes the file and clears the caller's pointer. A file
    // opened for writing is written beside its target and takes its place
    // only here, so a crash or a failed write leaves the old file whole; a
    // file that could not be written out reports a failed write (code 16).
    void CloseFile(FileDescr_t*& handle) override;
    void ReadFile(FileDescr_t*& handle, uint8_t* dst, uint32_t length, uint32_t* outLength) override;
    void WriteFile(FileDescr_t*& handle, const uint8_t* src, uint32_t length, uint32_t* outLength) override;
    int SeekFile(FileDescr_t*& handle, int origin, int offset, int* outPosition) override;
    uint32_t FileSize(FileDescr_t*& handle) override;
    bool FilePresent(const std::string& path) override;
    bool DirPresent(const std::string& path) override;
    void CreateDir(const std::string& path) override;
    void DeleteDir(const std::string& path) override;
    void DeleteTree() override;
    void DeleteFile(const std::string& path) override;
    void ListFiles(const std::string& mask, bool files, bool dirs, StgNameList& out) override;
    Stg_t* OpenStoragePath(const char* path, bool packed) override;
    void Release() override;
    Stg_t* CreateStoragePath(const char* path, bool packed) override;
    bool IsMemory() const override;

private:
    FileStg_t* Descend(const StgPathList& components, std::size_t index, int create);
    [[noreturn]] void Fail(int code, int mode, const std::string& fileName) const;
    // Full path + "\" + relative.
    std::string DiskName(const std::string& relative) const;
};
