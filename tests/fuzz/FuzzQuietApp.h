// The application the font fuzz targets give their images: it keeps count of
// the pictures alive and keeps the fatal-error boxes quiet (a fuzzer makes a
// great many).
#pragma once

#include "graphics/AppServices.h"
#include "graphics/SharedImageRef.h"

#include <cstdint>
#include <string>

namespace fuzzapp {

class QuietApp : public Korvo::AppServices {
public:
    void AddMemoryImage(Korvo::MemoryImage*) override { ++mLive; }
    void RemoveMemoryImage(Korvo::MemoryImage*) override { --mLive; }
    void Remove3DData(Korvo::MemoryImage*) override {}
    bool Is3DAccelerated() override { return false; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    Korvo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool DownloadTexture(Korvo::MemoryImage*, uint32_t*) override { return false; }
    void PopupAnsi(const std::string&) override {}

    int mLive = 0;
};

} // namespace fuzzapp
