#include "platform/files/Registry.h"

#include "platform/files/AppData.h"
#include "platform/files/AsciiCase.h"
#include "platform/files/FileHandle.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The store keeps, per file, every key below "SOFTWARE" by its path folded to
// lower case ("company\game\test3d"); each key remembers the spelling its last
// component was created with and its values in the order they were first set.
//
// File format (one file per application key, "<name>.registry"):
//
//   ; comment
//   [SOFTWARE\Company\Game\Test3D]
//   "Version"=dword:00000002
//   "FailureReason"=string:"No 3D%00"
//   "DisplayGUID"=binary:00112233445566778899aabbccddeeff
//   "Odd"=hex(7):0102
//
// Names, key components and string bytes are written as they are when they
// are printable ASCII, other bytes and '"' and '%' as %XX. A DWORD of exactly
// 4 bytes is written as its number, any other type or length as hex(type).
// Of a file that does not parse completely every line that does is read, and
// the file is kept as "<file>.damaged-<n>" before the next write replaces it.

namespace platform {

struct RegistryKey {
    std::string file; // the store file the key lives in
    std::string path; // folded components below "SOFTWARE", joined with '\'
    bool writable;
};

namespace {

struct Value {
    std::string name;
    uint32_t type;
    std::string bytes;
};

struct Key {
    std::string spelling; // the last component as first written
    std::vector<Value> values;
};

using Store = std::map<std::string, Key>;

// A settings file bigger than this is not ours: it reads as empty.
constexpr std::size_t kMaxFileSize = 16u << 20;
// Keys nest at most this deep below "SOFTWARE", as on the system the game was
// written for; it also keeps a damaged header from costing quadratic time.
constexpr std::size_t kMaxDepth = 512;

std::mutex gMutex;
std::map<std::string, Store> gStores; // by file path
std::set<std::string> gDamaged;        // files to keep aside before their next write
RegistryFaults gFaults;
std::atomic<uint64_t> gRewrites{0};


std::string Fold(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = AsciiLower(c);
    return r;
}


int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, unsigned char b, const char* digits)
{
    out += digits[b >> 4];
    out += digits[b & 15];
}

constexpr const char* kUpperHex = "0123456789ABCDEF";
constexpr const char* kLowerHex = "0123456789abcdef";

// ---- Paths ------------------------------------------------------------------


// The components of a key path below "SOFTWARE": at least the application
// key. Other roots, "SOFTWARE" alone and empty components are refused.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts)
{
    parts.clear();
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        std::size_t sep = path.find('\\', start);
        std::string_view part = path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (part.empty())
            return false;
        if (first) {
            if (!EqualIgnoringAsciiCase(part, "SOFTWARE"))
                return false;
            first = false;
        } else {
            parts.push_back(part);
            if (parts.size() > kMaxDepth)
                return false;
        }
        if (sep == std::string_view::npos)
            break;
        start = sep + 1;
    }
    return !parts.empty();
}

std::string FoldedPath(const std::vector<std::string_view>& parts)
{
    std::string r;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            r += '\\';
        r += Fold(parts[i]);
    }
    return r;
}

// The file name of an application key. Letters are folded so that every
// spelling of the key finds the same file; bytes that could leave the folder,
// hide the file or trouble a shell are written as %xx. The mapping is
// one-to-one on names that differ other than in ASCII case.
std::string FileNameFor(std::string_view app)
{
    constexpr std::string_view kKept = " -_.+,()~";
    std::string r;
    for (std::size_t i = 0; i < app.size(); ++i) {
        char c = AsciiLower(app[i]);
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    (kKept.find(c) != std::string_view::npos && !(i == 0 && c == '.'));
        if (keep) {
            r += c;
        } else {
            r += '%';
            AppendHexByte(r, static_cast<unsigned char>(c), kLowerHex);
        }
    }
    r += ".registry";
    return r;
}

std::string FilePathFor(std::string_view app)
{
    std::string folder = RegistryFolder();
    if (folder.empty())
        return {};
    if (folder.back() != '/')
        folder += '/';
    return folder + FileNameFor(app);
}

// ---- Text encoding ----------------------------------------------------------

void AppendEscaped(std::string& out, std::string_view bytes)
{
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '%') {
            out += ch;
        } else {
            out += '%';
            AppendHexByte(out, c, kUpperHex);
        }
    }
}

