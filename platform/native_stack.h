// How much of the calling thread's native stack is left: deep recursion
// (a movie's scripts calling themselves) stops before the stack runs out,
// whatever stack the host's thread was given.
#pragma once

#include <cstddef>

namespace kelpo {

// Bytes left below the caller's frame; SIZE_MAX when the system does not say.
size_t NativeStackLeft();

}  // namespace kelpo
