/*
 * Turns a Win32 error code into the system's message text, either as the context's error text or
 * as a returned string; both functions call FormatMessageA with the same language and fall back to
 * "Error N" when it finds no message.
 */
#include "syslib/system_error_win32.h"

#include <cstdio>

namespace kelpo {

// The message keeps whatever line break the system ends it with; only SystemErrorText trims it.
void SetSystemError(ScriptContext* context, DWORD code) {
    char text[1024];
    const DWORD written = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                         nullptr, code, 0x800, text, sizeof text, nullptr);
    if (written == 0)
        SetErrorText(context, "Error %lu", static_cast<unsigned long>(code));
    else
        SetErrorText(context, "%s", text);
}

std::string SystemErrorText(DWORD code) {
    char buffer[512];
    DWORD written = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0x800, buffer, sizeof buffer, nullptr);
    if (written == 0) {
        std::snprintf(buffer, sizeof buffer, "Error %lu", static_cast<unsigned long>(code));
        return buffer;
    }
    while (written > 0 && (buffer[written - 1] == '\n' || buffer[written - 1] == '\r')) --written;
    return std::string(buffer, written);
}

}  // namespace kelpo