// Raw bytes other than '%' are taken as they are, so a hand-edited file may
// hold any text; '%' must start a two-digit escape.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int hi = HexDigit(text[i + 1]);
        int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool DecodeHex(std::string_view text, std::string& out)
{
    out.clear();
    if (text.size() % 2)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

void AppendHex(std::string& out, std::string_view bytes)
{
    for (char c : bytes)
        AppendHexByte(out, static_cast<unsigned char>(c), kLowerHex);
}

std::string Format(const Store& store)
{
    std::string out = "; Settings store. Bytes outside printable ASCII, '\"' and '%' are written as %XX.\n";
    for (const auto& [path, key] : store) {
        // The header spells each component as its own key first had it.
        out += "\n[SOFTWARE";
        std::size_t end = 0;
        while (end != std::string::npos) {
            end = path.find('\\', end + 1);
            out += '\\';
            AppendEscaped(out, store.at(path.substr(0, end)).spelling);
        }
        out += "]\n";
        for (const Value& v : key.values) {
            out += '"';
            AppendEscaped(out, v.name);
            out += "\"=";
            if (v.type == reg::kDword && v.bytes.size() == 4) {
                uint32_t n = 0;
                for (int i = 3; i >= 0; --i)
                    n = (n << 8) | static_cast<unsigned char>(v.bytes[static_cast<std::size_t>(i)]);
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(n));
                out += "dword:";
                out += buf;
            } else if (v.type == reg::kString) {
                out += "string:\"";
                AppendEscaped(out, v.bytes);
                out += '"';
            } else if (v.type == reg::kBinary) {
                out += "binary:";
                AppendHex(out, v.bytes);
            } else {
                out += "hex(" + std::to_string(v.type) + "):";
                AppendHex(out, v.bytes);
            }
            out += '\n';
        }
    }
    return out;
}

bool ParseType(std::string_view tag, std::string_view data, Value& v)
{
    if (tag == "dword") {
        if (data.size() != 8)
            return false;
        uint32_t n = 0;
        for (char c : data) {
            int d = HexDigit(c);
            if (d < 0)
                return false;
            n = (n << 4) | static_cast<uint32_t>(d);
        }
        v.type = reg::kDword;
        v.bytes.clear();
        for (int i = 0; i < 4; ++i)
            v.bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
        return true;
    }
    if (tag == "string") {
        if (data.size() < 2 || data.front() != '"' || data.back() != '"')
            return false;
        std::string_view inner = data.substr(1, data.size() - 2);
        if (inner.find('"') != std::string_view::npos)
            return false;
        v.type = reg::kString;
        return Unescape(inner, v.bytes);
    }
    if (tag == "binary") {
        v.type = reg::kBinary;
        return DecodeHex(data, v.bytes);
    }
    if (tag.size() > 5 && tag.substr(0, 4) == "hex(" && tag.back() == ')') {
        std::string_view digits = tag.substr(4, tag.size() - 5);
        if (digits.empty() || digits.size() > 10)
            return false;
        uint64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        if (n > 0xFFFFFFFFu)
            return false;
        v.type = static_cast<uint32_t>(n);
        return DecodeHex(data, v.bytes);
    }
    return false;
}

// Reads a section header's text (between the brackets) into the folded path
// of a key of the application 'app', adding the parents it implies to the
// store. False when the header is damaged or names another application's key.
bool ParseHeader(std::string_view inner, const std::string& app, Store& store, std::string& folded)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t sep = inner.find('\\', start);
        std::string part;
        if (!Unescape(inner.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start), part))
            return false;
        if (part.empty() || part.find('\\') != std::string::npos)
            return false;
        parts.push_back(std::move(part));
        if (parts.size() > kMaxDepth + 1)
            return false;
        if (sep == std::string_view::npos)
            break;
        start = sep + 1;
    }
    if (parts.size() < 2 || !EqualIgnoringAsciiCase(parts[0], "SOFTWARE") || Fold(parts[1]) != app)
        return false;
    folded.clear();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (i > 1)
            folded += '\\';
        folded += Fold(parts[i]);
        // Parents a file leaves out are implied.
        if (store.find(folded) == store.end())
            store[folded].spelling = parts[i];
    }
    return true;
}

// Reads a value line into v; false when it is damaged.
bool ParseValueLine(std::string_view line, Value& v)
{
    std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos)
        return false;
    if (!Unescape(line.substr(1, close - 1), v.name))
        return false;
    std::string_view rest = line.substr(close + 1);
    if (rest.empty() || rest.front() != '=')
        return false;
    rest.remove_prefix(1);
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return false;
    return ParseType(rest.substr(0, colon), rest.substr(colon + 1), v);
}

