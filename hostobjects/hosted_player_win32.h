// What the projector's own movie windows (forms, the splash window) need to
// host a player control of their own: its class and event identifiers, and
// the texts between the control's BSTRs and the host's ANSI strings.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace kelpo {

extern const CLSID kShockwaveFlashClass;
extern const IID kShockwaveFlashEvents;
constexpr DISPID kFSCommandEvent = 150;
// The child window identifier of a hosted player.
constexpr UINT kHostedPlayerId = 1113;

// A BSTR argument as ANSI text; "" for anything else.
std::string VariantText(const VARIANT& value);
// ANSI text as the UTF-16 the control's text properties take.
std::u16string WideText(const std::string& ansi);

}  // namespace kelpo
