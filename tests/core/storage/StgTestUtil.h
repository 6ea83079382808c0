// Small helpers of the storage tests.
#pragma once

#include "core/storage/Stg.h"

#include <gtest/gtest.h>

#include <string>

namespace stgtest {

struct Expected {
    int code;
    int mode;
    std::string storage;
    std::string file;
};

// Runs f and checks that it throws exactly this storage error.
template <class F>
::testing::AssertionResult ThrowsStg(F&& f, const Expected& want)
{
    try {
        f();
    } catch (const errStg_e& e) {
        if (e.GetCode() == want.code && e.GetMode() == want.mode &&
            e.GetStorageName() == want.storage && e.GetFileName() == want.file)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "got code " << e.GetCode() << " mode " << e.GetMode() << " storage '"
               << e.GetStorageName() << "' file '" << e.GetFileName() << "'";
    }
    return ::testing::AssertionFailure() << "no errStg_e thrown";
}

inline std::string Bytes(const uint8_t* p, uint32_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

inline const uint8_t* U8(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Writes a whole file through a storage.
inline void Put(Stg_t* stg, const std::string& path, const std::string& content)
{
    FileDescr_t* f = stg->OpenFile(path, 1);
    uint32_t done = 0;
    stg->WriteFile(f, U8(content), static_cast<uint32_t>(content.size()), &done);
    f->Close();
}

// Reads a whole file through a storage.
inline std::string Get(Stg_t* stg, const std::string& path)
{
    FileDescr_t* f = stg->OpenFile(path, 0);
    uint32_t size = stg->FileSize(f);
    std::string out(size, '\0');
    uint32_t got = 0;
    stg->ReadFile(f, reinterpret_cast<uint8_t*>(out.data()), size, &got);
    out.resize(got);
    f->Close();
    return out;
}

} // namespace stgtest
