// The library table of DLL calls. Every registered function holds one
// reference to its library's entry; a second registration against the same
// file (under any name that reaches it) shares the entry and releases its
// own load at once, so the module stays loaded exactly once for the table.
// The table belongs to the GUI thread, like every script engine.
#include "syslib/dll_library_table_win32.h"

#include <windows.h>

#include <string>

#include "syslib/dll_types.h"

namespace kelpo {

struct LibraryEntry {
    LibraryEntry* next;
    std::string key;
    HMODULE module;
    int32_t count;
    uint32_t bucket;
};

namespace {

LibraryEntry* gBuckets[kLibraryBuckets];

// The short path of the module's file in lower case; empty when the
// system cannot name it.
std::string ModuleKey(HMODULE module) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    char shortPath[MAX_PATH];
    DWORD shortLength = GetShortPathNameA(path, shortPath, MAX_PATH);
    std::string key = shortLength > 0 && shortLength < MAX_PATH
                          ? std::string(shortPath, shortLength)
                          : std::string(path, length);
    CharLowerBuffA(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

LibraryEntry* FindEntry(const std::string& key, uint32_t bucket) {
    for (LibraryEntry* e = gBuckets[bucket]; e != nullptr; e = e->next)
        if (e->key == key) return e;
    return nullptr;
}

}  // namespace

LibraryEntry* AcquireLibraryProcedure(const char* library, const char* procedure, void** address) {
    HMODULE module = LoadLibraryA(library);
    if (module == nullptr) return nullptr;
    FARPROC found = GetProcAddress(module, procedure);
    std::string key = ModuleKey(module);
    if (found == nullptr || key.empty()) {
        FreeLibrary(module);
        return nullptr;
    }
    *address = reinterpret_cast<void*>(found);
    uint32_t bucket = LibraryKeyHash(key.c_str()) % kLibraryBuckets;
    if (LibraryEntry* entry = FindEntry(key, bucket)) {
        FreeLibrary(module);
        ++entry->count;
        return entry;
    }
    auto* entry = new LibraryEntry{gBuckets[bucket], key, module, 1, bucket};
    gBuckets[bucket] = entry;
    return entry;
}

void ReleaseLibrary(LibraryEntry* entry) {
    if (entry == nullptr || --entry->count > 0) return;
    for (LibraryEntry** link = &gBuckets[entry->bucket]; *link != nullptr; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            break;
        }
    }
    FreeLibrary(entry->module);
    delete entry;
}

int32_t LibraryReferenceCount(const char* library) {
    HMODULE module = GetModuleHandleA(library);
    if (module == nullptr) return 0;
    std::string key = ModuleKey(module);
    LibraryEntry* entry = FindEntry(key, LibraryKeyHash(key.c_str()) % kLibraryBuckets);
    return entry != nullptr ? entry->count : 0;
}

}  // namespace kelpo
