// Script values to VARIANTs and back: by a parameter's declared type, or by
// the script value's own kind when the declared type is VARIANT; results,
// event arguments and collection elements the other way.
#include <windows.h>
#include <oaidl.h>

#include <cstring>
#include <vector>

#include "corelib/date_class.h"
#include "platform/local_time.h"
#include "runtime/script_api.h"
#include "syslib/automation_internal_win32.h"
#include "syslib/automation_win32.h"
#include "syslib/string_stream.h"

namespace kelpo {
namespace {

constexpr double kMsPerDay = 86400000.0;
// Days from 1899-12-30, day 0 of automation dates, to 1970-01-01.
constexpr double kDateEpochDays = 25569.0;
// Arrays nested deeper than this (an array holding itself) end as empty.
constexpr int kMaxArrayDepth = 32;
// The most elements an array argument may carry.
constexpr uint64_t kMaxArrayElements = 1u << 24;

// Automation dates are local time; script time values are UTC.
double LocalBiasMs() { return LocalTimeBiasMinutes() * 60000.0; }

// DateFromTime and TimeFromDate are exact inverses, because one subtracts the local bias and the
// other adds it back. With a bias of 0, a time of 86400000 ms (one day after 1970-01-01) gives 1 +
// 25569 = 25570.
DATE DateFromTime(double time) { return (time - LocalBiasMs()) / kMsPerDay + kDateEpochDays; }
double TimeFromDate(DATE date) { return (date - kDateEpochDays) * kMsPerDay + LocalBiasMs(); }

// The text is copied by its length, not up to a NUL, so NULs inside the string survive. The caller
// owns the returned BSTR and must free it with SysFreeString.
BSTR NewBstr(ScriptContext* context, const Value& value) {
    Value text = ToString(context, value);
    ScriptString* s = text.string;
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s->chars), s->length);
}

// An Integer or Float (ToNumber for anything else); false for NaN.
bool NumberOf(ScriptContext* context, const Value& value, double* number, int64_t* integer) {
    // Only values that are neither Integer nor Float go through ToNumber. The answer is false
    // whenever ToNumber's result is neither of those two kinds either.
    Value n = value;
    if (n.tag != ValueTag::Integer && n.tag != ValueTag::Float) n = ToNumber(context, value);
    // For a Float, `integer` is filled through FloatToInt64Wrapped, so callers that narrow it
    // further see wrapped values rather than clamped ones.
    if (n.tag == ValueTag::Integer) {
        *integer = n.integer;
        *number = static_cast<double>(n.integer);
        return true;
    }
    if (n.tag == ValueTag::Float) {
        *number = n.number;
        *integer = FloatToInt64Wrapped(n.number);
        return true;
    }
    return false;
}

// A plain number is taken as a script time value in milliseconds as it stands; any other value
// must be a date object for DateTimeOf to succeed.
bool TimeOf(const Value& value, double* time) {
    if (value.tag == ValueTag::Float) {
        *time = value.number;
        return true;
    }
    if (value.tag == ValueTag::Integer) {
        *time = static_cast<double>(value.integer);
        return true;
    }
    return DateTimeOf(value, time);
}

// Booleans and Integers are decided here directly; every other kind falls back to ToBoolean.
VARIANT_BOOL BoolOf(ScriptContext* context, const Value& value) {
    if (value.tag == ValueTag::Boolean) return value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
    if (value.tag == ValueTag::Integer) return value.integer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return ToBoolean(context, value) ? VARIANT_TRUE : VARIANT_FALSE;
}

// An interface argument: an ActiveXObject's, or one handed out earlier.
IUnknown* UnknownOf(ScriptContext* context, AutomationClass* klass, const Value& value) {
    // An ActiveXObject's own interface is tried first. Otherwise only an Integer can name an
    // interface, as a key HandOut returned earlier. The pointer comes back without AddRef, so each
    // caller adds its own reference.
    if (IDispatch* dispatch = AutomationDispatchOf(context, value)) return dispatch;
    if (value.tag != ValueTag::Integer) return nullptr;
    auto found = klass->handedOut.find(static_cast<uint64_t>(value.integer));
    return found != klass->handedOut.end() ? found->second : nullptr;
}

