// The RegKey class (Windows only): an open registry key. The class object
// opens, creates and deletes keys by rooted paths ("HKCU\Software\X"); an
// instance also works below itself, enumerates its subkeys and values and
// reads and writes values as RegValues. Failures set the context's error
// text to the system's message and answer Null, false or an empty list.
#include <vector>

#include "runtime/script_api.h"
#include "syslib/classes.h"
#include "syslib/registry_win32.h"
#include "syslib/system_error_win32.h"

namespace kelpo {
namespace {

// Instance data. hkey is owned by the instance, closed and nulled in FinalizeRegKey; newCreated is
// 0 or 1 as set by WrapKey and read by the newCreated property.
struct RegKeyRecord {
    HKEY hkey;
    int32_t newCreated;
};

// Listed in the same order as the rows of kMethodNames; RegKeyMethod switches on these values.
enum Method {
    kOpen,
    kCreate,
    kDeleteKey,
    kDeleteValue,
    kGetSubkeyNames,
    kGetValues,
    kGetValue,
    kWrite,
    kClone
};
const MemberRow kMethodNames[] = {
    {"open",
     "open(path [, access]) -> RegKey: opens the key given by a root name, a backslash and "
     "a subkey, or a subkey of this key; null on failure; also on the class"},
    {"create",
     "create(path [, class [, accessIndex]]) -> RegKey: opens or creates the key, "
     "newCreated telling which; null on failure; also on the class"},
    {"deleteKey",
     "deleteKey(path) -> Boolean: deletes the key (one without subkeys); also on the "
     "class"},
    {"deleteValue", "deleteValue(name) -> Boolean: deletes the named value of this key"},
    {"getSubkeyNames", "getSubkeyNames() -> Array: the names of the direct subkeys"},
    {"getValues", "getValues() -> Array: a RegValue for each value of the key"},
    {"getValue",
     "getValue([name]) -> RegValue: the named value, or the default one; null when it "
     "does not exist"},
    {"write", "write(value) -> Boolean: stores the RegValue (its name, type and data) in the key"},
    {"clone", "clone() -> RegKey: a second handle on the same key; null on failure"},
};
// In the same order as the rows of kPropertyNames, which RegKeyProperty switches on.
enum Property { kClassName, kNewCreated, kLastWriteTime };
const MemberRow kPropertyNames[] = {
    {"className", "String, read-only: the key's class string; undefined on failure"},
    {"newCreated", "Boolean, read-only: whether create made a new key"},
    {"lastWriteTime", "Float, read-only: the last write, in ms since 1970 UTC; 0 on failure"},
};

// The access masks `create` takes by index.
const REGSAM kAccessByIndex[] = {
    KEY_ALL_ACCESS, KEY_CREATE_LINK, KEY_CREATE_SUB_KEY, KEY_ENUMERATE_SUB_KEYS, KEY_EXECUTE,
    KEY_NOTIFY,     KEY_QUERY_VALUE, KEY_READ,           KEY_SET_VALUE,          KEY_WRITE,
};

// Key paths are at most a few hundred bytes in practice; the registry takes
// 255 characters per name and about 32767 in all.
constexpr size_t kMaxKeyPath = 32767;

// 1601-01-01 as a time value (milliseconds since 1970-01-01 UTC).
constexpr double k1601 = -11644473600000.0;

// The new instance takes ownership of key, so every handle passed here is later closed by
// FinalizeRegKey.
Value WrapKey(ScriptContext* context, NativeClass* klass, HKEY key, bool created) {
    Value out;
    auto* record = NewInstanceOf<RegKeyRecord>(context, klass, &out);
    record->hkey = key;
    record->newCreated = created ? 1 : 0;
    return out;
}

// Reads args[k] as ANSI text of at most kMaxKeyPath bytes. ResolveKeyPath then splits it into a
// root and a subkey, with own as the base; false for a missing or unconvertible argument.
bool PathArg(ScriptContext* context, const Value* args, int k, HKEY own, HKEY* root,
             std::string* subkey) {
    std::string path;
    if (!HasArg(args, k) || !BoundedAnsi(context, args[k], kMaxKeyPath, path)) return false;
    return ResolveKeyPath(path, own, root, subkey);
}

Value OpenKey(ScriptContext* context, NativeClass* klass, HKEY own, Value* args) {
    HKEY root;
    std::string subkey;
    if (!PathArg(context, args, 1, own, &root, &subkey)) return MakeNull();
    // args[2] is taken as a raw access mask, KEY_ALL_ACCESS when absent. Unlike create, there is
    // no index table here.
    const REGSAM access = static_cast<REGSAM>(IntegerArg(args, 2, KEY_ALL_ACCESS));
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExA(root, subkey.c_str(), 0, access, &key);
    if (status != ERROR_SUCCESS) {
        SetSystemError(context, status);
        return MakeNull();
    }
    return WrapKey(context, klass, key, false);
}

Value CreateKey(ScriptContext* context, NativeClass* klass, HKEY own, Value* args) {
    HKEY root;
    std::string subkey;
    if (!PathArg(context, args, 1, own, &root, &subkey)) return MakeNull();
    std::string keyClass = "REG_SZ";
    if (IsStringArg(args, 2) && !BoundedAnsi(context, args[2], kMaxKeyPath, keyClass))
        return MakeNull();
    // Indexes outside 0..9, including the default -1, give KEY_ALL_ACCESS; for example 7 selects
    // KEY_READ and 3 KEY_ENUMERATE_SUB_KEYS.
    const int64_t index = IntegerArg(args, 3, -1);
    const REGSAM access = index >= 0 && index <= 9 ? kAccessByIndex[index] : KEY_ALL_ACCESS;
    HKEY key = nullptr;
    DWORD disposition = 0;
    // &keyClass[0] supplies the writable char pointer the ANSI function's class parameter takes.
    // The class defaults to "REG_SZ" unless a String third argument replaced it.
    const LSTATUS status =
        RegCreateKeyExA(root, subkey.c_str(), 0, &keyClass[0], REG_OPTION_NON_VOLATILE, access,
                        nullptr, &key, &disposition);
    if (status != ERROR_SUCCESS) {
        SetSystemError(context, status);
        return MakeNull();
    }
    // disposition tells a new key (REG_CREATED_NEW_KEY) from an opened existing one; only the
    // former sets newCreated.
    return WrapKey(context, klass, key, disposition == REG_CREATED_NEW_KEY);
}

bool DeleteKey(ScriptContext* context, HKEY own, Value* args) {
    HKEY root;
    std::string subkey;
    if (!PathArg(context, args, 1, own, &root, &subkey)) return false;
    // An empty subkey would name the key itself (or a root): refused.
    if (subkey.empty()) return false;
    const LSTATUS status = RegDeleteKeyA(root, subkey.c_str());
    if (status != ERROR_SUCCESS) SetSystemError(context, status);
    return status == ERROR_SUCCESS;
}

bool DeleteValue(ScriptContext* context, HKEY key, Value* args) {
    std::string name;
    // The name is bounded to kMaxValueNameBytes / 2 bytes, the same limit ReadValue applies.
    if (!HasArg(args, 1) || !BoundedAnsi(context, args[1], kMaxValueNameBytes / 2, name))
        return false;
    const LSTATUS status = RegDeleteValueA(key, name.c_str());
    if (status != ERROR_SUCCESS) SetSystemError(context, status);
    return status == ERROR_SUCCESS;
}

// Fields start at zero. SubkeyNames and ValueList return before reading them when the query fails.
struct KeyInfo {
    DWORD subkeys = 0, maxSubkeyName = 0, values = 0, maxValueName = 0, maxValueData = 0;
    FILETIME written = {};
};

// Passes null for the class text and the security-descriptor size, which no caller reads.
LSTATUS QueryKey(HKEY key, KeyInfo* info) {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &info->subkeys, &info->maxSubkeyName,
                            nullptr, &info->values, &info->maxValueName, &info->maxValueData,
                            nullptr, &info->written);
}

// QueryKey, with the error text set when it fails.
bool QueryKeyReporting(ScriptContext* context, HKEY key, KeyInfo* info) {
    const LSTATUS status = QueryKey(key, info);
    if (status == ERROR_SUCCESS) return true;
    SetSystemError(context, status);
    return false;
}

Value SubkeyNames(ScriptContext* context, HKEY key) {
    Value list = NewArray(context, 0);
    KeyInfo info;
    if (!QueryKeyReporting(context, key, &info)) return list;
    // Names are at most 255 characters; the buffer takes them as ANSI bytes
    // and whatever the key reports as its longest.
    std::vector<char> name(std::max<size_t>(261, 2 * (info.maxSubkeyName + 1)));
    // size is reset on each pass because RegEnumKeyExA overwrites it with the name's length. The
    // buffer is at least 261 bytes, or twice the longest reported name plus one. An index whose
    // call fails leaves an empty slot, yet length still reaches i + 1, so the array has one slot
    // per subkey counted at the start.
    for (DWORD i = 0; i < info.subkeys; ++i) {
        DWORD size = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(key, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS) {
            ArraySet(context, list, NewStringFromAnsi(context, name.data(), size), i);
        }
        list.array->length = i + 1;
    }
    return list;
}

Value ValueList(ScriptContext* context, HKEY key) {
    Value list = NewArray(context, 0);
    KeyInfo info;
    if (!QueryKeyReporting(context, key, &info)) return list;
    // The name buffer is sized as for subkeys. The data buffer is capped at kMaxRegistryBytes + 1,
    // so a larger value fails its RegEnumValueA call and leaves an empty slot.
    std::vector<char> name(2 * (static_cast<size_t>(info.maxValueName) + 1));
    std::vector<char> data(std::min<size_t>(info.maxValueData, kMaxRegistryBytes) + 1);
    for (DWORD i = 0; i < info.values; ++i) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &dataSize) == ERROR_SUCCESS) {
            RegValueBody body;
            // The default value has an empty name and shows none.
            body.hasName = nameSize > 0;
            body.name.assign(name.data(), nameSize);
            body.type = type;
            // dataSize is clamped to the buffer so the copy cannot read past it.
            body.bytes.assign(data.data(), std::min<size_t>(dataSize, data.size()));
            ArraySet(context, list, NewRegValue(context, std::move(body)), i);
        }
        list.array->length = i + 1;
    }
    return list;
}

