// The window parts the option objects drive, in a window of their own: the
// status bar's panes and the layout it paints, the tray record's balloon
// icons and an icon-less tray icon, the drop target's registration and the
// menu drawing hook.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "host/widgets/drop_target_win32.h"
#include "host/widgets/menu_drawing_hook_win32.h"
#include "host/widgets/status_bar_win32.h"
#include "host/widgets/tray_icon_win32.h"

namespace kelpo::test {
namespace {

HWND MakeParent() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KelpoFurnitureTest";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}

TEST(StatusBar, PanesFromNames) {
    HWND parent = MakeParent();
    CMyStatusBar bar;
    ASSERT_TRUE(bar.CreateBar(parent, 0xE801));
    bar.SetPanes({"CAPS", "Items"});
    ASSERT_EQ(bar.PaneCount(), 3);
    EXPECT_EQ(bar.PaneAt(0).id, kReadyPaneId);
    EXPECT_EQ(bar.PaneAt(0).text, "Ready");
    EXPECT_EQ(bar.PaneAt(1).id, kFirstIndicatorId + 1);  // the Caps Lock indicator
    EXPECT_EQ(bar.PaneAt(2).id, kFirstTextPaneId);
    EXPECT_EQ(bar.PaneAt(2).text, "Items");

    // Pane 0 keeps the rest of the bar; a width is for later panes only.
    EXPECT_FALSE(bar.SetPaneWidth(0, 50));
    EXPECT_FALSE(bar.SetPaneWidth(3, 50));
    EXPECT_TRUE(bar.SetPaneWidth(2, 80));
    SetWindowPos(bar.Handle(), nullptr, 0, 0, 400, bar.Height(), SWP_NOZORDER);
    std::vector<RECT> rects = bar.PaneRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[2].right - rects[2].left, 80);
    EXPECT_LT(rects[1].right, rects[2].left);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_LT(rects[0].right, rects[1].left);

    // Out of range: text and icon fail, the switches succeed and do nothing.
    EXPECT_FALSE(bar.SetPaneText(3, "x"));
    EXPECT_FALSE(bar.SetPaneText(-1, "x"));
    EXPECT_TRUE(bar.DisablePane(9, true));
    EXPECT_TRUE(bar.SetPaneBorder(-2, false));
    EXPECT_TRUE(bar.DisablePane(2, true));
    EXPECT_TRUE(bar.PaneAt(2).disabled);
    EXPECT_TRUE(bar.SetPaneBorder(1, false));
    EXPECT_TRUE(bar.PaneAt(1).noBorder);

    // A new set of panes starts over.
    bar.SetPanes({});
    EXPECT_EQ(bar.PaneCount(), 1);
    DestroyWindow(parent);
}

TEST(TrayIcon, BalloonIconNamesAndNoIcon) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"info", 1}, {"WARNING", 2}, {"Error", 3}, {"", 0}, {"warn", 0}, {"infos", 0}};
    for (const auto& c : cases) EXPECT_EQ(BalloonIconKind(c.name), c.kind) << c.name;
    // Without an icon nothing is added; removing what is not there fails.
    ASSERT_EQ(TheTrayIcon().icon, nullptr);
    HWND parent = MakeParent();
    EXPECT_FALSE(AddTrayIcon(parent));
    EXPECT_FALSE(RemoveTrayIcon());
    EXPECT_FALSE(ShowTrayBalloon());
    EXPECT_FALSE(SetTrayIconImage(nullptr));
    DestroyWindow(parent);
}

TEST(DropTarget, RegistersOnceAndRevokes) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HWND parent = MakeParent();
    EXPECT_FALSE(DropTargetEnabled());
    EXPECT_TRUE(EnableDropTarget(parent));
    EXPECT_TRUE(DropTargetEnabled());
    EXPECT_FALSE(EnableDropTarget(parent));  // one target at a time
    DisableDropTarget();
    EXPECT_FALSE(DropTargetEnabled());
    EXPECT_FALSE(StartMovieDrag());  // nothing to drag while disabled
    DestroyWindow(parent);
    OleUninitialize();
}

std::vector<HMENU> gMarked;
void RecordMarked(HMENU menu) { gMarked.push_back(menu); }

// The hook hands the menu layer the menus opening on marked windows only,
// and stays until its last install is removed.
TEST(MenuDrawingHook, MarksMenusOfMarkedWindowsWhileInstalled) {
    SetMenuMarker(RecordMarked);
    HWND marked = MakeParent(), plain = MakeParent();
    MarkWindowForMenuDrawing(marked);
    HMENU menu = CreatePopupMenu();
    const WPARAM handle = reinterpret_cast<WPARAM>(menu);

    ASSERT_TRUE(InstallMenuDrawingHook());
    ASSERT_TRUE(InstallMenuDrawingHook());
    SendMessageA(marked, WM_INITMENUPOPUP, handle, 0);
    SendMessageA(plain, WM_INITMENUPOPUP, handle, 0);
    SendMessageA(marked, WM_INITMENU, handle, 0);  // not a menu about to open
    EXPECT_EQ(gMarked, std::vector<HMENU>{menu});

    RemoveMenuDrawingHook();  // one install is left
    EXPECT_TRUE(MenuDrawingHookInstalled());
    SendMessageA(marked, WM_INITMENUPOPUP, handle, 0);
    EXPECT_EQ(gMarked.size(), 2u);

    RemoveMenuDrawingHook();
    EXPECT_FALSE(MenuDrawingHookInstalled());
    SendMessageA(marked, WM_INITMENUPOPUP, handle, 0);
    EXPECT_EQ(gMarked.size(), 2u);
    RemoveMenuDrawingHook();  // one removal too many changes nothing
    EXPECT_FALSE(MenuDrawingHookInstalled());

    SetMenuMarker(nullptr);
    DestroyMenu(menu);
    DestroyWindow(marked);
    DestroyWindow(plain);
}

}  // namespace
}  // namespace kelpo::test
