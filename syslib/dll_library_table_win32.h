// The process's table of libraries loaded for DLL calls (Windows only):
// one entry per library, keyed by its short path in lower case, in 127
// buckets, with a count of the registered functions that use it.
#pragma once

#include <cstdint>

namespace kelpo {

struct LibraryEntry;

// Loads `library` and finds `procedure` in it. On success answers the
// library's entry, which now holds one more reference, and the
// procedure's address; null when either cannot be found.
LibraryEntry* AcquireLibraryProcedure(const char* library, const char* procedure, void** address);

// Drops one reference; the last one frees the library and its entry.
void ReleaseLibrary(LibraryEntry* entry);

// For tests: the references the entry of a loaded library holds (0 when
// the library has no entry).
int32_t LibraryReferenceCount(const char* library);

}  // namespace kelpo
