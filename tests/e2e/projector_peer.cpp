// Plays the other side of a running projector in end-to-end tests: another
// projector calling a script function through WM_COPYDATA, a person
// answering a message box or the File Open dialog, or closing the window.
//
//   projector_peer call SECONDS FUNCTION [ARGS...]   prints the returned length and the reply
//   projector_peer dialog SECONDS [LOCATION]          prints a dialog's title and texts, then
//                                                     types LOCATION (if given) and presses OK
//   projector_peer command SECONDS ID                 sends WM_COMMAND ID to the main window
//   projector_peer close SECONDS                      posts WM_CLOSE to the main window
//   projector_peer click SECONDS X Y                  clicks the player at (X, Y) of its window
//   projector_peer screenshot SECONDS FILE.bmp        saves the main window as it is on screen
//   projector_peer key SECONDS VK                     presses and releases a key in the player
//   projector_peer drag SECONDS X Y DX DY             drags with the left button from (X, Y) of
//                                                     the player by (DX, DY); prints how far the
//                                                     main window moved
//   projector_peer rclick SECONDS X Y [KEY]           right-clicks the player; prints whether a
//                                                     popup menu opened, then types the item's
//                                                     mnemonic letter KEY, or Esc, and prints
//                                                     whether the menu is still open
//   projector_peer endsession SECONDS                 tells the main window the session ends;
//                                                     prints whether the player window remains
//   projector_peer button SECONDS TITLE ID            prints the texts of the dialog titled TITLE
//                                                     ("*": any) and presses its button ID
//                                                     (1 OK, 2 Cancel, 6 Yes, 7 No, ...)
//   projector_peer type SECONDS TITLE TEXT            prints the texts and file-type filters of
//                                                     the dialog titled TITLE, types TEXT into its
//                                                     first edit control and presses OK
//   projector_peer color SECONDS TITLE RGB            types the colour 0xRRGGBB into the red,
//                                                     green and blue fields of the colour dialog
//                                                     titled TITLE and presses OK
//   projector_peer measure SECONDS                    prints the screen size and the main
//                                                     window's rectangle, client size, styles,
//                                                     state, caption and region
//   projector_peer resize SECONDS DW DH               resizes the main window by (DW, DH) as a
//                                                     person's drag does (enter and exit
//                                                     size-move around it); prints the result
//   projector_peer track SECONDS                      prints the work area, then the main
//                                                     window's rectangle each time it changes,
//                                                     sampled every millisecond or so, until the
//                                                     window closes or SECONDS pass
//   projector_peer shotclass SECONDS CLASS FILE.bmp   saves the visible window of that class
//   projector_peer clickclass SECONDS CLASS ID        presses the button ID of the visible window
//                                                     of that class
//   projector_peer closeclass SECONDS CLASS           closes the visible window of that class
//   projector_peer menubar SECONDS LETTERS            opens the menu bar's menu of the first
//                                                     mnemonic letter and types the others
//   projector_peer popupkey SECONDS KEYS              types KEYS (a mnemonic letter, or keys
//                                                     like "up,up,enter"; "esc") into the pop-up
//                                                     menu that opens
//   projector_peer contextmenu SECONDS X Y KEYS       right-clicks the player at (X, Y) and types
//                                                     KEYS into the menu that opens
//   projector_peer sheet SECONDS TITLE PAGE BOX       in the property sheet TITLE, turns to page
//                                                     PAGE (from 0), clicks the check box BOX,
//                                                     prints it and presses OK
//   projector_peer post SECONDS MSG WPARAM LPARAM     posts the message to the main window
//   projector_peer clipboard SECONDS EXPECTED ANSWER  waits for the clipboard text EXPECTED,
//                                                     prints it, then puts ANSWER there
//   projector_peer dropfiles SECONDS PATH...          drags the files onto the player (OLE)
//   projector_peer droppicture SECONDS dib|bitmap|broken W H 0xRRGGBB
//                                                     drags a one-colour picture onto the player
//   projector_peer watchdialog SECONDS TITLE ok|wait|help
//                                                     prints the dialog's texts, the centre
//                                                     colour of its player and whether the main
//                                                     window is visible; presses OK, waits for
//                                                     the dialog to close by itself, or prints
//                                                     whether it has a Help button and presses it
//   projector_peer controls SECONDS COUNT             waits for COUNT controls a script placed on
//                                                     the player window (control ID 0xFFFF);
//                                                     prints each one's class and rectangle in
//                                                     the player's client coordinates
//   projector_peer window SECONDS TITLE               shows a window of its own titled TITLE
//                                                     until it is closed or SECONDS pass;
//                                                     prints its last rectangle and state
//   projector_peer playback SECONDS                   prints the rectangle of a visible MCI
//                                                     playback window, its parent's class, its
//                                                     place in the parent's client area and
//                                                     the colour at its centre (0xRRGGBB)
// Each waits up to SECONDS for the window it needs; exit status 1 when it
// never appears.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <string>
#include <vector>