// The key is the pointer's own value. emplace only succeeds the first time, so handedOut holds a
// single reference per interface however often it is handed out, and the script always gets the
// same integer for it.
Value HandOut(AutomationClass* klass, IUnknown* unknown) {
    const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(unknown));
    if (klass->handedOut.emplace(key, unknown).second) unknown->AddRef();
    return MakeInteger(static_cast<int64_t>(key));
}

// The element type is chosen by the first element alone. If it is a string, every element becomes
// a BSTR through ToString, so ["a", 1] gives the texts "a" and the text of 1. Otherwise every
// element becomes a VARIANT one level deeper. A null result leaves the caller's VARIANT empty.
SAFEARRAY* ArrayOf(ScriptContext* context, const Value& array, int depth) {
    const uint64_t length = array.array->length;
    // The length is checked before it is narrowed to ULONG for SafeArrayCreateVector.
    if (length > kMaxArrayElements) return nullptr;
    Value* first = ArrayGet(context, array, 0);
    const bool texts = first != nullptr && first->tag == ValueTag::String;
    SAFEARRAY* out =
        SafeArrayCreateVector(texts ? VT_BSTR : VT_VARIANT, 0, static_cast<ULONG>(length));
    if (out == nullptr) return nullptr;
    for (uint64_t i = 0; i < length; ++i) {
        Value* element = ArrayGet(context, array, i);
        LONG index = static_cast<LONG>(i);
        if (texts) {
            if (element == nullptr) continue;  // stays a null string
            BSTR text = NewBstr(context, *element);
            // SafeArrayPutElement stores its own copy of the BSTR, so the local one is freed right
            // after.
            SafeArrayPutElement(out, &index, text);
            SysFreeString(text);
        } else {
            VARIANT item;
            VariantInit(&item);
            if (element != nullptr) ScriptToVariant(context, *element, &item, depth + 1);
            // The VARIANT is likewise copied into the array, which is why `item` is cleared on
            // every pass.
            SafeArrayPutElement(out, &index, &item);
            VariantClear(&item);
        }
    }
    return out;
}

// The script array is sized upper + 1 so that elements keep their indices, and any index below 0
// is skipped. Bounds 1..3 give length 4 with index 0 left unset. A failed bound query leaves upper
// at -1 and gives an empty array.
Value ArrayValue(ScriptContext* context, AutomationClass* klass, SAFEARRAY* array, VARTYPE type) {
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    const int64_t length = upper >= 0 ? static_cast<int64_t>(upper) + 1 : 0;
    Value out = NewArray(context, static_cast<uint64_t>(length));
    for (LONG i = lower < 0 ? 0 : lower; i <= upper; ++i) {
        if (type == VT_BSTR) {
            BSTR text = nullptr;
            // An element that cannot be fetched stays a hole. SafeArrayGetElement hands back a
            // copy, which is why both branches free what they fetched.
            if (FAILED(SafeArrayGetElement(array, &i, &text))) continue;
            ArraySet(context, out,
                     NewString(context, reinterpret_cast<const char16_t*>(text),
                               text ? SysStringLen(text) : 0),
                     static_cast<uint64_t>(i));
            SysFreeString(text);
        } else {
            VARIANT item;
            VariantInit(&item);
            if (FAILED(SafeArrayGetElement(array, &i, &item))) continue;
            ArraySet(context, out, VariantToScript(context, klass, item), static_cast<uint64_t>(i));
            VariantClear(&item);
        }
    }
    return out;
}

// Every other array, whether of several dimensions or of another element type, becomes a
// StringStream of its raw bytes: the product of the dimension counts times the element size. A 2
// by 3 array of 4-byte elements gives 24 bytes. If the data cannot be locked, the result is Null.
Value RawArrayValue(ScriptContext* context, SAFEARRAY* array) {
    size_t count = 1;
    for (UINT d = 0; d < array->cDims; ++d) count *= array->rgsabound[d].cElements;
    const size_t bytes = count * array->cbElements;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return MakeNull();
    Value out = NewStringStream(context, static_cast<const uint8_t*>(data), bytes);
    SafeArrayUnaccessData(array);
    return out;
}