// Parses a file of the application key 'app' (folded) line by line, keeping
// every line that parses: a damaged line is skipped, and so are the values
// below a damaged header or another application's section (they have no key
// to go to); a value named twice in a key keeps its first line, and a key
// listed twice gathers the values of both sections. A leading UTF-8
// byte-order mark is accepted. False when anything was skipped or repeated.
bool Parse(std::string_view text, const std::string& app, Store& store)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    bool clean = true;
    std::set<std::string> declared;
    std::map<std::string, std::set<std::string>> names; // the folded value names of each key
    Key* current = nullptr;
    std::set<std::string>* currentNames = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            std::string folded;
            current = nullptr;
            currentNames = nullptr;
            if (line.size() < 2 || line.back() != ']' ||
                !ParseHeader(line.substr(1, line.size() - 2), app, store, folded)) {
                clean = false;
                continue;
            }
            if (!declared.insert(folded).second)
                clean = false;
            current = &store[folded];
            currentNames = &names[folded];
            continue;
        }

        Value v;
        if (line.front() != '"' || !current || !ParseValueLine(line, v) ||
            !currentNames->insert(Fold(v.name)).second) {
            clean = false;
            continue;
        }
        current->values.push_back(std::move(v));
    }
    return clean;
}

// ---- The cache --------------------------------------------------------------

bool IsFile(const std::string& path)
{
    uint32_t attributes = GetAttributes(path);
    return attributes != kFileAttrInvalid && !(attributes & kFileAttrDirectory);
}

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWhole(const std::string& file, std::string& text)
{
    text.clear();
    FILE* f = OpenFile(file, "rb");
    if (!f) {
        // A file that is there but cannot be read still holds someone's
        // settings; a folder in its place is no file of ours.
        return IsFile(file) ? ReadResult::kFailed : ReadResult::kMissing;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        text.append(buf, n);
        if (text.size() > kMaxFileSize) {
            ok = false;
            break;
        }
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok ? ReadResult::kRead : ReadResult::kFailed;
}

// The store of a file, read at its first use. A missing file reads as empty;
// of a damaged one every line that parses is read, and of one that cannot be
// read (or is too big) nothing. Either of these is kept aside at the next
// write. The caller holds gMutex.
Store& Load(const std::string& file, std::string_view app)
{
    auto it = gStores.find(file);
    if (it != gStores.end())
        return it->second;
    Store store;
    std::string text;
    bool damaged = false;
    switch (ReadWhole(file, text)) {
    case ReadResult::kRead:
        damaged = !Parse(text, Fold(app), store);
        break;
    case ReadResult::kMissing:
        break;
    case ReadResult::kFailed:
        damaged = true;
        break;
    }
    if (damaged)
        gDamaged.insert(file);
    return gStores.emplace(file, std::move(store)).first->second;
}

// The application key's folded name, the first component of a store path.
std::string_view AppOf(std::string_view foldedPath)
{
    return foldedPath.substr(0, foldedPath.find('\\'));
}

// Rewrites the file of a store. The caller holds gMutex and rolls its change
// back when this fails.
bool Save(const std::string& file, const Store& store)
{
    if (gFaults.failWrite)
        return false;
    // The file as it was read lost something: it is kept, under a name of its
    // own, before anything replaces it.
    if (gDamaged.count(file)) {
        if (KeepFileAside(file, "damaged").empty() && IsFile(file))
            return false;
        gDamaged.erase(file);
    }
    std::string text = Format(store);
    ++gRewrites;
    return WriteFileAtomic(file, text.data(), text.size());
}

Key* FindKey(const RegistryKey* key)
{
    Store& store = Load(key->file, AppOf(key->path));
    auto it = store.find(key->path);
    return it == store.end() ? nullptr : &it->second;
}

Value* FindValue(Key& key, std::string_view name)
{
    for (Value& v : key.values)
        if (EqualIgnoringAsciiCase(v.name, name))
            return &v;
    return nullptr;
}

// The file, the store and the folded path of a key path; false for a path
// the store refuses. Call with gMutex held.
struct KeyPlace {
    std::vector<std::string_view> parts;
    std::string file;
    Store* store = nullptr;
};

bool LocateKey(std::string_view path, KeyPlace& place)
{
    if (!SplitKeyPath(path, place.parts))
        return false;
    place.file = FilePathFor(place.parts[0]);
    if (place.file.empty())
        return false;
    place.store = &Load(place.file, place.parts[0]);
    return true;
}

} // namespace

std::string RegistryFolder()
{
    return UserBaseFolder("XDG_CONFIG_HOME", "/.config");
}

