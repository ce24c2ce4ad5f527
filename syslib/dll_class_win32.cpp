// The Dll and DllParam classes (Windows only): scripts declare functions
// exported by native DLLs and call them. A declared function is a global
// Native whose class has only `call` and `finalize`; its call goes through
// libffi:
//   - on x86 the arguments are laid out as the 32-bit argument block (each
//     parameter in its 4-byte-rounded slot, first parameter lowest, a
//     hidden result pointer below it for blocks above 8 bytes) and handed
//     to libffi as that many 32-bit words, with the stdcall or cdecl
//     convention; the result comes from EDX:EAX or the floating-point
//     register, and a block of up to 8 bytes is taken from EDX:EAX;
//   - on x64 every parameter keeps its own type, so the Windows x64
//     convention applies as libffi implements it (registers for the first
//     four, XMM for floats and doubles, shadow space, blocks other than 1,
//     2, 4 or 8 bytes by hidden pointer); the convention is ignored.
// A procedure that faults, or a declaration that does not match the
// procedure, takes the process down: nothing can guard a native call.
#include <windows.h>

#include <ffi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/script_api.h"
#include "syslib/classes.h"
#include "syslib/dll_library_table_win32.h"
#include "syslib/dll_marshal.h"
#include "syslib/dll_types.h"
#include "syslib/string_stream.h"

