// The window framework: message maps and their inheritance, handlers that
// pass a message on, windows destroyed with their objects, subclassing, the
// message loop with idle turns and accelerators, modal dialogs from
// templates, and the control container's failure codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/framework/application.h"
#include "host/framework/control_host.h"
#include "host/framework/dialog.h"
#include "host/framework/frame_window.h"

namespace kelpo::framework {
namespace {

// WM_APP + 1 lies in the range left to applications. The subclass test relies on the plain button
// answering it with 0 once unhooked.
constexpr UINT kAnswer = WM_APP + 1;

// Adds kAnswer and a command range to FrameWindow's map. It records what the base class's resize
// layout reports through OnViewResized.
class TestFrame : public FrameWindow {
public:
    // IDs of WM_COMMAND messages in 100..199, in the order they arrive.
    std::vector<UINT> commands;
    int resizes = 0;
    RECT lastView{};

    // Returns 40 plus wParam, so wParam 2 gives the 42 expected below, and PassingFrame's odd
    // wParam 3 falls here for 43.
    LRESULT OnAnswer(WPARAM wParam, LPARAM) { return 40 + static_cast<LRESULT>(wParam); }
    void OnRange(UINT id) { commands.push_back(id); }

protected:
    // Returning kMap makes the window dispatch through these entries. The map's base pointer leads
    // on to FrameWindow's entries.
    const MessageMap* GetMessageMap() const override { return &kMap; }
    void OnViewResized(const RECT& view) override {
        ++resizes;
        lastView = view;
    }

public:
    // Public so that PassingFrame can name TestFrame::kMap as the base of its own map.
    static const MessageEntry kEntries[];
    static const MessageMap kMap;
};

const MessageEntry TestFrame::kEntries[] = {
    OnMessage(kAnswer, &TestFrame::OnAnswer),
    OnCommandRange(100, 199, &TestFrame::OnRange),
};
// Chaining to FrameWindow::kMap is where the WM_SIZE layout checked in the next test comes from.
const MessageMap TestFrame::kMap = MakeMessageMap(&FrameWindow::kMap, TestFrame::kEntries);

TEST(MessageMap, EntriesOfTheClassAndItsBaseAnswer) {
    TestFrame frame;
    ASSERT_TRUE(frame.Create("KelpoTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200,
                             nullptr, nullptr));
    EXPECT_EQ(frame.Handle(), Window::FromHandle(frame.Handle())->Handle());
    EXPECT_EQ(42, SendMessageA(frame.Handle(), kAnswer, 2, 0));
    // 99 and 200 fall just outside the range and must not be recorded. The ends 100 and 199 are
    // included.
    for (UINT id : {99u, 100u, 150u, 199u, 200u}) SendMessageA(frame.Handle(), WM_COMMAND, id, 0);
    EXPECT_EQ((std::vector<UINT>{100, 150, 199}), frame.commands);

    // WM_SIZE is the base class's: it lays out the docked bar and the view.
    HWND bar = CreateWindowExA(0, "STATIC", "bar", WS_CHILD | WS_VISIBLE, 0, 0, 10, 20,
                               frame.Handle(), nullptr, nullptr, nullptr);
    // The docked bar is 20 pixels high. After the resize, the view's bottom should be the client's
    // bottom minus 20, and the bar should be stretched to the client's width.
    frame.DockBar(bar);
    SetWindowPos(frame.Handle(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(frame.Handle(), &client);
    EXPECT_GT(frame.resizes, 0);
    EXPECT_EQ(client.bottom - 20, frame.lastView.bottom);
    RECT barRect;
    GetWindowRect(bar, &barRect);
    EXPECT_EQ(client.right, barRect.right - barRect.left);
    frame.Destroy();
    EXPECT_EQ(nullptr, frame.Handle());
}

// A frame that answers kAnswer itself only for even wParams and passes the
// rest on to TestFrame's entry; WM_ERASEBKGND it passes on to the default
// procedure. It counts its WM_DESTROY.
class PassingFrame : public TestFrame {
public:
    // Points at a counter the test owns. Left null, destruction is not counted.
    int* destroyed = nullptr;

    // Returning false passes the message on. wParam 3 goes to TestFrame::OnAnswer and gives 43,
    // while wParam 2 is answered here as 1002.
    bool OnEvenAnswer(WPARAM wParam, LPARAM, LRESULT* result) {
        if (wParam % 2 != 0) return false;
        *result = 1000 + static_cast<LRESULT>(wParam);
        return true;
    }
    // Always passes, so WM_ERASEBKGND reaches the default window procedure.
    bool OnErase(WPARAM, LPARAM, LRESULT*) { return false; }
    LRESULT OnDestroy(WPARAM, LPARAM) {
        if (destroyed) ++*destroyed;
        return 0;
    }

protected:
    const MessageMap* GetMessageMap() const override { return &kMap; }

private:
    static const MessageEntry kEntries[];
    static const MessageMap kMap;
};

// The test expects these entries to answer before TestFrame's: an even kAnswer gives 1002, not 42.
const MessageEntry PassingFrame::kEntries[] = {
    OnMessageOrPass(kAnswer, &PassingFrame::OnEvenAnswer),
    OnMessageOrPass(WM_ERASEBKGND, &PassingFrame::OnErase),
    OnMessage(WM_DESTROY, &PassingFrame::OnDestroy),
};
const MessageMap PassingFrame::kMap = MakeMessageMap(&TestFrame::kMap, PassingFrame::kEntries);

TEST(MessageMap, HandlersThatPassLeaveTheMessageToTheBaseOrTheDefault) {
    int destroyed = 0;
    WindowPtr<PassingFrame> frame = MakeWindow<PassingFrame>();
    frame->destroyed = &destroyed;
    ASSERT_TRUE(frame->Create("KelpoPassingFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200,
                              nullptr, nullptr));
    EXPECT_EQ(1002, SendMessageA(frame->Handle(), kAnswer, 2, 0));
    EXPECT_EQ(43, SendMessageA(frame->Handle(), kAnswer, 3, 0));  // TestFrame's answer
    HDC dc = GetDC(frame->Handle());
    // The default procedure erases (the class has no brush: it answers 0).
    EXPECT_EQ(0, SendMessageA(frame->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    ReleaseDC(frame->Handle(), dc);

    // Dropping the object while its window is open still runs the derived
    // class's WM_DESTROY handling.
    HWND hwnd = frame->Handle();
    // Resetting the owning pointer drops the object while its window is still open. The test
    // expects the derived WM_DESTROY handler to run exactly once and the handle to be gone.
    frame.reset();
    EXPECT_EQ(1, destroyed);
    EXPECT_FALSE(IsWindow(hwnd));
}

// Its map has no base, so only kAnswer is handled by the object. Every other message goes on to
// the button's own procedure.
class ButtonHook : public Window {
public:
    LRESULT OnAnswer(WPARAM, LPARAM) { return 7; }

protected:
    const MessageMap* GetMessageMap() const override { return &kMap; }

private:
    static const MessageEntry kEntries[];
    static const MessageMap kMap;
};

const MessageEntry ButtonHook::kEntries[] = {OnMessage(kAnswer, &ButtonHook::OnAnswer)};
const MessageMap ButtonHook::kMap = MakeMessageMap(nullptr, ButtonHook::kEntries);

TEST(Subclassing, MessagesReachTheObjectFirstAndTheRestTheWindow) {
    HWND button = CreateWindowExA(0, "BUTTON", "Press", WS_OVERLAPPEDWINDOW, 0, 0, 100, 30, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, button);
    ButtonHook hook;
    ASSERT_TRUE(hook.Subclass(button));
    EXPECT_EQ(7, SendMessageA(button, kAnswer, 0, 0));
    char text[32] = "";
    // WM_GETTEXT is not in the hook's map, so the button's original procedure answers it with its
    // caption.
    GetWindowTextA(button, text, sizeof text);
    EXPECT_STREQ("Press", text);
    // After unhooking, FromHandle finds no object and kAnswer gets the button's own answer, 0.
    hook.Unsubclass();
    EXPECT_EQ(nullptr, Window::FromHandle(button));
    EXPECT_EQ(0, SendMessageA(button, kAnswer, 0, 0));
    DestroyWindow(button);
}

// An application that posts work, counts idle turns and quits from one.
class TestApplication : public Application {
public:
    TestFrame frame;
    std::vector<std::string> events;

    LRESULT OnAnswer(WPARAM, LPARAM) { return 0; }

protected:
    // Order matters here. The frame must exist before it becomes the main window. F5 is then bound
    // to command 150, and command 101 is posted so that it is the first message the loop
    // dispatches.
    bool InitInstance() override {
        if (!frame.Create("KelpoTestFrame", "app", WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 100, nullptr,
                          nullptr))
            return false;
        SetMainWindow(frame.Handle());
        ACCEL accel{FVIRTKEY, VK_F5, 150};
        accelerators_ = CreateAcceleratorTableA(&accel, 1);
        SetAccelerators(accelerators_);
        PostMessageA(frame.Handle(), WM_COMMAND, 101, 0);
        return true;
    }
    // Trace: after 101, one command is recorded, so F5 is posted and false ends the idle work. The
    // accelerator turns F5 into 150, and idle turns restart at count 0 with two commands. Counts 0
    // and 1 return true, and count 2 posts quit code 5.
    bool OnIdle(long count) override {
        events.push_back("idle " + std::to_string(count) + " after " +
                         std::to_string(frame.commands.size()));
        if (frame.commands.size() == 1) {
            PostMessageA(frame.Handle(), WM_KEYDOWN, VK_F5, 0);  // translated into command 150
            return false;
        }
        if (count < 2) return true;  // more idle work: another turn without a message
        PostQuitMessage(5);
        return false;
    }
    int ExitInstance() override {
        DestroyAcceleratorTable(accelerators_);
        frame.Destroy();
        // The test expects Run to return 6 after PostQuitMessage(5), so exitCode_ holds 5 here.
        return exitCode_ + 1;
    }

private:
    HACCEL accelerators_ = nullptr;
};

TEST(ApplicationLoop, IdleTurnsComeBetweenMessagesAndAcceleratorsBecomeCommands) {
    TestApplication application;
    EXPECT_EQ(&application, Application::Current());
    EXPECT_EQ(6, application.Run());
    EXPECT_EQ((std::vector<UINT>{101, 150}), application.frame.commands);
    // The four events match the idle trace in OnIdle; later turns are not checked.
    ASSERT_GE(application.events.size(), 4u);
    EXPECT_EQ("idle 0 after 1", application.events[0]);
    EXPECT_EQ("idle 0 after 2", application.events[1]);
    EXPECT_EQ("idle 1 after 2", application.events[2]);
    EXPECT_EQ("idle 2 after 2", application.events[3]);
}

// Fills edit 200 when initialised and then presses OK itself, so DoModal ends with no user input.
class NameDialog : public Dialog {
public:
    bool initialized = false;
    std::string entered;

protected:
    bool OnInitDialog() override {
        initialized = true;
        SetItemText(200, "typed");
        // Posted rather than sent, so the click is handled by the modal loop after initialisation
        // returns.
        PostMessageA(Handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    }
    void OnOK() override {
        // Reads the edit before EndDialog, while the control still exists.
        entered = ItemText(200);
        EndDialog(IDOK);
    }
};

TEST(Dialogs, ModalDialogsFromTemplatesRunAndEnd) {
    // Edit ID 200 must match the ID NameDialog writes and reads.
    DialogTemplate form("Open", 200, 60);
    form.AddStatic("Location:", 5, 5, 40, 10);
    form.AddEdit(200, 50, 5, 140, 12);
    form.AddButton("OK", IDOK, 40, 40, 50, 14, true);
    form.AddButton("Cancel", IDCANCEL, 100, 40, 50, 14);
    NameDialog dialog;
    EXPECT_EQ(IDOK, dialog.DoModal(form, nullptr));
    EXPECT_TRUE(dialog.initialized);
    EXPECT_EQ("typed", dialog.entered);
    EXPECT_EQ(nullptr, dialog.Handle());
}

class SettingsPage : public Dialog {
public:
    // accept_ becomes OnApply's answer; applied counts how often the sheet asked.
    explicit SettingsPage(bool accept) : accept_(accept) {}
    bool initialized = false;
    int applied = 0;

protected:
    bool OnInitDialog() override {
        initialized = true;
        // Accept the sheet as soon as the first page is up.
        PostMessageA(GetParent(Handle()), PSM_PRESSBUTTON, PSBTN_OK, 0);
        return true;
    }
    bool OnApply() override {
        ++applied;
        return accept_;
    }

private:
    bool accept_;
};

TEST(Dialogs, PropertySheetsApplyTheirShownPages) {
    // Pages are child windows with a caption, as the sheet hosts them.
    const DWORD pageStyle = WS_CHILD | WS_CAPTION | DS_3DLOOK;
    DialogTemplate first("General", 200, 100, pageStyle);
    first.AddStatic("First page", 5, 5, 100, 10);
    DialogTemplate second("Advanced", 200, 100, pageStyle);
    second.AddEdit(300, 5, 5, 100, 12);
    SettingsPage general(true), advanced(true);
    PropertySheetDialog sheet("Options");
    sheet.AddPage(general, first);
    sheet.AddPage(advanced, second);
    EXPECT_GT(sheet.DoModal(nullptr), 0);
    EXPECT_TRUE(general.initialized);
    EXPECT_EQ(1, general.applied);
    // The second page is never selected, so it is never initialised and never asked to apply.
    EXPECT_FALSE(advanced.initialized);  // never shown, never asked
    EXPECT_EQ(0, advanced.applied);
}

TEST(ControlHosting, ControlFilesThatCannotServeFailWithTheirCodes) {
    // COM must be initialised before any control is created. It is paired with OleUninitialize at
    // the end.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // Only the file decides each expected failure, so any class ID serves here.
    const CLSID anyClass = {
        0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    RECT rect{0, 0, 100, 100};
    ControlHost missing;
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              missing.CreateFromFile(nullptr, "no-such-control.ocx", anyClass, rect, 1113));
    ControlHost notAServer;
    // A DLL that loads but serves no classes gives CO_E_ERRORINDLL, and the host keeps no dispatch
    // interface after the failure.
    EXPECT_EQ(CO_E_ERRORINDLL,
              notAServer.CreateFromFile(nullptr, "kernel32.dll", anyClass, rect, 1113));
    EXPECT_EQ(nullptr, notAServer.Dispatch());
    OleUninitialize();
}

}  // namespace
}  // namespace kelpo::framework
