// The DirectX 5 COM servers as the DirectX and Joystick classes use them:
// DirectDraw and DirectInput created with CoCreateInstance and initialized
// explicitly, the window they cooperate with, and instance GUIDs as texts.
#pragma once

#include <windows.h>
// windows.h first: the DirectX headers build on it.
#define DIRECTINPUT_VERSION 0x0500
#include <ddraw.h>
#include <dinput.h>

#include <string>

namespace kelpo {

// A DirectDraw object on the default display driver, or null.
IDirectDraw* CreateDirectDraw();

// A DirectInput object of version 5 for this executable, or null.
IDirectInputA* CreateDirectInput();

// The window display modes and devices cooperate with: the projector's
// main window, or, where there is none (the kelpo command), a hidden
// top-level window of this library's own.
HWND CooperativeWindow();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and back; false for a text that
// is not a GUID in braces.
std::string GuidText(const GUID& guid);
bool ParseGuid(const std::string& text, GUID& guid);

}  // namespace kelpo