// Only these declared types make VariantToScript coerce a result with VariantChangeType first;
// with any other expected type, the variant keeps its own type.
bool ExpectsChange(VARTYPE expected) {
    switch (expected) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_UI2:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_BOOL: return true;
        default: return false;
    }
}

}  // namespace

// Conversion here goes by the script value's own kind. VariantInit comes first so that every path
// which sets nothing leaves VT_EMPTY. `depth` counts the array levels above this value.
void ScriptToVariant(ScriptContext* context, const Value& value, VARIANT* out, int depth) {
    VariantInit(out);
    double time = 0;
    std::vector<uint8_t> bytes;
    switch (value.tag) {
        case ValueTag::Undefined: out->vt = VT_NULL; return;
        case ValueTag::Integer:
            out->vt = VT_I4;
            // Only the low 32 bits are kept: 0x100000005 becomes 5, and 0xFFFFFFFF becomes -1.
            out->lVal = static_cast<LONG>(static_cast<uint32_t>(value.integer));
            return;
        case ValueTag::Float:
            out->vt = VT_R8;
            out->dblVal = value.number;
            return;
        case ValueTag::String:
            out->vt = VT_BSTR;
            out->bstrVal = NewBstr(context, value);
            return;
        case ValueTag::Array:
            if (depth < kMaxArrayDepth) {
                if (SAFEARRAY* array = ArrayOf(context, value, depth)) {
                    VARTYPE element = VT_VARIANT;
                    // The type is read back from the array, so the result is VT_ARRAY | VT_BSTR or
                    // VT_ARRAY | VT_VARIANT to match what ArrayOf chose.
                    SafeArrayGetVartype(array, &element);
                    out->vt = VT_ARRAY | element;
                    out->parray = array;
                }
            }
            return;
        case ValueTag::Native:
            // Native values are tried in this order: an ActiveXObject, then a date, then a
            // StringStream's bytes as an array of VT_UI1.
            if (IDispatch* dispatch = AutomationDispatchOf(context, value)) {
                // The VARIANT holds its own reference, which VariantClear on it releases.
                dispatch->AddRef();
                out->vt = VT_DISPATCH;
                out->pdispVal = dispatch;
            } else if (DateTimeOf(value, &time)) {
                out->vt = VT_DATE;
                out->date = DateFromTime(time);
            } else if (StringStreamBytes(value, &bytes)) {
                SAFEARRAY* array =
                    SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
                void* data = nullptr;
                if (array != nullptr && SUCCEEDED(SafeArrayAccessData(array, &data))) {
                    // An empty stream still yields a zero-length array; only the copy is skipped.
                    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
                    SafeArrayUnaccessData(array);
                    out->vt = VT_ARRAY | VT_UI1;
                    out->parray = array;
                } else if (array != nullptr) {
                    SafeArrayDestroy(array);
                }
            }
            return;
        default: return;  // Boolean, Null, objects, functions, NaN: empty
    }
}

