// A private scratch folder per fuzz process, for readers that only take a
// path: made at first use under the temporary folder, and removed with
// everything in it when the process ends. Targets reuse the same files for
// every input and remove each one as soon as it was read, so even a run cut
// short leaves at most one small file behind.
#pragma once

#include "platform/system/Process.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

class Folder {
public:
    explicit Folder(const std::string& tag)
        : mPath((std::filesystem::temp_directory_path() /
                 ("korvo-fuzz-" + tag + "-" + std::to_string(platform::CurrentProcessId())))
                    .string())
    {
        std::error_code ignored;
        std::filesystem::create_directories(mPath, ignored);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    // Removes everything in the folder, keeping the folder.
    void Empty() const
    {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(mPath, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    }

private:
    std::string mPath;
};

// Writes the bytes as the whole file; false when it cannot.
inline bool WriteBytes(const std::string& path, const void* data, std::size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline void Remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The current folder is the given one for the life of the object, and the
// one before again afterwards: libFuzzer resolves the relative paths it was
// given (a corpus, the jobs of -fork) against it between inputs.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : mBefore(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(mBefore); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path mBefore;
};

} // namespace fuzzscratch
