// The hosted player's identifiers and text conversions.
#include "hostobjects/hosted_player_win32.h"

namespace kelpo {

// The class the forms create their player control from.
const CLSID kShockwaveFlashClass = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The event interface that forms connect to receive the player's events.
const IID kShockwaveFlashEvents = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

std::string VariantText(const VARIANT& value) {
    // Non-BSTR values and null BSTRs give empty text.
    if (value.vt != VT_BSTR || !value.bstrVal) return std::string();
    // SysStringLen counts the units, including any embedded nulls, so no terminator is converted.
    int units = static_cast<int>(SysStringLen(value.bstrVal));
    // Two passes: the first measures the ANSI length, the second converts into a string of that
    // size.
    int length = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    if (length)
        WideCharToMultiByte(CP_ACP, 0, value.bstrVal, units, &text[0], length, nullptr, nullptr);
    return text;
}

std::u16string WideText(const std::string& ansi) {
    // Same two passes; empty input measures 0 and returns an empty string.
    int length =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(length), u'\0');
    if (length)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                            reinterpret_cast<wchar_t*>(&wide[0]), length);
    return wide;
}

}  // namespace kelpo