#include "peer_furniture.h"

namespace {

const char kFrameClass[] = "KelpoProjectorFrame";

template <class Find>
HWND WaitFor(double seconds, Find find) {
    for (int waited = 0; waited < seconds * 10; ++waited) {
        if (HWND found = find()) return found;
        Sleep(100);
    }
    return nullptr;
}

HWND WaitForFrame(double seconds) {
    return WaitFor(seconds, [] { return FindWindowA(kFrameClass, nullptr); });
}

struct WindowSearch {
    const char* className;
    const char* title;  // null: any
    HWND found;
};

BOOL CALLBACK MatchVisibleWindow(HWND hwnd, LPARAM user) {
    auto* search = reinterpret_cast<WindowSearch*>(user);
    char name[32] = "", title[256] = "";
    GetClassNameA(hwnd, name, sizeof name);
    if (std::string(name) != search->className || !IsWindowVisible(hwnd)) return TRUE;
    GetWindowTextA(hwnd, title, sizeof title);
    if (search->title && std::string(title) != search->title) return TRUE;
    search->found = hwnd;
    return FALSE;
}

// A visible top-level window of a class ("#32770" dialogs, "#32768" popup
// menus), from any process, with the given title unless that is null; null
// when there is none. Tests that run beside others name their dialogs.
HWND FindVisibleWindow(const char* className, const char* title = nullptr) {
    WindowSearch search{className, title, nullptr};
    EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK PrintChildText(HWND child, LPARAM) {
    char className[32] = "", text[512] = "";
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, text, sizeof text);
    if (std::string(className) == "Static" && text[0]) std::printf("text: %s\n", text);
    if (std::string(className) == "TOPURL") std::printf("link: %s\n", text);
    return TRUE;
}

BOOL CALLBACK FindEdit(HWND child, LPARAM found) {
    char className[32] = "";
    GetClassNameA(child, className, sizeof className);
    if (std::string(className) == "Edit") {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

int Call(double seconds, int argc, char** argv) {
    HWND frame = WaitForFrame(seconds);
    if (!frame) return 1;
    const char mappingName[] = "KelpoPeerReply";
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, mappingName);
    auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 65536));
    if (!view) return 1;
    *reinterpret_cast<uint32_t*>(view) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame));
    std::string block = std::string(mappingName) + '\0';
    for (int i = 0; i < argc; ++i) block += std::string(argv[i]) + '\0';
    block += '\0';
    COPYDATASTRUCT data{0, static_cast<DWORD>(block.size()), &block[0]};
    LRESULT length = SendMessageA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    std::string reply(reinterpret_cast<const char*>(view + 4),
                      strnlen(reinterpret_cast<const char*>(view + 4), 65532));
    std::printf("length: %ld\nreply: %s\n", static_cast<long>(length),
                reply.size() > 60 ? (reply.substr(0, 60) + "...").c_str() : reply.c_str());
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}

int AnswerDialog(double seconds, const char* location) {
    HWND dialog = WaitFor(seconds, [] { return FindVisibleWindow("#32770"); });
    if (!dialog) return 1;
    Sleep(200);  // let the dialog finish initializing
    char title[256] = "";
    GetWindowTextA(dialog, title, sizeof title);
    std::printf("dialog: %s\n", title);
    EnumChildWindows(dialog, PrintChildText, 0);
    if (location) {
        HWND edit = nullptr;
        EnumChildWindows(dialog, FindEdit, reinterpret_cast<LPARAM>(&edit));
        if (edit) SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(location));
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}

