// Script values to native arguments and back, for DLL calls: the bytes a
// parameter gets from a script value (by value or in a buffer passed by
// reference), the new `value` of an Object argument after the call, and
// the script value of a result. Portable: no call is made here.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/script_api.h"
#include "syslib/dll_types.h"

namespace kelpo {

// One argument made ready for a call.
struct DllArgument {
    // What the callee receives by value, zero-padded to at least 8 bytes:
    // the value of a scalar, the content of a block, or the address of
    // `buffer` for by-reference parameters and streams given as "void*".
    std::vector<uint8_t> value;
    // The buffer passed by address, with two zero bytes beyond `bufferSize`
    // so that text without a terminator still ends.
    std::vector<uint8_t> buffer;
    size_t bufferSize = 0;
    bool hasBuffer = false;
    // The value given (or an Object's `value`) was a String: a text
    // buffer reads back as a String.
    bool wasString = false;
};

// Places a script argument by its parameter type; false when the value
// cannot be converted to that type (the call is then not made).
bool MarshalDllArgument(ScriptContext* context, const Value& argument, const ParamType& type,
                        DllArgument* out);

// After the call: an Object argument of a by-reference parameter gets the
// buffer's content as its new `value`.
void WriteBackDllArgument(ScriptContext* context, const Value& argument, const ParamType& type,
                          const DllArgument& marshalled);

// The script value of a native result. `raw` is the integer result
// register(s) (EDX:EAX on x86, RAX on x64), `real` the floating-point
// result, `block` a block result's bytes.
Value DllResultValue(ScriptContext* context, const ParamType& type, uint64_t raw, double real,
                     const std::vector<uint8_t>& block);

}  // namespace kelpo
