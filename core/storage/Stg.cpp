/*
 * Holds what folder and memory storages have in common: the open-file descriptor, copying between
 * storages, the registry of open top-level folder storages, and the path and mask helpers. A
 * descriptor forwards each operation to its storage when it has one and otherwise works on its own
 * memory buffer. The copies go through the virtual interface, so one routine serves disk and
 * memory storages alike. OpenStorage normalises a path and looks it up in the registry before
 * building a storage, so a folder opened twice is one object with a count of two. A registered
 * storage must leave the registry before it is freed, or a later lookup would hand out a dangling
 * pointer.
 */
#include "core/storage/Stg.h"

#include "core/storage/FileStg.h"
#include "core/storage/MemStg.h"
#include "core/storage/PackFile.h"
#include "platform/files/FileHandle.h"
#include "core/StringUtil.h"
#include "platform/files/FindFile.h"

#include <algorithm>

namespace {


bool IsFolder(const std::string& path)
{
    uint32_t attrs = platform::GetAttributes(path);
    // The invalid marker is ruled out before the directory bit is tested, so a failed lookup
    // cannot pass for a folder, whatever bits the marker holds.
    return attrs != platform::kFileAttrInvalid && (attrs & platform::kFileAttrDirectory);
}

// The open top-level folder storages; what is still open at exit is released
// (a storage opened n times is released n times).
struct StgRegistry {
    std::vector<Stg_t*> storages;

    ~StgRegistry()
    {
        // Each Release gives back one count and the entry leaves the list at count 0, so the loop
        // takes front() afresh instead of iterating over a list that shrinks under it. The vector
        // is still alive here, because members are destroyed after the destructor body.
        while (!storages.empty())
            storages.front()->Release();
    }
};

StgRegistry& Registry()
{
    static StgRegistry registry;
    return registry;
}

// Closes a file on the way out of a failed copy; its own failure is not the
// one to report.
void CloseQuietly(FileDescr_t* file)
{
    if (!file)
        return;
    // Storage errors alone are swallowed; another exception type still passes through.
    try {
        file->Close();
    } catch (const errStg_e&) {
    }
}

} // namespace

// ---------------------------------------------------------------------------
// FileDescr_t

FileDescr_t::~FileDescr_t()
{
    // A descriptor that was closed has nothing left to free here. A pack still attached is closed
    // by its own destructor, which cannot report a failed write, so writers should go through
    // Close.
    delete mPack;
    platform::FileClose(mHandle);
    delete mMem;
}

void FileDescr_t::Read(uint8_t* dst, uint32_t length, uint32_t* outLength)
{
    // With neither a storage nor a buffer nothing happens and outLength is not written, so callers
    // should set it beforehand.
    if (mStorage) {
        // The storage takes the handle by reference and "this" is no variable, so a local copy is
        // passed. If the storage clears the handle, that changes the copy and not the caller's
        // pointer.
        FileDescr_t* self = this;
        mStorage->ReadFile(self, dst, length, outLength);
    } else if (mMem) {
        mMem->Read(dst, length, outLength);
    }
}

void FileDescr_t::Seek(int origin, int offset, int* outPosition)
{
    if (mStorage) {
        FileDescr_t* self = this;
        mStorage->SeekFile(self, origin, offset, outPosition);
    } else if (mMem) {
        mMem->Seek(origin, offset, outPosition);
    }
}

uint32_t FileDescr_t::GetSize()
{
    if (mStorage) {
        FileDescr_t* self = this;
        return mStorage->FileSize(self);
    }
    return mMem ? mMem->Size() : 0;
}

void FileDescr_t::Close()
{
    if (mStorage) {
        FileDescr_t* self = this;
        mStorage->CloseFile(self); // a folder storage deletes this object
        // Leave at once: the object may be gone, and going on to mMem would touch freed memory.
        return;
    }
    delete mMem;
    // Cleared so that a second Close or the destructor does not free the buffer again; from then
    // on reads do nothing and the size is 0.
    mMem = nullptr;
}

// ---------------------------------------------------------------------------
// Stg_t: shared members and operations

Stg_t::Stg_t(Stg_t* parent, const std::string& name, bool packed)
    : mPacked(packed), mParent(parent),
      mFullPath(parent ? parent->mFullPath + "\\" + name : name), mName(name)
{
}

