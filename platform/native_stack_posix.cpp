// The thread's stack bounds from pthreads, asked once per thread.
#include "platform/native_stack.h"

#include <pthread.h>

#include <cstdint>

namespace kelpo {

namespace {

// The lowest usable address of the thread's stack, or null when unknown.
const char* StackLow() {
    thread_local const char* low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return static_cast<const char*>(nullptr);
        void* address = nullptr;
        size_t size = 0;
        size_t guard = 0;
        const char* found = nullptr;
        if (pthread_attr_getstack(&attr, &address, &size) == 0 && address) {
            pthread_attr_getguardsize(&attr, &guard);
            found = static_cast<const char*>(address) + guard;
        }
        pthread_attr_destroy(&attr);
        return found;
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
