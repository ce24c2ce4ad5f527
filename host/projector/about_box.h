// The about box (dialog 3000): the product name, version and copyright of
// the project, two links (a web page and an e-mail address) in their colours
// and fonts, a picture or the current movie, and the machine's memory.
#pragma once

#include <string>

namespace kelpo {

class CMainFrame;

void ShowAboutBox(CMainFrame& frame);

// The about box as the start-up splash: modeless, centred on the screen,
// closed after three seconds, by its button, or with the main window.
// False when one is already shown or the dialog cannot be made.
bool ShowAboutSplash(CMainFrame& frame);

// "Version " and the version text, unless the text starts with "Version".
std::string AboutVersionLine(const std::string& version);
// "mailto:" and the address, unless it already starts with it (any case).
std::string MailLinkTarget(const std::string& address);

}  // namespace kelpo
