// KELPO_ASSERT(condition): a check of an invariant the code relies on (a
// comment nearby says why it holds). The sanitizer, fuzzing and
// collector-stress builds define KELPO_ASSERTIONS and stop the process at
// the first failed check with its place and text; other builds compile the
// check away without evaluating it, so it costs release builds nothing.
#pragma once

#if defined(KELPO_ASSERTIONS)

namespace kelpo {
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);
}  // namespace kelpo

#define KELPO_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::kelpo::AssertionFailed(#condition, __FILE__, __LINE__))

#else

// sizeof keeps the condition's names in use without evaluating it.
#define KELPO_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