Stg_t::~Stg_t() = default;

void Stg_t::Reserved()
{
}

void Stg_t::RemoveSubStorage(const std::string& name)
{
    auto it = std::find_if(mSubStorages.begin(), mSubStorages.end(),
                           [&](const Stg_t* s) { return s->mName == name; });
    if (it != mSubStorages.end())
        mSubStorages.erase(it);
}

Stg_t* Stg_t::FindSubStorage(const std::string& name) const
{
    for (Stg_t* s : mSubStorages)
        if (s->mName == name)
            return s;
    return nullptr;
}

void Stg_t::DropSubStorage(const std::string& name)
{
    // Looked up before the unlinking, since afterwards the name no longer leads to the object and
    // it could not be kept in mDropped.
    Stg_t* sub = FindSubStorage(name);
    RemoveSubStorage(name);
    if (sub)
        mDropped.push_back(sub);
}

void Stg_t::DropAllSubStorages()
{
    mDropped.insert(mDropped.end(), mSubStorages.begin(), mSubStorages.end());
    mSubStorages.clear();
}

void Stg_t::Detach(Stg_t* stg)
{
    // A derived class may not reach a protected member through a plain Stg_t pointer, so this
    // change of another storage's parent is made in the base class.
    stg->mParent = nullptr;
}

const std::string& Stg_t::ErrorName() const
{
    return IsMemory() ? mName : mFullPath;
}

void Stg_t::CopyFileTo(Stg_t* dest, const std::string& destName, const std::string& srcName)
{
    if (!dest)
        throw errStg_e(ErrorName(), destName, errStg_e::kInvalidArgument, errStg_e::kModeNone);
    FileDescr_t* src = OpenFile(srcName, 0);
    FileDescr_t* dst = nullptr;
    try {
        // When this open throws, dst is still null and the handler below closes the source alone.
        dst = dest->OpenFile(destName, 1);
        uint32_t size = FileSize(src);
        // The whole unpacked content is held in memory at once, so a copy needs as much room as
        // the file is large.
        std::vector<uint8_t> buffer(size);
        uint32_t got = 0;
        ReadFile(src, buffer.data(), size, &got);
        // Writes the count actually read, not the size asked for, so a short read does not pad the
        // copy with zero bytes.
        dest->WriteFile(dst, buffer.data(), got, nullptr);
    } catch (...) {
        // Leave nothing open behind the error (a memory file left open could
        // never be opened again).
        CloseQuietly(src);
        CloseQuietly(dst);
        throw;
    }
    // The source is closed outside the first try block, so a Close that throws is not followed by
    // a second Close on the same handle.
    try {
        src->Close();
    } catch (...) {
        CloseQuietly(dst);
        throw;
    }
    // Not closed quietly: a packed file reaches the disk at its close, so a failed write may first
    // show here.
    dst->Close();
}

void Stg_t::CopyTo(Stg_t* dest, const char* skipName)
{
    if (!dest)
        throw errStg_e(ErrorName(), "", errStg_e::kInvalidArgument, errStg_e::kModeNone);
    // Copying a storage onto itself would open each file for reading and writing at the same time.
    if (SameStorage(dest, this))
        return;
    // The names are collected in full before the first copy, so files created by the copying
    // cannot extend the list.
    StgNameList files;
    ListFiles("*", true, false, files);
    for (const std::string& name : files)
        CopyFileTo(dest, name, name);

    StgNameList dirs;
    ListFiles("*", false, true, dirs);
    for (const std::string& name : dirs) {
        // The name is handed down the recursion too, so folders of that name are left out at every
        // depth. Null or empty leaves out none.
        if (skipName && *skipName && EqualsNoCase(name, skipName))
            continue;
        Stg_t* from = OpenStoragePath(name.c_str(), false);
        Stg_t* to = dest->CreateStoragePath(name.c_str(), false);
        from->CopyTo(to, skipName);
        from->Release();
        to->Release();
    }
}

