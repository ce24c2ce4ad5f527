// The peer's side of the window furniture (see peer_furniture.cpp).
#pragma once

#include <windows.h>

// Posts a message to the main window.
int PostToFrame(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// Waits until the clipboard holds `expected`, prints it, then puts `answer`
// there.
int ExchangeClipboard(double seconds, const char* expected, const char* answer);
// An OLE drag of the file list onto the middle of the player window.
int DropFiles(HWND player, int count, char** paths);
// An OLE drag of a one-colour picture (0xRRGGBB) onto the player window,
// offered as "dib" (CF_DIB), "bitmap" (CF_BITMAP) or "broken" (CF_DIB
// bytes cut inside the header).
int DropPicture(HWND player, const char* format, int width, int height, unsigned long colour);
// In the property sheet titled `title`: turns to page `page`, clicks the
// check box whose text is `box`, prints the page's caption and the box's new
// state, and presses OK.
int ChangeSheetPage(double seconds, const char* title, int page, const char* box);
