// Reads the input as the settings store's file of the application key
// "SOFTWARE\FuzzGame", in a private config folder. Every key and value the
// file's own lines name is opened and read; then one value is set, which
// writes the store back. The written file must read back to the same store:
// setting the same value again after a fresh read writes the same text.
#include "platform/files/Registry.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

const fuzzscratch::Folder& Config()
{
    static const fuzzscratch::Folder folder("registry");
    return folder;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads a value both ways: its length first, then its bytes.
void Query(platform::RegistryKey* key, std::string_view name)
{
    uint32_t type = 0;
    uint32_t length = 0;
    if (!platform::QueryRegistryValue(key, name, &type, nullptr, &length))
        return;
    std::vector<char> bytes(length + 1);
    uint32_t room = length;
    Check(platform::QueryRegistryValue(key, name, nullptr, bytes.data(), &room) && room == length);
    if (length > 0) {
        room = length - 1;
        Check(!platform::QueryRegistryValue(key, name, nullptr, bytes.data(), &room) && room == length);
    }
}

// The key paths of the "[...]" lines and the value names of the "\"...\"="
// lines, taken as written.
void Probe(std::string_view text)
{
    platform::RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\FuzzGame", false);
    int probes = 0;
    while (!text.empty() && probes < 64) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            ++probes;
            platform::CloseRegistryKey(key);
            key = platform::OpenRegistryKey(line.substr(1, line.size() - 2), false);
        } else if (line.size() > 2 && line.front() == '"' && key) {
            ++probes;
            Query(key, line.substr(1, line.find('"', 1) - 1));
        }
    }
    platform::CloseRegistryKey(key);
}

bool SetProbe(const std::string& bytes)
{
    platform::RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\FuzzGame\\Fuzz");
    if (!key)
        return false;
    const bool set = platform::SetRegistryValue(key, "Probe", platform::reg::kBinary, bytes.data(),
                                                static_cast<uint32_t>(bytes.size()));
    platform::CloseRegistryKey(key);
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool configured = [] {
        // The store looks here for its files at every access.
        return setenv("XDG_CONFIG_HOME", Config().Path().c_str(), 1) == 0;
    }();
    if (!configured)
        return 0;

    // Whatever a save made of the last input goes first.
    Config().Empty();
    const std::string file = Config() / "fuzzgame.registry";
    if (!fuzzscratch::WriteBytes(file, data, size))
        return 0;
    platform::ResetRegistryCache();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Probe(text);

    const std::string probe(text.substr(0, 16));
    Check(SetProbe(probe));
    const std::string saved = ReadAll(file);
    platform::ResetRegistryCache();
    Check(SetProbe(probe));
    Check(ReadAll(file) == saved);

    platform::RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\FuzzGame\\Fuzz", false);
    Check(key != nullptr);
    std::string back(probe.size(), '\0');
    uint32_t length = static_cast<uint32_t>(back.size());
    uint32_t type = 0;
    Check(platform::QueryRegistryValue(key, "probe", &type, back.data(), &length));
    Check(type == platform::reg::kBinary && length == probe.size() && back == probe);
    platform::CloseRegistryKey(key);

    Config().Empty();
    platform::ResetRegistryCache();
    return 0;
}
