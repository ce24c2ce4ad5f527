// The library table of DLL calls against the test DLL: registrations of
// one file under different names share one entry and one load, and the
// last release unloads the library.
#include <windows.h>

#include <gtest/gtest.h>

#include "syslib/dll_library_table_win32.h"

namespace kelpo {
namespace {

const char kProbe[] = "kelpo_dll_probe.dll";

TEST(DllLibraryTable, SharedEntryCountsReferences) {
    ASSERT_EQ(GetModuleHandleA(kProbe), nullptr);
    void* first = nullptr;
    void* second = nullptr;
    LibraryEntry* a = AcquireLibraryProcedure(kProbe, "probe_record", &first);
    ASSERT_NE(a, nullptr);
    // Another spelling of the same file reaches the same entry.
    LibraryEntry* b = AcquireLibraryProcedure("KELPO_DLL_PROBE", "probe_ints", &second);
    EXPECT_EQ(a, b);
    EXPECT_NE(first, second);
    EXPECT_EQ(LibraryReferenceCount(kProbe), 2);
    ReleaseLibrary(b);
    EXPECT_EQ(LibraryReferenceCount(kProbe), 1);
    EXPECT_NE(GetModuleHandleA(kProbe), nullptr);
    ReleaseLibrary(a);
    EXPECT_EQ(GetModuleHandleA(kProbe), nullptr);
    EXPECT_EQ(LibraryReferenceCount(kProbe), 0);
}

TEST(DllLibraryTable, FailuresLeaveNothingLoaded) {
    void* address = nullptr;
    EXPECT_EQ(AcquireLibraryProcedure(kProbe, "no_such_procedure", &address), nullptr);
    EXPECT_EQ(GetModuleHandleA(kProbe), nullptr);
    EXPECT_EQ(AcquireLibraryProcedure("no_such_library.dll", "x", &address), nullptr);
    ReleaseLibrary(nullptr);
}

}  // namespace
}  // namespace kelpo