void Stg_t::CopyNoOverwrite(Stg_t* dest)
{
    if (!dest)
        throw errStg_e(ErrorName(), "", errStg_e::kInvalidArgument, errStg_e::kModeNone);
    if (SameStorage(dest, this))
        return;
    StgNameList files;
    ListFiles("*", true, false, files);
    for (const std::string& name : files) {
        // Checked file by file, just before each copy. With a, b and c to copy and b already
        // present, a has been copied when the error is thrown, and it stays.
        if (dest->FilePresent(name))
            throw errStg_e(name, name, errStg_e::kFileExists, errStg_e::kModeNone);
        CopyFileTo(dest, name, name);
    }

    StgNameList dirs;
    ListFiles("*", false, true, dirs);
    for (const std::string& name : dirs) {
        Stg_t* from = OpenStoragePath(name.c_str(), false);
        if (dest->DirPresent(name))
            throw errStg_e(name, name, errStg_e::kStorageExists, errStg_e::kModeNone);
        Stg_t* to = dest->CreateStoragePath(name.c_str(), false);
        // The target folder was absent a moment ago and has just been created, so the plain copy
        // has nothing to overwrite below this level.
        from->CopyTo(to, nullptr);
        from->Release();
        to->Release();
    }
}

// ---------------------------------------------------------------------------
// Registry and free functions

Stg_t* OpenStorage(const char* path, bool packed)
{
    if (!path || !*path)
        return new MemStg_t(nullptr, "Mem");
    std::string normalised = NormalizeStgPath(path);
    if (Stg_t* open = StgFindOpen(normalised)) {
        // The storage keeps the packed setting it was first opened with; the argument of this call
        // has no effect.
        ++open->mRefCount;
        return open;
    }
    // The walk starts without a root because the drive is itself a component: "c:\data\x" is
    // entered as "c:", "data", "x". It comes before the construction, so a failure leaves nothing
    // registered.
    if (!EnterPath("", SplitStgPath(normalised, nullptr), true))
        return nullptr;
    Stg_t* stg = new FileStg_t(nullptr, normalised, packed);
    Registry().storages.push_back(stg);
    stg->mRefCount = 1;
    return stg;
}

Stg_t* OpenStorageStr(const std::string& path, bool packed)
{
    if (path.empty())
        return nullptr;
    return OpenStorage(path.c_str(), packed);
}

Stg_t* StgFindOpen(const std::string& normalisedPath)
{
    for (Stg_t* stg : Registry().storages)
        if (EqualsNoCase(stg->GetFullPath(), normalisedPath))
            return stg;
    return nullptr;
}

void StgRegistryRemove(Stg_t* stg)
{
    auto& list = Registry().storages;
    auto it = std::find(list.begin(), list.end(), stg);
    // Storages that were not registered are ignored.
    if (it != list.end())
        list.erase(it);
}

void StgReadFile(FileDescr_t*& handle, uint8_t* dst, uint32_t length, uint32_t* outLength)
{
    if (!handle)
        throw errStg_e("", "", errStg_e::kInvalidArgument, errStg_e::kModeReadFile);
    handle->Read(dst, length, outLength);
}

uint32_t StgFileSize(FileDescr_t*& handle)
{
    if (!handle)
        throw errStg_e("", "", errStg_e::kInvalidArgument, errStg_e::kModeSize);
    if (handle->mStorage)
        return handle->mStorage->FileSize(handle);
    return handle->mMem ? handle->mMem->Size() : 0;
}

bool SameStorage(const Stg_t* a, const Stg_t* b)
{
    // Two null pointers do not count as the same storage.
    if (a == b)
        return a != nullptr;
    if (!a || !b)
        return false;
    // Memory storages are equal by identity alone, since their paths may coincide: each one from
    // OpenStorage is named "Mem".
    if (a->IsMemory() || b->IsMemory())
        return false;
    return EqualsNoCase(a->GetFullPath(), b->GetFullPath());
}

// ---------------------------------------------------------------------------
// Path helpers

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Korvo::StringToLower(a) == Korvo::StringToLower(b);
}

void LowerString(std::string& s)
{
    s = Korvo::StringToLower(s);
}

