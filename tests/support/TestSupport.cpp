/*
 * File, folder and environment helpers for tests. TempDir, ScopedChdir and ScopedEnv change
 * something in their constructor and undo it in their destructor. The current folder and the
 * environment belong to the whole process, so other threads see the change, and nested objects
 * must end in reverse order to restore the right value.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir()
{
    std::random_device rd;
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = base / ("korvo-test-" + std::to_string(rd()));
        std::error_code ec;
        // Answers false for a folder that already exists, so one is never shared; another random
        // name is tried then.
        if (fs::create_directory(p, ec)) {
            mPath = p.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    std::error_code ec;
    fs::remove_all(mPath, ec);
}

std::string TempDir::operator/(std::string_view relative) const
{
    return mPath + "/" + std::string(relative);
}

ScopedChdir::ScopedChdir(const std::string& folder)
    : mOld(fs::current_path().string())
{
    fs::current_path(folder);
}

ScopedChdir::~ScopedChdir()
{
    std::error_code ec;
    fs::current_path(mOld, ec);
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as empty, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name)
{
    // Copied before the change, since setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name))
        mOld = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (mOld)
        setenv(mName, mOld->c_str(), 1);
    else
        unsetenv(mName);
}

} // namespace testsupport
