// Run-time libraries found by name, in place of loading DLLs: a process-wide
// table of built-in modules, each a set of entry points looked up by name.
// Module names compare ignoring ASCII case, and any folder in front of the
// name (".\j2k-codec.dll", "sys/ddraw.dll") is ignored; a name the table does
// not hold is absent, as a missing library would be. Entry names compare
// exactly. A test can register a fake module under any name, or remove one,
// to drive the callers' "missing library" and "missing entry" paths.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// An entry point as the table keeps it; callers cast it back to the entry's
// own function type.
using ModuleProc = void (*)();

// A loaded module. Handles are counted: each successful LoadModule is matched
// by one FreeModule.
struct Module;

struct ModuleExport {
    std::string name;
    ModuleProc proc = nullptr;
};

// An entry point of a built-in module; callers cast it back to its own type.
template <typename Fn>
ModuleExport MakeModuleExport(const char* name, Fn fn)
{
    return ModuleExport{name, reinterpret_cast<ModuleProc>(fn)};
}

// The module of that name with its count raised; null when the table has none.
// Loading a name again gives the same handle.
Module* LoadModule(std::string_view name);

// The entry point of that name, or null when the module has none or the handle
// is null or no longer loaded.
ModuleProc GetModuleProc(Module* module, std::string_view entryName);

// Lowers the handle's count. False for a null handle or one not loaded; once
// the count reaches 0 the handle gives no entry points until loaded again.
bool FreeModule(Module* module);

// For tests. Makes `name` a module with these entry points, in place of any
// module of that name (handles already given out keep the old module).
void RegisterModule(std::string_view name, std::vector<ModuleExport> exports);
// Makes `name` absent (handles already given out stay valid).
void RemoveModule(std::string_view name);
// Puts back exactly the built-in modules, dropping fakes and removals.
void RestoreBuiltInModules();
// How many loads of the module now registered under `name` are not yet freed;
// 0 when there is none.
int ModuleLoadCount(std::string_view name);

} // namespace platform
