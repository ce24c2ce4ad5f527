// The thread's stack bounds: the reservation that holds the caller's frame,
// asked once per thread.
#include "platform/native_stack.h"

#include <windows.h>

#include <cstdint>

namespace kelpo {

namespace {

// Pages at the bottom of the reservation kept for the guard page and the
// stack overflow handler.
constexpr size_t kBottomReserve = 64 * 1024;

const char* StackLow() {
    thread_local const char* low = [] {
        MEMORY_BASIC_INFORMATION region;
        char here;
        if (!VirtualQuery(&here, &region, sizeof region) || !region.AllocationBase)
            return static_cast<const char*>(nullptr);
        return static_cast<const char*>(region.AllocationBase) + kBottomReserve;
    }();
    return low;
}

}  // namespace

size_t NativeStackLeft() {
    const char* low = StackLow();
    char here;
    if (!low) return SIZE_MAX;
    return &here < low ? 0 : static_cast<size_t>(&here - low);
}

}  // namespace kelpo