// All three parts of the slot are reset first, so that ClearArgument can later tell from
// variant.vt alone what to free. For a by-ref type, the VARIANT points into the slot itself, so
// the slot must stay where it is until the call returns. False means the value does not fit the
// declared type.
bool ScriptToArgument(ScriptContext* context, AutomationClass* klass, const Value& value,
                      DeclaredType type, ArgumentSlot* slot) {
    VARIANT& v = slot->variant;
    VariantInit(&v);
    VariantInit(&slot->referenced);
    std::memset(&slot->store, 0, sizeof slot->store);
    double number = 0;
    int64_t integer = 0;
    if (type.byRef) {
        switch (type.vt) {
            case VT_I2:
            case VT_I4:
            case VT_ERROR:
            case VT_UI1:
                // By reference, integers and floats must already be of that exact kind; no
                // conversion is tried, unlike in the by-value path below.
                if (value.tag != ValueTag::Integer) return false;
                if (type.vt == VT_I2) slot->store.i2 = static_cast<SHORT>(value.integer);
                if (type.vt == VT_I4) slot->store.i4 = static_cast<LONG>(value.integer);
                if (type.vt == VT_ERROR) slot->store.error = static_cast<SCODE>(value.integer);
                if (type.vt == VT_UI1) slot->store.ui1 = static_cast<BYTE>(value.integer);
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH: {
                IUnknown* unknown = UnknownOf(context, klass, value);
                if (unknown == nullptr) return false;
                // A reference of the call's own: a callee may release what it
                // is handed and put another object in its place.
                unknown->AddRef();
                slot->store.unknown = unknown;
                break;
            }
            case VT_R4:
            case VT_R8:
                if (value.tag != ValueTag::Float) return false;
                if (type.vt == VT_R4) slot->store.r4 = static_cast<float>(value.number);
                if (type.vt == VT_R8) slot->store.r8 = value.number;
                break;
            case VT_CY:
            case VT_DATE:
            case VT_BSTR:
            case VT_BOOL: {
                // These four reuse the by-value conversion and move its result into the store. A
                // BSTR made this way now belongs to the store, and ClearArgument frees it, so
                // `plain` is deliberately not cleared.
                ArgumentSlot plain;
                if (!ScriptToArgument(context, klass, value, DeclaredType{type.vt, false}, &plain))
                    return false;
                if (type.vt == VT_CY) slot->store.cy = plain.variant.cyVal;
                if (type.vt == VT_DATE) slot->store.date = plain.variant.date;
                if (type.vt == VT_BSTR) slot->store.bstr = plain.variant.bstrVal;
                if (type.vt == VT_BOOL) slot->store.boolean = plain.variant.boolVal;
                break;
            }
            default:
                // Any other by-ref type is passed as a reference to a VARIANT that holds the value
                // by its own kind.
                ScriptToVariant(context, value, &slot->referenced);
                v.vt = VT_BYREF | VT_VARIANT;
                v.pvarVal = &slot->referenced;
                return true;
        }
        v.vt = VT_BYREF | type.vt;
        v.byref = &slot->store;
        return true;
    }
    switch (type.vt) {
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_ERROR:
            // Narrowing wraps. For example, 70000 declared as VT_I2 arrives as 4464 (70000 -
            // 65536).
            if (!NumberOf(context, value, &number, &integer)) return false;
            v.vt = type.vt;
            if (type.vt == VT_I2) v.iVal = static_cast<SHORT>(integer);
            if (type.vt == VT_I4) v.lVal = static_cast<LONG>(integer);
            if (type.vt == VT_UI1) v.bVal = static_cast<BYTE>(integer);
            if (type.vt == VT_ERROR) v.scode = static_cast<SCODE>(integer);
            return true;
        case VT_R4:
        case VT_R8:
            if (!NumberOf(context, value, &number, &integer)) return false;
            v.vt = type.vt;
            if (type.vt == VT_R4) v.fltVal = static_cast<float>(number);
            if (type.vt == VT_R8) v.dblVal = number;
            return true;
        case VT_CY:
            if (!NumberOf(context, value, &number, &integer)) return false;
            v.vt = VT_CY;
            // Only a value whose own kind is Integer takes the VarCyFromI4 path; anything
            // converted through ToNumber takes the R8 path. A failed conversion, such as one out
            // of range, rejects the argument.
            return value.tag == ValueTag::Integer
                       ? SUCCEEDED(VarCyFromI4(static_cast<LONG>(integer), &v.cyVal))
                       : SUCCEEDED(VarCyFromR8(number, &v.cyVal));
        case VT_DATE: {
            double time = 0;
            v.vt = VT_DATE;
            // This never fails: a value with no time in it gives date 0.
            v.date = TimeOf(value, &time) ? DateFromTime(time) : 0.0;
            return true;
        }
        case VT_BSTR:
            v.vt = VT_BSTR;
            v.bstrVal = NewBstr(context, value);
            return true;
        case VT_DISPATCH: {
            // Unlike VT_UNKNOWN, a declared dispatch accepts only an ActiveXObject, never a
            // handed-out key.
            IDispatch* dispatch = AutomationDispatchOf(context, value);
            if (dispatch == nullptr) return false;
            dispatch->AddRef();
            v.vt = VT_DISPATCH;
            v.pdispVal = dispatch;
            return true;
        }
        case VT_BOOL:
            v.vt = VT_BOOL;
            v.boolVal = BoolOf(context, value);
            return true;
        case VT_UNKNOWN: {
            IUnknown* unknown = UnknownOf(context, klass, value);
            if (unknown == nullptr) return false;
            unknown->AddRef();
            v.vt = VT_UNKNOWN;
            v.punkVal = unknown;
            return true;
        }
        // A declared VARIANT, or any type not listed, takes the value by its own kind.
        default: ScriptToVariant(context, value, &v); return true;
    }
}

