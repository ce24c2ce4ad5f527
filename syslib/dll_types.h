// The types of DLL calls: how a script names a parameter or result type,
// the record every declared parameter keeps, and the argument-block rule
// of the 32-bit conventions. Portable, so the table is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpo {

// Base type codes. kBlock exists only through DllParam: raw bytes.
enum DllBaseType : int32_t {
    kDllVoid = 0,
    kDllChar = 1,
    kDllByte = 2,
    kDllShort = 3,
    kDllUShort = 4,
    kDllLong = 5,
    kDllULong = 6,
    kDllLongLong = 7,
    kDllFloat = 8,
    kDllDouble = 9,
    kDllPointer = 10,
    kDllBlock = 11,
};

// One parameter or result type (also the data of a DllParam instance).
// `size` is the bytes of one value; for types passed by reference and for
// "void*" it is the size of a pointer (4 on x86, 8 on x64). A by-reference
// block keeps its buffer size.
struct ParamType {
    int32_t byReference;
    int32_t baseType;
    int32_t size;
};

constexpr int32_t kDllPointerBytes = static_cast<int32_t>(sizeof(void*));

// The largest block a DllParam may describe, and the most bytes the
// parameters of one function may occupy on the machine stack: a block is
// copied onto the stack for a call, which must not overflow it.
constexpr int32_t kDllMaxBlockBytes = 16 * 1024 * 1024;
constexpr int32_t kDllMaxStackBytes = 64 * 1024;

// The type a script names ("long*", "DOUBLE", any case); false for a name
// not in the table.
bool FindParamType(const char* name, ParamType* out);

// Bytes a parameter occupies in the 32-bit argument block: 4 for a
// by-reference parameter, else its size rounded up to a multiple of 4.
int32_t ArgumentBlockBytes(const ParamType& type);

// The library table's hash of a key (a short path in lower case).
constexpr int kLibraryBuckets = 127;
uint32_t LibraryKeyHash(const char* key);

}  // namespace kelpo