namespace kelpo {
namespace {

// ForeignFunction flags.
constexpr int32_t kCallerPops = 4;
constexpr int32_t kFloatResult = 8;
constexpr int32_t kDoubleResult = 16;

// ---- DllParam ---------------------------------------------------------------

// DllParam(size, byReference), with or without new: a raw block type.
void ConstructDllParam(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    *out = MakeNull();
    if (!IsIntegerArg(args, 1) || !IsIntegerArg(args, 2)) return;
    int64_t size = args[1].integer;
    if (size < 0 || size > kDllMaxBlockBytes) return;
    auto* type = NewInstanceOf<ParamType>(context, klass, out);
    type->byReference = args[2].integer != 0;
    type->baseType = kDllBlock;
    type->size = static_cast<int32_t>(size);
}

void CallDllParam(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    ConstructDllParam(context, klass, args, out);
}

const ClassSpec kDllParamClass = {
    .name = "DllParam",
    .text = u"[object DllParam]",
    .about =
        "A raw byte block as a Dll parameter or result type: DllParam(size, byReference) with "
        "or without new, both Integers (size from 0 to 16 MiB); null otherwise",
    .call = CallDllParam,
    .construct = ConstructDllParam,
    .instanceSize = sizeof(ParamType),
};

bool IsDllParam(const Value& v) {
    return v.tag == ValueTag::Native && v.native != nullptr && v.native->data != nullptr &&
           ClassSpecOf(v.native->klass) == &kDllParamClass;
}

// A type argument: a name from the table or a DllParam.
bool TypeOfValue(ScriptContext* context, const Value& v, ParamType* out) {
    if (IsDllParam(v)) {
        *out = *static_cast<const ParamType*>(v.native->data);
        return true;
    }
    if (v.tag != ValueTag::String) return false;
    char* name = StringToAnsi(context, v);
    bool found = FindParamType(name, out);
    ContextFree(name);
    return found;
}

// ---- Declared functions -----------------------------------------------------

#ifdef _WIN64
// libffi's view of a block passed or returned by value (x64): its size is
// set, so libffi takes it as it is; only the size decides how it travels.
struct BlockType {
    ffi_type type;
    ffi_type* elements[2];
};
#endif

struct ForeignFunction {
    void* procedure = nullptr;
    LibraryEntry* library = nullptr;
    int32_t flags = 0;
    ParamType returnType = {0, kDllVoid, 0};
    int32_t paramCount = 0;
    int32_t stackBytes = 0;
    std::vector<ParamType> params;
    // x86: a block result above 8 bytes goes to a hidden first argument.
    bool hiddenResult = false;
    ffi_cif cif;
    std::vector<ffi_type*> argTypes;
#ifdef _WIN64
    std::vector<std::unique_ptr<BlockType>> blocks;
#endif
};

#ifdef _WIN64
void SetBlockType(BlockType* block, int32_t size) {
    block->elements[0] = &ffi_type_uint8;
    block->elements[1] = nullptr;
    block->type.size = size > 0 ? static_cast<size_t>(size) : 1;
    block->type.alignment = 1;
    block->type.type = FFI_TYPE_STRUCT;
    block->type.elements = block->elements;
}

ffi_type* NewBlockType(ForeignFunction* fn, int32_t size) {
    fn->blocks.push_back(std::make_unique<BlockType>());
    SetBlockType(fn->blocks.back().get(), size);
    return &fn->blocks.back()->type;
}

// The x64 type of a parameter: pointer-sized for every buffer.
ffi_type* X64Type(ForeignFunction* fn, const ParamType& type) {
    if (type.byReference) return &ffi_type_pointer;
    switch (type.baseType) {
        case kDllChar: return &ffi_type_sint8;
        case kDllByte: return &ffi_type_uint8;
        case kDllShort: return &ffi_type_sint16;
        case kDllUShort: return &ffi_type_uint16;
        case kDllLong: return &ffi_type_sint32;
        case kDllULong: return &ffi_type_uint32;
        case kDllLongLong: return &ffi_type_sint64;
        case kDllFloat: return &ffi_type_float;
        case kDllDouble: return &ffi_type_double;
        case kDllPointer: return &ffi_type_pointer;
        default: return NewBlockType(fn, type.size);
    }
}
#endif

bool PrepareCall(ForeignFunction* fn) {
    ffi_type* result = &ffi_type_uint64;
    if (fn->flags & kFloatResult) result = &ffi_type_float;
    if (fn->flags & kDoubleResult) result = &ffi_type_double;
    bool blockResult = !fn->returnType.byReference && fn->returnType.baseType == kDllBlock;
#ifdef _WIN64
    if (blockResult) result = NewBlockType(fn, fn->returnType.size);
    for (const ParamType& type : fn->params) fn->argTypes.push_back(X64Type(fn, type));
    ffi_abi abi = FFI_WIN64;
#else
    // The argument block as 32-bit words; the result from EDX:EAX unless
    // it is in the floating-point register.
    fn->hiddenResult = blockResult && fn->returnType.size > 8;
    fn->argTypes.assign(fn->stackBytes / 4 + (fn->hiddenResult ? 1 : 0), &ffi_type_uint32);
    ffi_abi abi = (fn->flags & kCallerPops) ? FFI_MS_CDECL : FFI_STDCALL;
#endif
    return ffi_prep_cif(&fn->cif, abi, static_cast<unsigned>(fn->argTypes.size()), result,
                        fn->argTypes.data()) == FFI_OK;
}

void FinalizeForeignFunction(ScriptContext* context, NativeClass*, void* data) {
    auto* fn = static_cast<ForeignFunction*>(data);
    ReleaseLibrary(fn->library);
    delete fn;
}

struct NativeResult {
    uint64_t raw = 0;
    double real = 0;
};

// Makes the call with the marshalled arguments; `block` receives a block
// result.
NativeResult Invoke(ForeignFunction* fn, std::vector<DllArgument>& arguments,
                    std::vector<uint8_t>& block) {
    // Room for any result libffi stores, and for a block returned through
    // memory (x64), aligned for every type.
    std::vector<uint64_t> rvalue(block.size() / 8 + 2, 0);
    std::vector<void*> avalues;
    std::vector<uint32_t> words;
#ifndef _WIN64
    {
        words.reserve(fn->argTypes.size());
        if (fn->hiddenResult)
            words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block.data())));
        for (size_t i = 0; i < arguments.size(); ++i) {
            std::vector<uint8_t>& value = arguments[i].value;
            size_t bytes = static_cast<size_t>(ArgumentBlockBytes(fn->params[i]));
            if (value.size() < bytes) value.resize(bytes, 0);
            for (size_t at = 0; at < bytes; at += 4) {
                uint32_t word;
                std::memcpy(&word, value.data() + at, 4);
                words.push_back(word);
            }
        }
        for (uint32_t& word : words) avalues.push_back(&word);
    }
#else
    for (DllArgument& argument : arguments) avalues.push_back(argument.value.data());
#endif
    ffi_call(&fn->cif, reinterpret_cast<void (*)()>(fn->procedure), rvalue.data(), avalues.data());

    NativeResult result;
    if (fn->flags & kFloatResult) {
        float f;
        std::memcpy(&f, rvalue.data(), sizeof f);
        result.real = f;
    } else if (fn->flags & kDoubleResult) {
        std::memcpy(&result.real, rvalue.data(), sizeof result.real);
    } else {
        result.raw = rvalue[0];
    }
    bool blockResult = !fn->returnType.byReference && fn->returnType.baseType == kDllBlock;
    if (blockResult && !fn->hiddenResult && !block.empty())
        std::memcpy(block.data(), rvalue.data(), block.size());
    return result;
}

