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
        volatile char here = 0;
        if (!VirtualQuery(const_cast<char*>(&here), &region, sizeof region) ||
            !region.AllocationBase)
            return static_cast<const char*>(nullptr);
        return static_cast<const char*>(region.AllocationBase) + kBottomReserve;
    }();
    return low;
}

}  // namespace

size_t NativeStackLeft() {
    const char* low = StackLow();
    if (!low) return SIZE_MAX;
    volatile char here = 0;
    auto at = reinterpret_cast<uintptr_t>(&here), bottom = reinterpret_cast<uintptr_t>(low);
    return at < bottom ? 0 : at - bottom;
}

}  // namespace kelpo