Value ReadValue(ScriptContext* context, HKEY key, Value* args) {
    RegValueBody body;
    // Without a String argument, or with an empty one, hasName stays false and name is null, which
    // reads the key's default value.
    if (IsStringArg(args, 1)) {
        if (!BoundedAnsi(context, args[1], kMaxValueNameBytes / 2, body.name)) return MakeNull();
        body.hasName = !body.name.empty();
    }
    const char* name = body.hasName ? body.name.c_str() : nullptr;
    // Size, then data; a value that grew in between is asked for again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LSTATUS status = RegQueryValueExA(key, name, nullptr, &body.type, nullptr, &size);
        if (status != ERROR_SUCCESS || size > kMaxRegistryBytes) return MakeNull();
        body.bytes.assign(size, '\0');
        status = RegQueryValueExA(key, name, nullptr, &body.type,
                                  reinterpret_cast<BYTE*>(&body.bytes[0]), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return MakeNull();
        // The second call can report fewer bytes than the first, so the text is trimmed to it.
        body.bytes.resize(size);
        return NewRegValue(context, std::move(body));
    }
    return MakeNull();
}

bool WriteValue(ScriptContext* context, HKEY key, Value* args) {
    RegValueBody* body = HasArg(args, 1) ? RegValueOf(args[1]) : nullptr;
    // Refusing empty bytes also keeps bytes[size - 1] and stored.back() in range below.
    if (body == nullptr || body->bytes.empty()) return false;
    if (body->type == REG_MULTI_SZ) {
        // The list ends in an empty string: two zero bytes.
        const size_t size = body->bytes.size();
        // Edits the bytes through the pointer from RegValueOf. "a\0b" gains two zeros to become
        // "a\0b\0\0", "a\0b\0" gains one, and "a\0b\0\0" is left as it is.
        if (body->bytes[size - 1] != '\0')
            body->bytes.append(2, '\0');
        else if (size < 2 || body->bytes[size - 2] != '\0')
            body->bytes.push_back('\0');
    }
    // A copy, so the terminator added for REG_SZ and REG_EXPAND_SZ goes only to the registry, not
    // into the RegValue.
    std::string stored = body->bytes;
    // Text values are stored with their terminator, so that no reader runs
    // past the end of one.
    if ((body->type == REG_SZ || body->type == REG_EXPAND_SZ) && stored.back() != '\0')
        stored.push_back('\0');
    // A nameless RegValue passes null, which writes the key's default value.
    const LSTATUS status = RegSetValueExA(key, body->hasName ? body->name.c_str() : nullptr, 0,
                                          body->type, reinterpret_cast<const BYTE*>(stored.data()),
                                          static_cast<DWORD>(stored.size()));
    if (status != ERROR_SUCCESS) SetSystemError(context, status);
    return status == ERROR_SUCCESS;
}