void CallForeignFunction(ScriptContext* context, NativeClass*, void* data, Value* out,
                         Value* args) {
    *out = MakeUndefined();
    auto* fn = static_cast<ForeignFunction*>(data);
    if (fn == nullptr || ArgCount(args) < fn->paramCount) return;
    std::vector<DllArgument> arguments(fn->paramCount);
    for (int32_t i = 0; i < fn->paramCount; ++i) {
        if (!MarshalDllArgument(context, args[i + 1], fn->params[i], &arguments[i])) return;
    }
    std::vector<uint8_t> block;
    if (!fn->returnType.byReference && fn->returnType.baseType == kDllBlock)
        block.assign(static_cast<size_t>(fn->returnType.size), 0);
    NativeResult result = Invoke(fn, arguments, block);
    for (int32_t i = 0; i < fn->paramCount; ++i)
        WriteBackDllArgument(context, args[i + 1], fn->params[i], arguments[i]);
    *out = DllResultValue(context, fn->returnType, result.raw, result.real, block);
}

// registerFunction(library, procedure [, name [, convention [, returnType
// [, paramType ...]]]]).
bool RegisterForeignFunction(ScriptContext* context, const Value* args) {
    int64_t count = ArgCount(args);
    if (count < 2) return false;
    for (int64_t k = 1; k <= count; ++k) {
        if (args[k].tag == ValueTag::String) continue;
        if (k < 5 || !IsDllParam(args[k])) return false;
    }
    std::string library, procedure, name;
    if (!BoundedAnsi(context, args[1], kMaxPathText, library) ||
        !BoundedAnsi(context, args[2], kMaxPathText, procedure) || library.empty() ||
        procedure.empty())
        return false;
    name = count >= 3 ? StringArg(context, args, 3) : procedure;
    if (name.empty()) return false;

    auto fn = std::make_unique<ForeignFunction>();
    if (count >= 4 &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, StringArg(context, args, 4).c_str(), -1,
                       "cdecl", -1) == CSTR_EQUAL)
        fn->flags |= kCallerPops;
    if (count >= 5 && !TypeOfValue(context, args[5], &fn->returnType))
        fn->returnType = {0, kDllVoid, 0};
    if (!fn->returnType.byReference) {
        if (fn->returnType.baseType == kDllFloat) fn->flags |= kFloatResult;
        if (fn->returnType.baseType == kDllDouble) fn->flags |= kDoubleResult;
    }
    for (int64_t k = 6; k <= count; ++k) {
        ParamType type;
        if (!TypeOfValue(context, args[k], &type) || type.baseType == kDllVoid) return false;
        fn->params.push_back(type);
        fn->stackBytes += ArgumentBlockBytes(type);
        // Blocks are copied onto the machine stack for the call.
        if (fn->stackBytes > kDllMaxStackBytes) return false;
    }
    fn->paramCount = static_cast<int32_t>(fn->params.size());

    fn->library = AcquireLibraryProcedure(library.c_str(), procedure.c_str(), &fn->procedure);
    if (fn->library == nullptr) return false;
    if (!PrepareCall(fn.get())) {
        ReleaseLibrary(fn->library);
        return false;
    }
    NativeClass* klass = NewNativeClass(context);
    klass->call = CallForeignFunction;
    klass->finalize = FinalizeForeignFunction;
    Value function = BindNative(context, klass, fn.release());
    SetGlobal(context, name.c_str(), function);
    return true;
}

// ---- Reading memory at an address -------------------------------------------

// How many bytes from `address` on (up to `wanted`) can be read: memory
// that is committed and readable, region by region.
size_t ReadableBytes(uintptr_t address, size_t wanted) {
    size_t readable = 0;
    while (readable < wanted) {
        MEMORY_BASIC_INFORMATION info;
        const void* at = reinterpret_cast<const void*>(address + readable);
        if (VirtualQuery(at, &info, sizeof info) == 0 || info.State != MEM_COMMIT) break;
        DWORD protect = info.Protect & 0xFF;
        if ((info.Protect & PAGE_GUARD) || protect == PAGE_NOACCESS || protect == PAGE_EXECUTE ||
            protect == 0)
            break;
        uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        readable = end - address;
    }
    return readable < wanted ? readable : wanted;
}

// The NUL-terminated text of `unitBytes`-wide units at the address; false
// when the memory cannot be read up to a terminator (or the text would be
// longer than any block).
bool ReadTerminated(uintptr_t address, size_t unitBytes, std::vector<uint8_t>* text) {
    if (address == 0) return false;
    for (size_t at = 0; at < static_cast<size_t>(kDllMaxBlockBytes);) {
        size_t readable = ReadableBytes(address + at, 4096) / unitBytes * unitBytes;
        if (readable == 0) return false;
        const auto* units = reinterpret_cast<const uint8_t*>(address + at);
        for (size_t i = 0; i < readable; i += unitBytes) {
            bool zero = true;
            for (size_t b = 0; b < unitBytes; ++b) zero = zero && units[i + b] == 0;
            if (zero) return true;
            text->insert(text->end(), units + i, units + i + unitBytes);
        }
        at += readable;
    }
    return false;
}

// ---- Dll --------------------------------------------------------------------

