// The storage that keeps its files and sub-storages in memory, and the
// in-memory file body that also serves free-standing memory files.
#pragma once

#include "core/storage/Stg.h"

#include <cstdint>

// The body of a memory file. Only an owned block can be written, grown and
// freed; a closed buffer ignores reads, writes and seeks.
class MemFileBuffer_t {
public:
    MemFileBuffer_t() = default;
    MemFileBuffer_t(const MemFileBuffer_t&) = delete;
    MemFileBuffer_t& operator=(const MemFileBuffer_t&) = delete;
    ~MemFileBuffer_t(); // frees an owned block

    // copy: own a block of the first power of two that holds size, filled from
    // data; else refer to the caller's block. Position 0, open.
    void Init(const uint8_t* data, uint32_t size, bool copy);
    void Read(uint8_t* dst, uint32_t length, uint32_t* outLength);
    // A target beyond the size puts the position at 0.
    void Seek(int origin, int offset, int* outPosition);
    // Grows the capacity by doubling until it holds needed; the size becomes needed.
    void Reserve(uint32_t needed);
    // Writes at the position; the size becomes position + length.
    void Write(const uint8_t* src, uint32_t length, uint32_t* outLength);

    const uint8_t* Data() const { return mData; }
    uint32_t Position() const { return mPosition; }
    uint32_t Size() const { return mSize; }
    uint32_t Capacity() const { return mCapacity; }
    bool OwnsData() const { return mOwnsData; }
    bool IsOpen() const { return mOpen; }
    void SetOpen(bool open) { mOpen = open; }
    void Rewind() { mPosition = 0; }

private:
    uint8_t* mData = nullptr;
    uint32_t mPosition = 0;
    uint32_t mSize = 0;
    uint32_t mCapacity = 0;
    bool mOwnsData = false;
    bool mOpen = false;
};

// A memory file that belongs to no storage (read through FileDescr_t).
FileDescr_t* NewMemFileDescr(const uint8_t* data, uint32_t size, bool copy);

class MemStg_t : public Stg_t {
public:
    MemStg_t(Stg_t* parent, const std::string& name);
    ~MemStg_t() override;

    void Reserved() override;
    Stg_t* OpenSubStorage(const StgPathList* components, int create) override;
    FileDescr_t* OpenFile(const std::string& path, int write) override;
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

    // The files this storage holds, in creation order.
    const std::vector<FileDescr_t*>& GetFiles() const { return mFiles; }

private:
    MemStg_t* Descend(const StgPathList& components, std::size_t index, int create);
    [[noreturn]] void Fail(int code, const std::string& fileName) const;

    std::vector<FileDescr_t*> mFiles;
};

// Appends the lower-cased names of the sub-storages (first) and files (then)
// that match the mask.
void ListMemStorage(const std::vector<Stg_t*>& subStorages, const std::vector<FileDescr_t*>& files,
                    const std::string& mask, bool wantFiles, bool wantDirs, StgNameList& out);