std::string NormalizeStgPath(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    LowerString(out);
    // One separator is dropped and no more: "C:/Data//" becomes "c:\data\", whose split ends in an
    // empty component that EnterDirectory refuses.
    if (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

StgPathList SplitStgPath(const std::string& path, std::string* lastOut)
{
    StgPathList parts;
    if (!path.empty()) {
        std::size_t start = 0;
        std::size_t from = path[0] == '\\' ? 1 : 0; // a leading '\' belongs to the first part
        // For "\a\b" the search starts at 1, finds the separator at 2 and yields "\a", then "b". A
        // doubled separator inside the path yields an empty component.
        for (;;) {
            std::size_t sep = path.find('\\', from);
            if (sep == std::string::npos) {
                parts.push_back(path.substr(start));
                break;
            }
            parts.push_back(path.substr(start, sep - start));
            start = from = sep + 1;
        }
    }
    if (lastOut) {
        if (parts.empty()) {
            lastOut->clear();
        } else {
            *lastOut = std::move(parts.back());
            parts.pop_back();
        }
    }
    return parts;
}

std::string JoinStgPath(const std::string& base, const std::string& component)
{
    if (base.empty())
        return component;
    return base + "\\" + component;
}

bool EnterDirectory(std::string& location, const std::string& component, bool create)
{
    // A drive replaces the location instead of extending it, so whatever was walked before it no
    // longer counts.
    if (component.find(':') != std::string::npos) {
        std::string drive = component + "\\";
        if (!IsFolder(drive))
            return false;
        location = drive;
        return true;
    }
    if (component.empty())
        return false;
    std::string next = JoinStgPath(location, component);
    if (!IsFolder(next)) {
        // The folder is tested again after it was made, so success rests on what is really there.
        if (!create || !platform::MakeFolder(next) || !IsFolder(next))
            return false;
    }
    // Changed on success alone; after a failure location still names the last folder reached.
    location = next;
    return true;
}

bool EnterPath(const std::string& root, const StgPathList& components, bool create)
{
    std::string location;
    if (!root.empty()) {
        if (!IsFolder(root))
            return false;
        location = root;
    }
    // Folders created before a component fails are not removed again.
    for (const std::string& component : components)
        if (!EnterDirectory(location, component, create))
            return false;
    return true;
}

void ListDirectory(const std::string& pattern, bool files, bool dirs, StgNameList& out)
{
    platform::FindData data;
    platform::FindHandle* find = platform::FindFirst(pattern, data);
    if (!find)
        return;
    do {
        // These two name the folder itself and its parent; a recursive copy that followed them
        // would not end.
        if (data.name == "." || data.name == "..")
            continue;
        bool isDir = (data.attributes & platform::kFileAttrDirectory) != 0;
        if (isDir ? dirs : files) {
            std::string name = data.name;
            LowerString(name);
            out.push_back(std::move(name));
        }
    } while (platform::FindNext(find, data));
    platform::FindClose(find);
}

std::string NormalizeMask(const std::string& mask, bool lower)
{
    std::string in = mask;
    if (lower)
        LowerString(in);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        char next = i + 1 < in.size() ? in[i + 1] : '\0';
        // Looks at the next input character only, so a run shrinks to its last token: "a**b"
        // becomes "a*b" and "a?*?b" becomes "a?b".
        if ((c == '?' && next == '*') || (c == '*' && (next == '?' || next == '*')) ||
            (c == '@' && next == '@'))
            continue;
        out.push_back(c);
    }
    return out;
}

bool MatchMask(const std::string& name, const std::string& mask)
{
    // An empty mask matches even an empty name, while an empty name fails every other mask, "*"
    // included.
    if (mask.empty())
        return true;
    if (name.empty())
        return false;
    auto one = [](char m, char c) {
        if (m == '#')
            return c >= '0' && c <= '9';
        return m == '?' || m == c;
    };
    // Every token but '*' takes one character, so one back-track point (the
    // last '*') decides the match as trying every run would.
    std::size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && one(mask[m], name[n])) {
            ++m;
            ++n;
        } else if (starM != std::string::npos) {
            // The last '*' takes one character more and matching resumes behind it. With "*ab" on
            // "aab", 'b' fails against the second 'a', the star then takes the first 'a', and "ab"
            // matches the rest.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so whatever is left of the mask must be stars, which match nothing at
    // all.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool IsOutsideSvn(const std::string& path)
{
    return path.find(".svn") == std::string::npos;
}

int PackedKindOfName(const std::string& path)
{
    // The search is case-sensitive and covers folder names as well as the file name, so it expects
    // a normalised path.
    if (path.find(".cdf") != std::string::npos)
        return 1;
    if (path.find(".cda") != std::string::npos)
        return 2;
    return 0;
}