enum Method {
    kRegisterFunction,
    kUnregisterFunction,
    kGetPointerValue,
    kGetPointerStringValue,
    kGetPointerWideStringValue
};
const MemberRow kMethods[] = {
    {"registerFunction",
     "registerFunction(library, procedure [, name [, convention [, returnType [, paramType "
     "...]]]]) -> Boolean: declares the exported procedure and binds it as the global name "
     "(default: the procedure's); convention \"cdecl\" (any case) or stdcall (x86 only; x64 has "
     "one convention); types are names (\"void\", \"void*\", \"char\", \"char*\", \"string\", "
     "\"byte\", \"byte*\", \"short\", \"short*\", \"widestring\", \"ushort\", \"ushort*\", "
     "\"long\", \"long*\", \"ulong\", \"ulong*\", \"longlong\", \"float\", \"float*\", "
     "\"double\", \"double*\", any case) or DllParam blocks. Calling it converts the "
     "arguments, calls the procedure and writes by-reference results back into the `value` "
     "of Object arguments; with fewer arguments than parameters, or one that does not "
     "convert, it returns undefined without calling. false for an unknown type, a void "
     "parameter, or a library or procedure that cannot be found. A procedure that faults, "
     "or is declared with other types than it takes, ends the whole program"},
    {"unregisterFunction",
     "unregisterFunction(name) -> nothing: sets the global to undefined when it holds a "
     "declared function; its library is released once the function is collected"},
    {"getPointerValue",
     "getPointerValue(address, length) -> StringStream: a copy of length bytes at the native "
     "address; undefined when the memory cannot be read"},
    {"getPointerStringValue",
     "getPointerStringValue(address) -> String: the NUL-terminated ANSI text at the native "
     "address; undefined when the memory cannot be read"},
    {"getPointerWideStringValue",
     "getPointerWideStringValue(address) -> String: the NUL-terminated UTF-16 text at the "
     "native address; undefined when the memory cannot be read"},
};

Value GetPointerValue(ScriptContext* context, const Value* args) {
    if (!IsIntegerArg(args, 1) || !IsIntegerArg(args, 2)) return MakeUndefined();
    auto address = static_cast<uintptr_t>(args[1].integer);
    int64_t length = args[2].integer;
    if (length < 0 || static_cast<uint64_t>(length) > StreamByteLimit(context))
        return MakeUndefined();
    if (length == 0) return NewStringStream(context, nullptr, 0);
    if (address == 0 ||
        ReadableBytes(address, static_cast<size_t>(length)) < static_cast<size_t>(length))
        return MakeUndefined();
    return NewStringStream(context, reinterpret_cast<const uint8_t*>(address),
                           static_cast<size_t>(length));
}

Value GetPointerText(ScriptContext* context, const Value* args, bool wide) {
    if (!IsIntegerArg(args, 1)) return MakeUndefined();
    std::vector<uint8_t> text;
    if (!ReadTerminated(static_cast<uintptr_t>(args[1].integer), wide ? 2 : 1, &text))
        return MakeUndefined();
    if (!wide)
        return NewStringFromAnsi(context, reinterpret_cast<const char*>(text.data()), text.size());
    std::u16string units(text.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(&units[0], text.data(), units.size() * 2);
    return NewString(context, units.data(), static_cast<uint32_t>(units.size()));
}

int DllMethod(ScriptContext* context, NativeClass*, void*, int member, Value* out, Value* args) {
    switch (member) {
        case kRegisterFunction: *out = MakeBoolean(RegisterForeignFunction(context, args)); break;
        case kUnregisterFunction:
            if (IsStringArg(args, 1)) {
                std::string name = StringArg(context, args, 1);
                Atom atom = InternAtom(context, name.c_str());
                Value global = GlobalAt(context, atom);
                if (global.tag == ValueTag::Native && global.native != nullptr &&
                    global.native->klass != nullptr &&
                    global.native->klass->call == CallForeignFunction)
                    SetGlobalAt(context, atom, MakeUndefined());
            }
            break;
        case kGetPointerValue: *out = GetPointerValue(context, args); break;
        case kGetPointerStringValue: *out = GetPointerText(context, args, false); break;
        case kGetPointerWideStringValue: *out = GetPointerText(context, args, true); break;
    }
    return 1;
}

const ClassSpec kDllClass = {
    .name = "Dll",
    .text = u"[object Dll]",
    .about =
        "Calls into native DLLs: Dll.registerFunction declares an exported procedure as a "
        "global function; the getPointer methods read memory at a native address",
    .methods = kMethods,
    .method = DllMethod,
};

}  // namespace

void RegisterDllClasses(ScriptContext* context) {
    DefineClass(context, kDllClass);
    DefineClass(context, kDllParamClass);
}

}  // namespace kelpo