// Frees what ScriptToArgument left in the slot, judged by variant.vt: by-ref BSTRs and interfaces
// from the store, a by-ref VARIANT's referenced value, or a by-value VARIANT. By-ref numbers need
// nothing. Resetting vt at the end makes a second call free nothing more.
void ClearArgument(ArgumentSlot* slot) {
    if (slot->variant.vt == (VT_BYREF | VT_BSTR)) SysFreeString(slot->store.bstr);
    if ((slot->variant.vt == (VT_BYREF | VT_UNKNOWN) ||
         slot->variant.vt == (VT_BYREF | VT_DISPATCH)) &&
        slot->store.unknown)
        slot->store.unknown->Release();
    if (slot->variant.vt == (VT_BYREF | VT_VARIANT)) VariantClear(&slot->referenced);
    if ((slot->variant.vt & VT_BYREF) == 0) VariantClear(&slot->variant);
    VariantInit(&slot->variant);
}

Value VariantToScript(ScriptContext* context, AutomationClass* klass, const VARIANT& variant,
                      VARTYPE expected) {
    VARIANT changed;
    VariantInit(&changed);
    const VARIANT* v = &variant;
    // If the coercion fails, the original variant is used unchanged. `changed` is cleared at the
    // end on every path.
    if (ExpectsChange(expected) && variant.vt != expected &&
        SUCCEEDED(VariantChangeType(&changed, const_cast<VARIANT*>(&variant), 0, expected)))
        v = &changed;
    Value out = MakeUndefined();
    switch (v->vt) {
        case VT_EMPTY: break;
        case VT_NULL: out = MakeNull(); break;
        case VT_I1: out = MakeInteger(v->cVal); break;
        case VT_I2: out = MakeInteger(v->iVal); break;
        case VT_I4: out = MakeInteger(v->lVal); break;
        case VT_INT: out = MakeInteger(v->intVal); break;
        case VT_ERROR: out = MakeInteger(v->scode); break;
        case VT_UI1: out = MakeInteger(v->bVal); break;
        case VT_UI2: out = MakeInteger(v->uiVal); break;
        case VT_UI4: out = MakeInteger(v->ulVal); break;
        case VT_UINT: out = MakeInteger(v->uintVal); break;
        case VT_I8: out = MakeInteger(v->llVal); break;
        // Values above INT64_MAX come out negative: 2^64 - 1 becomes -1.
        case VT_UI8: out = MakeInteger(static_cast<int64_t>(v->ullVal)); break;
        // Among by-ref scalars, only I4, BSTR, BOOL and VARIANT are read here; any other by-ref
        // kind gives Undefined unless it is an array.
        case VT_BYREF | VT_I4: out = MakeInteger(v->plVal ? *v->plVal : 0); break;
        case VT_R4: out = MakeFloat(v->fltVal); break;
        case VT_R8: out = MakeFloat(v->dblVal); break;
        case VT_CY: {
            double number = 0;
            VarR8FromCy(v->cyVal, &number);
            out = MakeFloat(number);
            break;
        }
        // A date becomes a script time value in UTC milliseconds.
        case VT_DATE: out = MakeFloat(TimeFromDate(v->date)); break;
        case VT_BSTR:
            out = NewString(context, reinterpret_cast<const char16_t*>(v->bstrVal),
                            v->bstrVal ? SysStringLen(v->bstrVal) : 0);
            break;
        case VT_BYREF | VT_BSTR: {
            BSTR text = v->pbstrVal ? *v->pbstrVal : nullptr;
            out = NewString(context, reinterpret_cast<const char16_t*>(text),
                            text ? SysStringLen(text) : 0);
            break;
        }
        case VT_BOOL: out = MakeBoolean(v->boolVal != VARIANT_FALSE); break;
        case VT_BYREF | VT_BOOL:
            out = MakeBoolean(v->pboolVal != nullptr && *v->pboolVal != VARIANT_FALSE);
            break;
        case VT_DISPATCH:
            out = v->pdispVal != nullptr ? WrapDispatch(context, klass, v->pdispVal) : MakeNull();
            break;
        // An IUnknown becomes an ActiveXObject if it offers IDispatch, a handed-out key if it is
        // an enumerator, and Undefined otherwise.
        case VT_UNKNOWN: {
            if (v->punkVal == nullptr) {
                out = MakeNull();
                break;
            }
            IDispatch* dispatch = nullptr;
            IEnumVARIANT* enumerator = nullptr;
            if (SUCCEEDED(v->punkVal->QueryInterface(IID_IDispatch,
                                                     reinterpret_cast<void**>(&dispatch)))) {
                out = WrapDispatch(context, klass, dispatch);
                // This releases only the reference that QueryInterface added.
                dispatch->Release();
            } else if (SUCCEEDED(v->punkVal->QueryInterface(
                           IID_IEnumVARIANT, reinterpret_cast<void**>(&enumerator)))) {
                // HandOut keeps its own reference, so this one can be released at once.
                out = HandOut(klass, enumerator);
                enumerator->Release();
            }
            break;
        }
        case VT_BYREF | VT_VARIANT:
            if (v->pvarVal != nullptr) out = VariantToScript(context, klass, *v->pvarVal);
            break;
        default:
            // By-ref arrays are reached through pparray. Only one-dimensional arrays of BSTR or
            // VARIANT become script arrays; all others become bytes.
            if ((v->vt & VT_ARRAY) != 0) {
                SAFEARRAY* array =
                    (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
                if (array == nullptr) break;
                const VARTYPE element = v->vt & VT_TYPEMASK;
                if (array->cDims == 1 && (element == VT_BSTR || element == VT_VARIANT))
                    out = ArrayValue(context, klass, array, element);
                else
                    out = RawArrayValue(context, array);
            }
            break;
    }
    VariantClear(&changed);
    return out;
}

// Writes a script value back through a by-ref target, by the target's type. A target that is not
// by-ref, or whose pointer is null, is left alone.
void WriteBackReference(ScriptContext* context, const Value& value, VARIANT* target) {
    if ((target->vt & VT_BYREF) == 0 || target->byref == nullptr) return;
    double number = 0;
    int64_t integer = 0;
    const VARTYPE type = target->vt & ~VT_BYREF;
    switch (type) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_ERROR:
        case VT_R4:
        case VT_R8:
        case VT_CY:
            // A value NumberOf rejects leaves the target as it was.
            if (!NumberOf(context, value, &number, &integer)) return;
            if (type == VT_I1) *target->pcVal = static_cast<CHAR>(integer);
            if (type == VT_I2) *target->piVal = static_cast<SHORT>(integer);
            if (type == VT_I4) *target->plVal = static_cast<LONG>(integer);
            if (type == VT_ERROR) *target->pscode = static_cast<SCODE>(integer);
            if (type == VT_R4) *target->pfltVal = static_cast<float>(number);
            if (type == VT_R8) *target->pdblVal = number;
            // The result of the currency conversion is not checked.
            if (type == VT_CY) VarCyFromR8(number, target->pcyVal);
            return;
        case VT_DATE: {
            double time = 0;
            *target->pdate = TimeOf(value, &time) ? DateFromTime(time) : 0.0;
            return;
        }
        case VT_BSTR:
            // The target owns its old BSTR, so that one is freed before the new one takes its
            // place.
            SysFreeString(*target->pbstrVal);
            *target->pbstrVal = NewBstr(context, value);
            return;
        case VT_BOOL: *target->pboolVal = BoolOf(context, value); return;
        case VT_VARIANT:
            // The old contents are cleared first; the new value is then converted by its own kind.
            VariantClear(target->pvarVal);
            ScriptToVariant(context, value, target->pvarVal);
            return;
        default: return;
    }
}

}  // namespace kelpo