Value CloneKey(ScriptContext* context, NativeClass* klass, HKEY own) {
    HKEY key = nullptr;
    // Reopening own with a null subkey yields a second handle to the same key, with
    // KEY_ALL_ACCESS. The new instance owns that handle, and its newCreated is false.
    const LSTATUS status = RegOpenKeyExA(own, nullptr, 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS) {
        SetSystemError(context, status);
        return MakeNull();
    }
    return WrapKey(context, klass, key, false);
}

int RegKeyMethod(ScriptContext* context, NativeClass* klass, void* data, int member, Value* out,
                 Value* args) {
    auto* record = static_cast<RegKeyRecord*>(data);
    // data is null when the class object is called, so own is null and open, create and deleteKey
    // must resolve a rooted path.
    const HKEY own = record != nullptr ? record->hkey : nullptr;
    switch (member) {
        case kOpen: *out = OpenKey(context, klass, own, args); return 1;
        case kCreate: *out = CreateKey(context, klass, own, args); return 1;
        case kDeleteKey: *out = MakeBoolean(DeleteKey(context, own, args)); return 1;
    }
    // The remaining members on the class object return 0 without setting out; on an instance each
    // listed member sets out and returns 1.
    if (own == nullptr) return 0;  // the rest needs an open key
    switch (member) {
        case kDeleteValue: *out = MakeBoolean(DeleteValue(context, own, args)); break;
        case kGetSubkeyNames: *out = SubkeyNames(context, own); break;
        case kGetValues: *out = ValueList(context, own); break;
        case kGetValue: *out = ReadValue(context, own, args); break;
        case kWrite: *out = MakeBoolean(WriteValue(context, own, args)); break;
        case kClone: *out = CloneKey(context, klass, own); break;
    }
    return 1;
}

