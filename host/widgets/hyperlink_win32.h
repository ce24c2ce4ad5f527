// Hyperlink controls (window class "TOPURL"): their text drawn in their
// link colour and font, a hand cursor over them, and a click opening the
// link target with the shell's "open" verb.
#pragma once

#include <windows.h>

#include <string>

namespace kelpo {

void RegisterHyperlinkClass();

// The link's target, colour and font (the control owns a copy of the font
// it makes from `font`; null for the dialog's own).
void SetHyperlink(HWND link, const std::string& target, COLORREF color, const LOGFONTA* font);

}  // namespace kelpo
