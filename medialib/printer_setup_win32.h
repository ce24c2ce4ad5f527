// The application's printer set-up (Windows only): which printer prints,
// with which device mode, as Printer reads and changes it. It starts as the
// system's default printer and lasts for the process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kelpo {

// The names of the installed printers (local and connected), in the
// spooler's order.
std::vector<std::string> InstalledPrinters();

// The current printer's name; empty when there is no printer at all.
std::string CurrentPrinterName();
// Makes `name` the current printer with its default device mode; false when
// the spooler does not know it (the set-up stays as it was).
bool ChoosePrinter(const std::string& name);

// A copy of the current device mode (the DEVMODEA and its driver's extra
// bytes); empty when there is no printer.
std::vector<BYTE> CurrentDevMode();
// Keeps `mode` (as the print dialog returned it) as the current device mode.
void KeepDevMode(const std::string& name, const DEVMODEA* mode, size_t size);

// The port the printer prints to, for the progress dialog.
std::string PrinterPort(const std::string& name);

// A device context (or, with `information`, an information context) of the
// printer with that device mode; null when it cannot be made.
HDC CreatePrinterDC(const std::string& name, const std::vector<BYTE>& mode, bool information);

inline const DEVMODEA* DevModeOf(const std::vector<BYTE>& mode) {
    return mode.size() >= sizeof(DEVMODEA) ? reinterpret_cast<const DEVMODEA*>(mode.data())
                                           : nullptr;
}
inline DEVMODEA* DevModeOf(std::vector<BYTE>& mode) {
    return mode.size() >= sizeof(DEVMODEA) ? reinterpret_cast<DEVMODEA*>(mode.data()) : nullptr;
}

}  // namespace kelpo