Value ClassName(ScriptContext* context, HKEY key) {
    std::vector<char> text(256);
    // Starts at 256 bytes and quadruples on ERROR_MORE_DATA: 256, 1024, 4096, 16384, 65536. Once
    // the buffer is 65536, a further ERROR_MORE_DATA counts as a failure and gives undefined.
    for (;;) {
        DWORD size = static_cast<DWORD>(text.size());
        const LSTATUS status =
            RegQueryInfoKeyA(key, text.data(), &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA && text.size() < 65536) {
            text.resize(text.size() * 4);
            continue;
        }
        if (status != ERROR_SUCCESS) {
            SetSystemError(context, status);
            return MakeUndefined();
        }
        // size comes back as the length without the terminator; min keeps it within the buffer.
        return NewStringFromAnsi(context, text.data(), std::min<size_t>(size, text.size()));
    }
}

Value LastWriteTime(ScriptContext* context, HKEY key) {
    KeyInfo info;
    if (!QueryKeyReporting(context, key, &info)) return MakeFloat(0);
    const uint64_t ticks =
        (static_cast<uint64_t>(info.written.dwHighDateTime) << 32) | info.written.dwLowDateTime;
    // FILETIME counts 100 ns ticks from 1601. Dividing by 10000 gives milliseconds, and adding
    // k1601 moves the origin to 1970. For example, 116444736000000000 ticks gives 11644473600000
    // ms, which becomes 0.
    return MakeFloat(static_cast<double>(ticks / 10000) + k1601);
}

// Read-only: writes are accepted and ignored.
int RegKeyProperty(ScriptContext* context, NativeClass*, void* data, int member, int isSet,
                   Value* io) {
    auto* record = static_cast<RegKeyRecord*>(data);
    // Null data (the class object) returns 0. Sets return 1 and change nothing.
    if (record == nullptr) return 0;
    if (isSet) return 1;
    switch (member) {
        case kClassName: *io = ClassName(context, record->hkey); break;
        case kNewCreated: *io = MakeBoolean(record->newCreated != 0); break;
        case kLastWriteTime: *io = LastWriteTime(context, record->hkey); break;
    }
    return 1;
}

// RegKey(path [, access]) with or without `new`: opens an existing key.
void ConstructRegKey(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    *out = OpenKey(context, klass, nullptr, args);
}

// RegKey(...) called as a function behaves like the constructor. own is null, so the path must
// begin with a root name.
void CallRegKey(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    *out = OpenKey(context, klass, nullptr, args);
}

void FinalizeRegKey(ScriptContext* context, NativeClass*, void* data) {
    auto* record = static_cast<RegKeyRecord*>(data);
    // hkey is cleared after closing, so a second finalize of the same record returns without
    // closing it again.
    if (record == nullptr || record->hkey == nullptr) return;
    RegCloseKey(record->hkey);
    record->hkey = nullptr;
}

// instanceSize makes each instance's data a RegKeyRecord, which the method, property and finalize
// callbacks cast data to.
const ClassSpec kRegKeyClass = {
    .name = "RegKey",
    .text = u"[object RegKey]",
    .about =
        "An open registry key: new RegKey(path [, access]) opens one under a root named "
        "HKCR, HKCU, HKLM, HKU, HKPD, HKCC or HKDD (null on failure); failures leave the "
        "system's message in the error text",
    .methods = kMethodNames,
    .method = RegKeyMethod,
    .properties = kPropertyNames,
    .property = RegKeyProperty,
    .call = CallRegKey,
    .construct = ConstructRegKey,
    .finalize = FinalizeRegKey,
    .instanceSize = sizeof(RegKeyRecord),
};

}  // namespace

void RegisterRegKeyClass(ScriptContext* context) { DefineClass(context, kRegKeyClass); }

}  // namespace kelpo