// The dialog titled `title` ("*" for any), once it is up and initialized;
// prints its title and texts.
HWND WaitForDialog(double seconds, const char* title) {
    const char* wanted = std::string(title) == "*" ? nullptr : title;
    HWND dialog = WaitFor(seconds, [wanted] { return FindVisibleWindow("#32770", wanted); });
    if (!dialog) return nullptr;
    Sleep(200);
    char text[256] = "";
    GetWindowTextA(dialog, text, sizeof text);
    std::printf("dialog: %s\n", text);
    EnumChildWindows(dialog, PrintChildText, 0);
    return dialog;
}

void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The centre colour of a player control inside a dialog, as the screen
// shows it (the control may draw through its parent).
BOOL CALLBACK PrintPlayerChild(HWND child, LPARAM) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    if (std::string(className) != "KelpoPlayerControlWindow") return TRUE;
    RECT rect{};
    GetWindowRect(child, &rect);
    HDC screen = GetDC(nullptr);
    const COLORREF colour =
        GetPixel(screen, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ReleaseDC(nullptr, screen);
    std::printf("player: 0x%02X%02X%02X\n", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
    return FALSE;
}

// Prints the dialog's texts, its player and whether the main window is
// shown beside it; then presses OK ("ok") or waits for the dialog to close
// by itself ("wait").
int WatchDialog(double seconds, const char* title, const char* mode) {
    HWND dialog = WaitForDialog(seconds, title);
    if (!dialog) return 1;
    Sleep(800);  // let a movie paint
    EnumChildWindows(dialog, PrintPlayerChild, 0);
    HWND frame = FindWindowA(kFrameClass, nullptr);
    std::printf("frame: %s\n", frame && IsWindowVisible(frame) ? "visible" : "hidden");
    std::fflush(stdout);
    if (std::string(mode) == "ok") {
        PressButton(dialog, IDOK);
        return 0;
    }
    if (std::string(mode) == "help") {
        HWND help = GetDlgItem(dialog, IDHELP);
        std::printf("help button: %s\n", help && IsWindowVisible(help) ? "shown" : "none");
        PressButton(dialog, IDHELP);
        return 0;
    }
    bool closed =
        WaitFor(seconds, [dialog] { return IsWindow(dialog) ? nullptr : GetDesktopWindow(); });
    std::printf("closed: %s\n", closed ? "by itself" : "no");
    return closed ? 0 : 1;
}

int AnswerButton(double seconds, const char* title, int id) {
    HWND dialog = WaitForDialog(seconds, title);
    if (!dialog) return 1;
    PressButton(dialog, id);
    return 0;
}

// The file dialogs' list of file types (cmb1, control ID 0x470). The
// system's dialog keeps UTF-16 items, read as such.
void PrintFilters(HWND dialog) {
    HWND types = GetDlgItem(dialog, 0x470);
    if (!types) return;
    const LRESULT count = SendMessageW(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t item[256] = L"";
        if (SendMessageW(types, CB_GETLBTEXTLEN, i, 0) < 256)
            SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        char text[512] = "";
        WideCharToMultiByte(CP_ACP, 0, item, -1, text, sizeof text, nullptr, nullptr);
        std::printf("filter: %s\n", text);
    }
}

int AnswerTyping(double seconds, const char* title, const char* text) {
    HWND dialog = WaitForDialog(seconds, title);
    if (!dialog) return 1;
    PrintFilters(dialog);
    HWND edit = nullptr;
    EnumChildWindows(dialog, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (!edit) return 1;
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    PressButton(dialog, IDOK);
    return 0;
}

// The colour dialog's red, green and blue fields (control IDs 706 to 708,
// shown when the dialog is fully open); the dialog takes the colour from
// them as they change.
int AnswerColor(double seconds, const char* title, long rgb) {
    HWND dialog = WaitForDialog(seconds, title);
    if (!dialog) return 1;
    const int parts[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                          static_cast<int>(rgb & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        HWND field = GetDlgItem(dialog, 706 + i);
        if (!field) return 1;
        SetWindowTextA(field, std::to_string(parts[i]).c_str());
    }
    Sleep(100);
    PressButton(dialog, IDOK);
    return 0;
}

// The player's window: the frame's child with control ID 1113.
HWND PlayerWindow(HWND frame) { return GetDlgItem(frame, 1113); }

int Click(HWND frame, int x, int y) {
    HWND player = PlayerWindow(frame);
    if (!player) return 1;
    LPARAM at = MAKELPARAM(x, y);
    SendMessageA(player, WM_MOUSEMOVE, 0, at);
    SendMessageA(player, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(player, WM_LBUTTONUP, 0, at);
    return 0;
}

// A drag as a person makes it, through the system's input queue: the
// projector reads the real cursor and button state while it drags.
void MouseInput(DWORD flags, int screenX = 0, int screenY = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        input.mi.dx = MulDiv(screenX, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(screenY, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    SendInput(1, &input, sizeof input);
    Sleep(150);
}

int Drag(HWND frame, int x, int y, int dx, int dy) {
    HWND player = PlayerWindow(frame);
    if (!player) return 1;
    RECT before, after;
    GetWindowRect(frame, &before);
    POINT start{x, y};
    ClientToScreen(player, &start);
    MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, start.x, start.y);
    MouseInput(MOUSEEVENTF_LEFTDOWN);
    for (int step = 1; step <= 4; ++step) {
        MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, start.x + dx * step / 4,
                   start.y + dy * step / 4);
    }
    MouseInput(MOUSEEVENTF_LEFTUP);
    GetWindowRect(frame, &after);
    std::printf("moved: %ld %ld\n", after.left - before.left, after.top - before.top);
    return 0;
}

// The right button's press is posted: a context menu is a modal loop inside
// the projector's handling of it.
int RightClick(HWND frame, int x, int y, char mnemonic) {
    HWND player = PlayerWindow(frame);
    if (!player) return 1;
    PostMessageA(player, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    PostMessageA(player, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    HWND menu = WaitFor(3, [] { return FindVisibleWindow("#32768"); });
    std::printf("menu: %s\n", menu ? "open" : "none");
    if (!menu) return 0;
    // The menu is worked with its keys, posted to the menu's own thread, whose
    // menu loop reads them: the item's mnemonic letter, or Esc to cancel.
    // (Typed through the input queue, the keys went to whichever window had
    // the display's focus, which was not always the menu's owner.)
    // On a busy machine the menu may show before its loop reads keys: a key
    // that did not close it is given again, as a person would press it again.
    Sleep(300);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (mnemonic) {
            PostMessageA(menu, WM_CHAR, static_cast<WPARAM>(std::tolower(mnemonic)), 1);
        } else {
            PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageA(menu, WM_KEYUP, VK_ESCAPE, 0xC0000001);
        }
        if (WaitFor(2, [menu] { return FindVisibleWindow("#32768") ? nullptr : menu; })) break;
    }
    Sleep(500);
    std::printf("after: %s\n", FindVisibleWindow("#32768") ? "open" : "closed");
    return 0;
}

int EndSession(HWND frame) {
    SendMessageA(frame, WM_QUERYENDSESSION, 0, 0);
    SendMessageA(frame, WM_ENDSESSION, TRUE, 0);
    std::printf("player: %s\n", PlayerWindow(frame) ? "present" : "gone");
    return 0;
}

int Screenshot(HWND frame, const char* path) {
    RECT rect;
    GetWindowRect(frame, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return 1;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    DWORD rowSize = (width * 3 + 3) & ~3u;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + rowSize * height;
    int status = 1;
    if (FILE* out = std::fopen(path, "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, rowSize, height, out);
        status = std::fclose(out) == 0 ? 0 : 1;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return status;
}

void PrintRect(const char* name, const RECT& r) {
    std::printf("%s: %ld %ld %ld %ld\n", name, static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
}

// The window's region as its rectangles, relative to the window.
void PrintRegion(HWND window) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(window, region) == ERROR) {
        std::printf("region: none\n");
        DeleteObject(region);
        return;
    }
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> data(size);
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    GetRegionData(region, size, rgn);
    const RECT* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
    std::printf("region:");
    for (DWORD i = 0; i < rgn->rdh.nCount; ++i) {
        std::printf(" %ld,%ld,%ld,%ld", static_cast<long>(rects[i].left),
                    static_cast<long>(rects[i].top), static_cast<long>(rects[i].right),
                    static_cast<long>(rects[i].bottom));
    }
    std::printf("\n");
    DeleteObject(region);
}

int Track(HWND frame, double seconds) {
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    PrintRect("workarea", area);
    std::fflush(stdout);
    RECT seen{};
    const DWORD start = GetTickCount();
    while (IsWindow(frame) && GetTickCount() - start < seconds * 1000) {
        RECT now;
        if (GetWindowRect(frame, &now) && !EqualRect(&now, &seen)) {
            PrintRect("rect", now);
            std::fflush(stdout);
            seen = now;
        }
        Sleep(1);
    }
    return 0;
}

int Measure(HWND frame, double seconds) {
    // Start-up has placed the window once it is shown and stays as it is
    // for half a second.
    RECT seen{};
    LONG seenStyle = 0;
    int steady = 0;
    WaitFor(seconds, [&] {
        RECT now;
        GetWindowRect(frame, &now);
        LONG style = GetWindowLongA(frame, GWL_STYLE);
        steady =
            IsWindowVisible(frame) && EqualRect(&now, &seen) && style == seenStyle ? steady + 1 : 0;
        seen = now;
        seenStyle = style;
        return steady >= 5 ? frame : nullptr;
    });
    HDC screen = GetDC(nullptr);
    std::printf("screen: %d %d\n", GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
    ReleaseDC(nullptr, screen);
    RECT window, client;
    GetWindowRect(frame, &window);
    GetClientRect(frame, &client);
    PrintRect("window", window);
    std::printf("client: %ld %ld\n", static_cast<long>(client.right),
                static_cast<long>(client.bottom));
    RECT player{};
    GetClientRect(PlayerWindow(frame), &player);
    std::printf("player: %ld %ld\n", static_cast<long>(player.right),
                static_cast<long>(player.bottom));
    std::printf("style: 0x%08lx\nexstyle: 0x%08lx\n",
                static_cast<unsigned long>(GetWindowLongA(frame, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(frame, GWL_EXSTYLE)));
    std::printf("state: %s %s\n",
                IsZoomed(frame)   ? "zoomed"
                : IsIconic(frame) ? "iconic"
                                  : "normal",
                IsWindowVisible(frame) ? "visible" : "hidden");
    char caption[256] = "";
    GetWindowTextA(frame, caption, sizeof caption);
    std::printf("caption: %s\n", caption);
    PrintRegion(frame);
    return 0;
}

// What the frame sees when a person drags one of its edges.
int Resize(HWND frame, int dw, int dh) {
    RECT before, after;
    GetWindowRect(frame, &before);
    SendMessageA(frame, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(frame, nullptr, 0, 0, before.right - before.left + dw,
                 before.bottom - before.top + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(frame, WM_EXITSIZEMOVE, 0, 0);
    GetWindowRect(frame, &after);
    RECT client;
    GetClientRect(frame, &client);
    PrintRect("before", before);
    PrintRect("after", after);
    std::printf("client: %ld %ld\n", static_cast<long>(client.right),
                static_cast<long>(client.bottom));
    return 0;
}

bool peerWindowClosed = false;
// The window as it was when asked to close: the loop below samples it only
// every few milliseconds, and a move just before the close would be lost.
RECT peerRectAtClose{};
bool peerVisibleAtClose = false;

LRESULT CALLBACK PeerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        peerWindowClosed = true;
        GetWindowRect(hwnd, &peerRectAtClose);
        peerVisibleAtClose = IsWindowVisible(hwnd) != FALSE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A top-level window of this process for the projector's scripts to find
// and move about.
int OwnWindow(double seconds, const char* title) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PeerWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "KelpoPeerWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 100,
                                  100, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    std::printf("shown: %s\n", title);
    std::fflush(stdout);
    RECT last{};
    bool visible = true;
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds * 1000);
    while (!peerWindowClosed && static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (IsWindow(window)) {
            GetWindowRect(window, &last);
            visible = IsWindowVisible(window) != FALSE;
        }
        Sleep(20);
    }
    if (peerWindowClosed) {
        last = peerRectAtClose;
        visible = peerVisibleAtClose;
    }
    PrintRect("rect", last);
    std::printf("visible: %s\nclosed: %s\n", visible ? "yes" : "no",
                peerWindowClosed ? "yes" : "no");
    return 0;
}

void PressKey(WORD vk) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = vk;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
    Sleep(150);
}

// Works the main window's menu bar as a person does from the keyboard: the
// first letter opens its menu (Alt and the letter), the others choose in it.
int ChooseFromMenuBar(HWND frame, double seconds, const char* letters) {
    if (!letters[0]) return 1;
    SetForegroundWindow(frame);
    PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, std::tolower(letters[0]));
    HWND menu = WaitFor(seconds, [] { return FindVisibleWindow("#32768"); });
    std::printf("menu: %s\n", menu ? "open" : "none");
    if (!menu) return 1;
    Sleep(300);
    for (const char* c = letters + 1; *c; ++c) PressKey(static_cast<WORD>(std::toupper(*c)));
    Sleep(500);
    std::printf("after: %s\n", FindVisibleWindow("#32768") ? "open" : "closed");
    return 0;
}

// Answers a pop-up menu that opens: KEYS is a mnemonic letter or a list
// of keys separated by commas ("up,up,enter"; "esc" cancels).
int AnswerPopup(double seconds, const char* keys) {
    HWND menu = WaitFor(seconds, [] { return FindVisibleWindow("#32768"); });
    std::printf("menu: %s\n", menu ? "open" : "none");
    if (!menu) return 1;
    Sleep(300);
    std::string list = keys;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string key =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        WORD vk = key == "esc"     ? VK_ESCAPE
                  : key == "up"    ? VK_UP
                  : key == "down"  ? VK_DOWN
                  : key == "enter" ? VK_RETURN
                                   : static_cast<WORD>(std::toupper(key.empty() ? ' ' : key[0]));
        PressKey(vk);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    Sleep(500);
    std::printf("after: %s\n", FindVisibleWindow("#32768") ? "open" : "closed");
    return 0;
}

// The MCI object's playback window: where it is, whose child, and what
// its video shows at the centre.
int MeasurePlayback(double seconds) {
    // A top-level window in the kelpo command, a child of the main window
    // in the projector.
    HWND playback = WaitFor(seconds, [] {
        for (HWND parent : {static_cast<HWND>(nullptr), FindWindowA(kFrameClass, nullptr)}) {
            HWND found = nullptr;
            while ((found = FindWindowExA(parent, found, "Qantor_Playback_Window", nullptr))) {
                if (IsWindowVisible(found)) return found;
            }
        }
        return static_cast<HWND>(nullptr);
    });
    if (!playback) return 1;
    RECT rect;
    GetWindowRect(playback, &rect);
    printf("playback: %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
           rect.bottom - rect.top);
    char parentClass[64] = "none";
    HWND parent = GetParent(playback);
    if (parent) GetClassNameA(parent, parentClass, sizeof parentClass);
    printf("parent: %s\n", parentClass);
    if (parent) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        printf("in parent: %ld %ld\n", rect.left - origin.x, rect.top - origin.y);
    }
    RECT client;
    GetClientRect(playback, &client);
    HDC dc = GetDC(playback);
    const COLORREF colour = GetPixel(dc, client.right / 2, client.bottom / 2);
    ReleaseDC(playback, dc);
    printf("centre: 0x%02X%02X%02X\n", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return 0;
}

// The controls scripts placed on the player window, by their control ID.
struct PlacedControls {
    HWND player = nullptr;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectControl(HWND window, LPARAM list) {
    auto* placed = reinterpret_cast<PlacedControls*>(list);
    if (GetParent(window) == placed->player && GetDlgCtrlID(window) == 0xFFFF &&
        IsWindowVisible(window))
        placed->found.push_back(window);
    return TRUE;
}

int ListControls(HWND frame, double seconds, size_t count) {
    PlacedControls placed;
    HWND player = WaitFor(seconds, [&]() -> HWND {
        placed = PlacedControls();
        placed.player = PlayerWindow(frame);
        if (!placed.player) return nullptr;
        EnumChildWindows(placed.player, CollectControl, reinterpret_cast<LPARAM>(&placed));
        return placed.found.size() >= count ? placed.player : nullptr;
    });
    if (!player) {
        std::printf("controls: %u\n", static_cast<unsigned>(placed.found.size()));
        return 1;
    }
    for (HWND control : placed.found) {
        char name[64] = "";
        GetClassNameA(control, name, sizeof name);
        RECT rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, player, reinterpret_cast<POINT*>(&rect), 2);
        std::printf("control: %s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right,
                    rect.bottom);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string action = argv[1];
    double seconds = std::atof(argv[2]);
    if (action == "call" && argc >= 4) return Call(seconds, argc - 3, argv + 3);
    if (action == "dialog") return AnswerDialog(seconds, argc >= 4 ? argv[3] : nullptr);
    if (action == "button" && argc >= 5) return AnswerButton(seconds, argv[3], std::atoi(argv[4]));
    if (action == "watchdialog" && argc >= 5) return WatchDialog(seconds, argv[3], argv[4]);
    if (action == "type" && argc >= 5) return AnswerTyping(seconds, argv[3], argv[4]);
    if (action == "window" && argc >= 4) return OwnWindow(seconds, argv[3]);
    if (action == "playback") return MeasurePlayback(seconds);
    if (action == "color" && argc >= 5)
        return AnswerColor(seconds, argv[3], std::strtol(argv[4], nullptr, 0));
    if (action == "clipboard" && argc >= 5) return ExchangeClipboard(seconds, argv[3], argv[4]);
    if (action == "sheet" && argc >= 6)
        return ChangeSheetPage(seconds, argv[3], std::atoi(argv[4]), argv[5]);
    if (action == "popupkey" && argc >= 4) return AnswerPopup(seconds, argv[3]);
    if ((action == "shotclass" && argc >= 5) || (action == "clickclass" && argc >= 5) ||
        (action == "closeclass" && argc >= 4)) {
        const char* name = argv[3];
        HWND window = WaitFor(seconds, [name]() -> HWND {
            HWND found = FindWindowA(name, nullptr);
            return found && IsWindowVisible(found) ? found : nullptr;
        });
        if (!window) return 1;
        if (action == "closeclass") {
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        if (action == "clickclass") {
            PressButton(window, std::atoi(argv[4]));
            return 0;
        }
        Sleep(500);  // let the movie paint
        return Screenshot(window, argv[4]);
    }
    HWND frame = WaitForFrame(seconds);
    if (!frame) return 1;
    if (action == "contextmenu" && argc >= 6) {
        LPARAM at = MAKELPARAM(std::atoi(argv[3]), std::atoi(argv[4]));
        PostMessageA(PlayerWindow(frame), WM_RBUTTONDOWN, MK_RBUTTON, at);
        PostMessageA(PlayerWindow(frame), WM_RBUTTONUP, 0, at);
        return AnswerPopup(seconds, argv[5]);
    }
    if (action == "menubar" && argc >= 4) return ChooseFromMenuBar(frame, seconds, argv[3]);
    if (action == "post" && argc >= 6) {
        return PostToFrame(frame, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)),
                           static_cast<WPARAM>(std::strtoul(argv[4], nullptr, 0)),
                           static_cast<LPARAM>(std::strtol(argv[5], nullptr, 0)));
    }
    if (action == "dropfiles" && argc >= 4)
        return DropFiles(PlayerWindow(frame), argc - 3, argv + 3);
    if (action == "droppicture" && argc >= 7) {
        return DropPicture(PlayerWindow(frame), argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                           std::strtoul(argv[6], nullptr, 0));
    }
    if (action == "command" && argc >= 4) {
        PostMessageA(frame, WM_COMMAND, static_cast<WPARAM>(std::atoi(argv[3])), 0);
        return 0;
    }
    if (action == "click" && argc >= 5) return Click(frame, std::atoi(argv[3]), std::atoi(argv[4]));
    if (action == "screenshot" && argc >= 4) return Screenshot(frame, argv[3]);
    if (action == "key" && argc >= 4) {
        HWND player = PlayerWindow(frame);
        WPARAM key = static_cast<WPARAM>(std::strtol(argv[3], nullptr, 0));
        SendMessageA(player, WM_KEYDOWN, key, 1);
        SendMessageA(player, WM_KEYUP, key, 0xC0000001);
        return 0;
    }
    if (action == "drag" && argc >= 7) {
        return Drag(frame, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                    std::atoi(argv[6]));
    }
    if (action == "rclick" && argc >= 5) {
        return RightClick(frame, std::atoi(argv[3]), std::atoi(argv[4]),
                          argc >= 6 ? argv[5][0] : 0);
    }
    if (action == "endsession") return EndSession(frame);
    if (action == "measure") return Measure(frame, seconds);
    if (action == "controls" && argc >= 4)
        return ListControls(frame, seconds, static_cast<size_t>(std::atoi(argv[3])));
    if (action == "track") return Track(frame, seconds);
    if (action == "resize" && argc >= 5)
        return Resize(frame, std::atoi(argv[3]), std::atoi(argv[4]));
    if (action == "close") {
        PostMessageA(frame, WM_CLOSE, 0, 0);
        return 0;
    }
    return 2;
}
