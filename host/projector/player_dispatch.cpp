// IDispatch calls into the player control.
#include "host/projector/player_dispatch.h"

#include <vector>

namespace kelpo {

namespace {

// Converts in two passes: the first MultiByteToWideChar call only counts the UTF-16 units, the
// second fills a BSTR of exactly that length. Empty input gives a zero-length BSTR rather than
// null, and null comes back only if the allocation fails. The caller owns the result.
BSTR AnsiToBstr(const std::string& ansi) {
    int length =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    BSTR text = SysAllocStringLen(nullptr, length);
    if (text && length)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), text, length);
    return text;
}

}  // namespace

// Uses the same two-pass conversion. The length comes from SysStringLen, not a terminator, so
// embedded null characters are kept.
std::string BstrToAnsi(BSTR text) {
    if (!text) return std::string();
    int units = static_cast<int>(SysStringLen(text));
    int length = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string ansi(length, '\0');
    if (length) WideCharToMultiByte(CP_ACP, 0, text, units, &ansi[0], length, nullptr, nullptr);
    return ansi;
}

HRESULT PutPlayerProperty(IDispatch* player, DISPID id, const VARIANT& value) {
    if (!player) return E_POINTER;
    // A plain struct copy, so whatever `value` points to stays owned by the caller; nothing here
    // clears it.
    VARIANT argument = value;
    // A property put needs exactly one named argument, DISPID_PROPERTYPUT, so cArgs and cNamedArgs
    // are both 1.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    return player->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                          nullptr, nullptr);
}

HRESULT GetPlayerProperty(IDispatch* player, DISPID id, VARIANT& value) {
    // Initialised before the null check, so the caller can always VariantClear `value`, even after
    // E_POINTER.
    VariantInit(&value);
    if (!player) return E_POINTER;
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    return player->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params, &value,
                          nullptr, nullptr);
}

HRESULT CallPlayerMethod(IDispatch* player, DISPID id, const VARIANT* arguments, UINT count,
                         VARIANT* result) {
    if (!player) return E_POINTER;
    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed(arguments, arguments + count);
    // Reverses in place, swapping from both ends. For a, b, c (count 3) only i = 0 runs, giving c,
    // b, a; the middle element stays put.
    for (UINT i = 0; i < count / 2; ++i) std::swap(reversed[i], reversed[count - 1 - i]);
    DISPPARAMS params{reversed.data(), nullptr, count, 0};
    // Invoke always gets a result slot. When the caller passes none, whatever comes back lands
    // here and is freed by the VariantClear below.
    VARIANT ignored;
    VariantInit(&ignored);
    HRESULT hr = player->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                result ? result : &ignored, nullptr, nullptr);
    VariantClear(&ignored);
    return hr;
}

HRESULT PutPlayerBool(IDispatch* player, DISPID id, bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return PutPlayerProperty(player, id, v);
}

HRESULT PutPlayerLong(IDispatch* player, DISPID id, long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return PutPlayerProperty(player, id, v);
}

HRESULT PutPlayerText(IDispatch* player, DISPID id, const std::string& ansi) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The BSTR belongs to `v` and is freed by the VariantClear after the put.
    v.bstrVal = AnsiToBstr(ansi);
    HRESULT hr = PutPlayerProperty(player, id, v);
    VariantClear(&v);
    return hr;
}

bool GetPlayerBool(IDispatch* player, DISPID id) {
    VARIANT v;
    if (FAILED(GetPlayerProperty(player, id, v))) return false;
    // Converts in place, so a player that answers with a number or a string still yields a bool. A
    // failed get or a failed conversion both read as false.
    bool result = SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BOOL)) && v.boolVal != VARIANT_FALSE;
    VariantClear(&v);
    return result;
}

long GetPlayerLong(IDispatch* player, DISPID id, long fallback) {
    VARIANT v;
    if (FAILED(GetPlayerProperty(player, id, v))) return fallback;
    // A failed get or a value that cannot become VT_I4 both give `fallback`.
    long result = SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4)) ? v.lVal : fallback;
    VariantClear(&v);
    return result;
}

std::string GetPlayerText(IDispatch* player, DISPID id) {
    VARIANT v;
    if (FAILED(GetPlayerProperty(player, id, v))) return std::string();
    // The value is coerced to text first. A failed get or conversion gives an empty string.
    std::string result =
        SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR)) ? BstrToAnsi(v.bstrVal) : std::string();
    VariantClear(&v);
    return result;
}

}  // namespace kelpo