RegistryKey* OpenRegistryKey(std::string_view path, bool forWriting)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFaults.failOpen || (forWriting && gFaults.failCreate))
        return nullptr;
    KeyPlace place;
    if (!LocateKey(path, place))
        return nullptr;
    std::string folded = FoldedPath(place.parts);
    if (place.store->find(folded) == place.store->end())
        return nullptr;
    return new RegistryKey{std::move(place.file), std::move(folded), forWriting};
}

RegistryKey* CreateRegistryKey(std::string_view path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFaults.failCreate)
        return nullptr;
    KeyPlace place;
    if (!LocateKey(path, place))
        return nullptr;
    const std::vector<std::string_view>& parts = place.parts;
    std::string& file = place.file;
    Store& store = *place.store;
    std::vector<std::string> added;
    std::string folded;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            folded += '\\';
        folded += Fold(parts[i]);
        if (store.find(folded) == store.end()) {
            store[folded].spelling = std::string(parts[i]);
            added.push_back(folded);
        }
    }
    if (!added.empty() && !Save(file, store)) {
        for (const std::string& k : added)
            store.erase(k);
        return nullptr;
    }
    return new RegistryKey{std::move(file), std::move(folded), true};
}

void CloseRegistryKey(RegistryKey* key)
{
    delete key;
}

bool SetRegistryValue(RegistryKey* key, std::string_view name, uint32_t type, const void* data, uint32_t length)
{
    const RegistryValueToSet value{name, type, data, length};
    return SetRegistryValues(key, std::span<const RegistryValueToSet>(&value, 1));
}

bool SetRegistryValues(RegistryKey* key, std::span<const RegistryValueToSet> values)
{
    if (!key)
        return false;
    for (const RegistryValueToSet& value : values)
        if (value.length > 0 && !value.data)
            return false;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!key->writable)
        return false;
    Key* k = FindKey(key);
    if (!k)
        return false;
    std::vector<Value> old = k->values;
    for (const RegistryValueToSet& value : values) {
        std::string bytes(static_cast<const char*>(value.data), value.length);
        if (Value* v = FindValue(*k, value.name)) {
            v->type = value.type;
            v->bytes = std::move(bytes);
        } else {
            k->values.push_back(Value{std::string(value.name), value.type, std::move(bytes)});
        }
    }
    if (!Save(key->file, gStores.at(key->file))) {
        k->values = std::move(old);
        return false;
    }
    return true;
}

bool QueryRegistryValue(RegistryKey* key, std::string_view name, uint32_t* type, void* data, uint32_t* length)
{
    if (!key || (data && !length))
        return false;
    std::lock_guard<std::mutex> lock(gMutex);
    Key* k = FindKey(key);
    if (!k)
        return false;
    const Value* v = FindValue(*k, name);
    if (!v)
        return false;
    if (type)
        *type = v->type;
    const uint32_t size = static_cast<uint32_t>(v->bytes.size());
    if (data) {
        if (*length < size) {
            *length = size;
            return false;
        }
        std::copy(v->bytes.begin(), v->bytes.end(), static_cast<char*>(data));
    }
    if (length)
        *length = size;
    return true;
}

bool DeleteRegistryValue(RegistryKey* key, std::string_view name)
{
    if (!key)
        return false;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!key->writable)
        return false;
    Key* k = FindKey(key);
    if (!k)
        return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (!EqualIgnoringAsciiCase(it->name, name))
            continue;
        std::size_t index = static_cast<std::size_t>(it - k->values.begin());
        Value removed = std::move(*it);
        k->values.erase(it);
        if (!Save(key->file, gStores.at(key->file))) {
            k->values.insert(k->values.begin() + static_cast<std::ptrdiff_t>(index), std::move(removed));
            return false;
        }
        return true;
    }
    return false;
}

bool DeleteRegistryKey(std::string_view path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    KeyPlace place;
    if (!LocateKey(path, place))
        return false;
    const std::string& file = place.file;
    std::string folded = FoldedPath(place.parts);
    Store& store = *place.store;
    auto it = store.find(folded);
    if (it == store.end())
        return false;
    // Children sort right after their parent's path and a '\'.
    std::string prefix = folded + '\\';
    auto child = store.lower_bound(prefix);
    if (child != store.end() && child->first.compare(0, prefix.size(), prefix) == 0)
        return false;
    Key removed = std::move(it->second);
    store.erase(it);
    if (!Save(file, store)) {
        store.emplace(std::move(folded), std::move(removed));
        return false;
    }
    return true;
}

uint64_t RegistryRewriteCount()
{
    return gRewrites.load();
}

void SetRegistryFaults(const RegistryFaults& faults)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gFaults = faults;
}

void ResetRegistryCache()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gStores.clear();
    gDamaged.clear();
}

} // namespace platform
