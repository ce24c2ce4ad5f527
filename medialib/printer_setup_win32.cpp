// The application's printer set-up through the spooler (see
// printer_setup_win32.h).
#include "medialib/printer_setup_win32.h"

#include <winspool.h>

namespace kelpo {

namespace {

// `loaded` marks the one-time load of the default printer; `name` and `mode` are the current
// printer and its device mode bytes.
struct PrinterSetup {
    bool loaded = false;
    std::string name;
    std::vector<BYTE> mode;
};

PrinterSetup& Setup() {
    // Created on first use and kept for the life of the process.
    static PrinterSetup setup;
    return setup;
}

// The printer's default device mode; empty when it cannot be had.
std::vector<BYTE> DefaultDevMode(const std::string& name) {
    std::vector<BYTE> mode;
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<char*>(name.c_str()), &printer, nullptr)) return mode;
    char* device = const_cast<char*>(name.c_str());
    // With no output buffer, DocumentPropertiesA returns the size the mode needs. Any result
    // smaller than a DEVMODEA, negative errors included, leaves the vector empty.
    LONG size = DocumentPropertiesA(nullptr, printer, device, nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(sizeof(DEVMODEA))) {
        mode.resize(static_cast<size_t>(size));
        auto* out = reinterpret_cast<DEVMODEA*>(mode.data());
        // A failed second call also leaves it empty.
        if (DocumentPropertiesA(nullptr, printer, device, out, nullptr, DM_OUT_BUFFER) != IDOK) {
            mode.clear();
        }
    }
    ClosePrinter(printer);
    return mode;
}

// The first use takes the system's default printer.
PrinterSetup& LoadedSetup() {
    PrinterSetup& setup = Setup();
    if (setup.loaded) return setup;
    // The flag is set before the lookups so that a failed load is not tried again.
    setup.loaded = true;
    // A default name longer than this buffer makes GetDefaultPrinterA fail, and the first
    // installed printer is used instead.
    char name[512];
    DWORD size = sizeof name;
    if (GetDefaultPrinterA(name, &size)) {
        setup.name = name;
    } else {
        std::vector<std::string> printers = InstalledPrinters();
        if (!printers.empty()) setup.name = printers[0];
    }
    // With no printer at all, both name and mode stay empty.
    if (!setup.name.empty()) setup.mode = DefaultDevMode(setup.name);
    return setup;
}

}  // namespace

std::vector<std::string> InstalledPrinters() {
    std::vector<std::string> names;
    // Not every spooler lists connections with the local printers: then
    // the local ones alone.
    for (DWORD flags :
         {DWORD{PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS}, DWORD{PRINTER_ENUM_LOCAL}}) {
        DWORD needed = 0, count = 0;
        // The first call only asks for the buffer size; needing no bytes means there is nothing to
        // list.
        EnumPrintersA(flags, nullptr, 2, nullptr, 0, &needed, &count);
        if (needed == 0) continue;
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersA(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) continue;
        const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
        for (DWORD i = 0; i < count; i++) {
            if (info[i].pPrinterName != nullptr) names.emplace_back(info[i].pPrinterName);
        }
        // The local-only pass runs only when the first pass found nothing.
        if (!names.empty()) break;
    }
    return names;
}

std::string CurrentPrinterName() { return LoadedSetup().name; }

bool ChoosePrinter(const std::string& name) {
    std::vector<BYTE> mode = DefaultDevMode(name);
    // A printer without a readable default mode is refused, and the set-up stays unchanged.
    if (mode.empty()) return false;
    PrinterSetup& setup = LoadedSetup();
    setup.name = name;
    setup.mode = std::move(mode);
    return true;
}

// Returns a copy, so callers never change the set-up through it.
std::vector<BYTE> CurrentDevMode() { return LoadedSetup().mode; }

void KeepDevMode(const std::string& name, const DEVMODEA* mode, size_t size) {
    // A null or short mode is ignored. Otherwise the name and the mode are replaced together.
    if (mode == nullptr || size < sizeof(DEVMODEA)) return;
    PrinterSetup& setup = LoadedSetup();
    setup.name = name;
    setup.mode.assign(reinterpret_cast<const BYTE*>(mode),
                      reinterpret_cast<const BYTE*>(mode) + size);
}

std::string PrinterPort(const std::string& name) {
    std::string port;
    HANDLE printer = nullptr;
    // The port is empty when the printer cannot be opened or reports none.
    if (!OpenPrinterA(const_cast<char*>(name.c_str()), &printer, nullptr)) return port;
    DWORD needed = 0;
    GetPrinterA(printer, 5, nullptr, 0, &needed);
    if (needed >= sizeof(PRINTER_INFO_5A)) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterA(printer, 5, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
            if (info->pPortName != nullptr) port = info->pPortName;
        }
    }
    ClosePrinter(printer);
    return port;
}

HDC CreatePrinterDC(const std::string& name, const std::vector<BYTE>& mode, bool information) {
    if (name.empty()) return nullptr;
    // A mode shorter than a DEVMODEA is passed as null, so the context uses the driver's defaults.
    const DEVMODEA* devMode = DevModeOf(mode);
    return information ? CreateICA("WINSPOOL", name.c_str(), nullptr, devMode)
                       : CreateDCA("WINSPOOL", name.c_str(), nullptr, devMode);
}

}  // namespace kelpo
