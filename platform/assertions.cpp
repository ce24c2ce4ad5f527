// The stop of a failed KELPO_ASSERT.
#include "platform/assertions.h"

#include <cstdio>
#include <cstdlib>

#if defined(KELPO_ASSERTIONS)

namespace kelpo {

void AssertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace kelpo

#endif
