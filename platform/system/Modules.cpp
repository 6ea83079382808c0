/*
 * Answers load, lookup and free requests from a table of entry points linked into the program,
 * under one lock. A name is reduced to a key, the key leads to a Module, and the address of that
 * Module is the handle callers hold. Handles are checked against the list of modules ever made,
 * not by name, so replacing or removing a name leaves older handles usable. The table fills itself
 * with the built-in modules on first use.
 */
#include "platform/system/Modules.h"

#include "platform/files/AppData.h"
#include "platform/display/DirectDraw.h"
#include "platform/sound/DirectSound.h"
#include "platform/codecs/J2KCodec.h"
#include "platform/system/VersionInfo.h"

#include <memory>
#include <mutex>

namespace platform {

struct Module {
    std::string name; // as registered, folder stripped
    std::vector<ModuleExport> exports;
    int loadCount = 0;
};

namespace {

// The modules built into the program.
std::vector<std::pair<std::string, std::vector<ModuleExport>>> BuiltInModules()
{
    return {
        {"j2k-codec.dll", J2KCodecExports()},
        {"ddraw.dll",
         {MakeModuleExport("DirectDrawCreateEx", &CreateDirectDrawEx),
          MakeModuleExport("DirectDrawCreate", &CreateDirectDraw)}},
        {"dsound.dll", {MakeModuleExport("DirectSoundCreate", &DirectSoundCreate)}},
        {"shell32.dll", {MakeModuleExport("SHGetFolderPathA", &GetSharedFolderPath)}},
        {"version.dll", VersionLibraryExports()},
    };
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The file part of a module name, lower-cased.
std::string ModuleKey(std::string_view name)
{
    // Either kind of slash ends the folder part. In ".\DDraw.DLL" the last one is at index 1, so
    // two characters go and the key becomes "ddraw.dll".
    std::size_t sep = name.find_last_of("/\\");
    if (sep != std::string_view::npos)
        name.remove_prefix(sep + 1);
    std::string key(name);
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

// The methods take no lock themselves: the mutex is not recursive and they call each other.
// Callers hold it, except during the first fill, when no other thread can reach the table yet.
struct ModuleTable {
    std::mutex lock;
    // Every module ever made: a handle stays valid for the whole run, even
    // when its name is removed or replaced.
    std::vector<std::unique_ptr<Module>> all;
    // The module registered under each key, or none.
    std::vector<std::pair<std::string, Module*>> byKey;

    Module* Find(const std::string& key)
    {
        for (auto& [k, m] : byKey)
            if (k == key)
                return m;
        return nullptr;
    }

    void Set(std::string_view name, std::vector<ModuleExport> exports)
    {
        std::string key = ModuleKey(name);
        // Find returns the first match, so an old entry left in place would hide the new one.
        Remove(key);
        auto module = std::make_unique<Module>();
        module->name = key;
        module->exports = std::move(exports);
        // The Module stays at its address when ownership moves into the other list or that list
        // grows, so this pointer remains good.
        byKey.emplace_back(key, module.get());
        all.push_back(std::move(module));
    }

    void Remove(const std::string& key)
    {
        for (auto it = byKey.begin(); it != byKey.end(); ++it) {
            if (it->first == key) {
                byKey.erase(it);
                return;
            }
        }
    }

    void SetBuiltIns()
    {
        // Only the names are dropped. The built-ins are then made anew with counts of 0, so a
        // later load gives a different handle from one taken before.
        byKey.clear();
        for (auto& [name, exports] : BuiltInModules())
            Set(name, std::move(exports));
    }

    // Compares addresses without reading through the pointer. Callers must ask this before they
    // touch loadCount, since an unknown handle may point anywhere.
    bool IsKnown(const Module* module) const
    {
        for (const auto& m : all)
            if (m.get() == module)
                return true;
        return false;
    }
};

ModuleTable& Table()
{
    // Never destroyed: handles stay valid while static objects are torn down.
    static ModuleTable* table = [] {
        auto* t = new ModuleTable;
        t->SetBuiltIns();
        return t;
    }();
    return *table;
}

} // namespace

Module* LoadModule(std::string_view name)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    Module* module = t.Find(ModuleKey(name));
    if (module)
        ++module->loadCount;
    return module;
}

ModuleProc GetModuleProc(Module* module, std::string_view entryName)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!module || !t.IsKnown(module) || module->loadCount <= 0)
        return nullptr;
    for (const ModuleExport& e : module->exports)
        if (e.name == entryName)
            return e.proc;
    return nullptr;
}

bool FreeModule(Module* module)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!module || !t.IsKnown(module) || module->loadCount <= 0)
        return false;
    // The module stays in the table even at 0, so loading the name again revives the same handle.
    --module->loadCount;
    return true;
}

void RegisterModule(std::string_view name, std::vector<ModuleExport> exports)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.Set(name, std::move(exports));
}

void RemoveModule(std::string_view name)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.Remove(ModuleKey(name));
}

void RestoreBuiltInModules()
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.SetBuiltIns();
}

int ModuleLoadCount(std::string_view name)
{
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    Module* module = t.Find(ModuleKey(name));
    return module ? module->loadCount : 0;
}

} // namespace platform
