// The settings store of the current user, in place of the registry: a tree of
// keys holding typed values. Key paths use "\" between components
// ("SOFTWARE\Company\Game\Test3D"); key and value names compare ignoring ASCII
// case and keep their first spelling. A value is a type and its exact bytes.
//
// Persistence: each application key (the first two components of a path,
// "SOFTWARE\<name>") and everything below it is one file under the user's
// config folder; every successful change rewrites that file atomically before
// the call returns, so a crash never loses or half-writes it. A missing file
// reads as empty; of a damaged file every line that parses is read, and the
// file itself is kept beside the new one at the next change. Thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

namespace reg {
constexpr uint32_t kNone = 0;
constexpr uint32_t kString = 1; // bytes as given (a terminating zero only when the caller wrote one)
constexpr uint32_t kBinary = 3;
constexpr uint32_t kDword = 4;  // 4 bytes, little-endian
} // namespace reg

struct RegistryKey;

// Opens an existing key; null when it (or a parent) is missing. Nothing is
// created.
RegistryKey* OpenRegistryKey(std::string_view path, bool forWriting);
// Opens the key, making it and its missing parents. Null when it cannot.
RegistryKey* CreateRegistryKey(std::string_view path);
void CloseRegistryKey(RegistryKey* key);

// Sets a value; false when the store could not be written (the value is then
// unchanged on disk and in memory).
bool SetRegistryValue(RegistryKey* key, std::string_view name, uint32_t type, const void* data, uint32_t length);
// Sets several values of one key with a single rewrite of the store: all of
// them or, when the store could not be written, none (on disk and in memory).
struct RegistryValueToSet {
    std::string_view name;
    uint32_t type = 0;
    const void* data = nullptr;
    uint32_t length = 0;
};
bool SetRegistryValues(RegistryKey* key, std::span<const RegistryValueToSet> values);
// Reads a value: its type into *type (when not null), its bytes into data.
// *length holds the buffer's size and receives the value's length; when the
// buffer is too small the call fails and *length is the length needed. A null
// data asks only for type and length. False when the value is missing.
bool QueryRegistryValue(RegistryKey* key, std::string_view name, uint32_t* type, void* data, uint32_t* length);
// Deletes a value; false when missing or when the store could not be written.
bool DeleteRegistryValue(RegistryKey* key, std::string_view name);
// Deletes a key that has no sub-keys; false otherwise.
bool DeleteRegistryKey(std::string_view path);

// The folder the store files live in: $XDG_CONFIG_HOME when absolute, else
// $HOME/.config. Read at each file access, so a test can point it elsewhere.
std::string RegistryFolder();

// For tests: failures a caller must handle.
struct RegistryFaults {
    bool failOpen = false;   // opening an existing key fails
    bool failCreate = false; // creating or opening a key for writing fails
    bool failWrite = false;  // rewriting the store's file fails
};
void SetRegistryFaults(const RegistryFaults& faults);
// For tests: how many times a store's file has been rewritten in this process.
uint64_t RegistryRewriteCount();
// Forgets every loaded file, so the next access reads the disk again.
void ResetRegistryCache();

} // namespace platform
