// Start-up, shutdown and idle processing of the projector.
#include "host/projector/projector_app.h"

#include <winsock2.h>
#include <windows.h>

#include "host/projector/about_box.h"
#include "host/projector/host_access.h"
#include "host/data/host_events.h"
#include "host/widgets/hyperlink_win32.h"
#include "host/widgets/interaction_locks_win32.h"
#include "host/widgets/menu_drawing_hook_win32.h"
#include "host/data/project_loading_win32.h"
#include "host/data/safe_names.h"
#include "host/data/script_resources_win32.h"
#include "host/projector/script_watch_win32.h"
#include "host/projector/system_menu.h"
#include "host/widgets/tray_icon_win32.h"
#include "host/projector/window_appearance.h"
#include "syslib/message_pump_win32.h"
#include "platform/files.h"

namespace kelpo {

namespace {

// Resource IDs of the application icon and of the accelerator table.
constexpr int kApplicationIcon = 128;
constexpr int kAccelerators = 128;

void ShowError(const char* text) {
    // No owner window, so the box can appear before any window exists. The caption comes from the
    // project.
    MessageBoxA(nullptr, text, MessageTitle(TheProject()).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

// Runs only when the first argument is /AfterInstall or /BeforeUninst (case ignored). It runs the
// script resource of that name with sockets and OLE started around it. Returning true makes
// InitInstance fail, so no window is made, and installHook_ makes ExitInstance return at once.
bool CProjectorApp::RunInstallHook() {
    if (__argc < 2) return false;
    std::string first = __argv[1];
    const char* script = SameNameIgnoringCase(first, "/AfterInstall")   ? "AfterInstall"
                         : SameNameIgnoringCase(first, "/BeforeUninst") ? "BeforeUninst"
                                                                        : nullptr;
    if (!script) return false;
    WSADATA sockets;
    bool started = WSAStartup(MAKEWORD(1, 1), &sockets) == 0;
    OleInitialize(nullptr);
    RunScriptResource(script);
    OleUninitialize();
    // Cleans up only a successful start, keeping WSAStartup and WSACleanup paired.
    if (started) WSACleanup();
    installHook_ = true;
    return true;
}

bool CProjectorApp::CreateOwnerWindow(HICON icon) {
    WNDCLASSEXA ownerClass = {};
    ownerClass.cbSize = sizeof ownerClass;
    ownerClass.lpfnWndProc = DefWindowProcA;
    ownerClass.hInstance = GetModuleHandleA(nullptr);
    ownerClass.hIcon = icon;
    ownerClass.lpszClassName = "KelpoProjectorOwner";
    // The registration result is not checked; only the window creation decides the return value.
    RegisterClassExA(&ownerClass);
    // A hidden, zero-sized window whose class carries the icon. CreateFrame receives it as the
    // main frame's parent.
    owner_ = CreateWindowExA(0, ownerClass.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                             ownerClass.hInstance, nullptr);
    return owner_ != nullptr;
}

bool CProjectorApp::InitInstance() {
    if (RunInstallHook()) return false;
    menuHook_ = InstallMenuDrawingHook();

    WSADATA sockets;
    // A failure here stops start-up before OLE starts. ExitInstance undoes only what
    // socketsStarted_ and oleStarted_ record.
    if (WSAStartup(MAKEWORD(1, 1), &sockets) != 0) {
        MessageBoxA(nullptr, "Failed to initialize the WIndows Socket!", "", MB_OK | MB_ICONERROR);
        return false;
    }
    socketsStarted_ = true;
    oleStarted_ = SUCCEEDED(OleInitialize(nullptr));

    // Hyperlinks of the about box.
    RegisterHyperlinkClass();

    ProjectData& project = TheProject();
    // Without the project identity nothing else is loaded. The settings, masks and movies come
    // after the instance folder is prepared.
    if (!LoadProjectIdentity(project)) {
        ShowError("Invalid application data");
        return false;
    }
    PrepareInstanceFolder(project);  // without it nothing can be extracted, but the run goes on
    LoadProjectSettings(project);
    LoadProjectMasks(project);
    LoadProjectMovies(project);
    // From here on every script run is watched: errors reach the trace
    // output, and a runaway script can be stopped.
    StartScriptWatch(MessageTitle(project));

    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kApplicationIcon));
    // Each early false leaves the cleanup of whatever did start to ExitInstance.
    if (!CreateOwnerWindow(icon)) return false;
    frame_ = framework::MakeWindow<CMainFrame>();
    if (!frame_->CreateFrame(owner_, icon)) return false;
    SetAccelerators(LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAccelerators)));
    SetMainWindow(frame_->Handle());
    frame_->SetNoMovie(project.movies.paths.empty());

    ExecuteCommand(frame_->Bridge(), "Kelpo_Run", "Initialize");
    // The "Initialize" script can veto start-up: a boolean result of 0 ends the run.
    if (LastBooleanResult(frame_->Bridge()) == 0) return false;

    const ProjectSettings& settings = project.settings;
    // Mutes only when the setting asks for it. What was changed is kept in speakers_ so
    // ExitInstance can restore it.
    if (settings.misc.flags & kMiscMuteSpeakers) speakers_ = MuteSpeakers();
    BuildSystemMenu(frame_->Handle(), frame_->SystemMenuBase(), settings.behaviour.contextMenu);
    ReapplyInteractionLocks(settings.interaction.lockFlags);
    if (settings.behaviour.flags & kBehaviourShowInSystemTray) AddStartTrayIcon();
    StartMovie();
    frame_->StoreAspectRatio();
    ApplyTopmost(frame_->Handle(), settings.behaviour.flags, false);
    ApplyMiscOptions(*frame_, settings.misc);
    UpdateWindow(frame_->Handle());
    if (settings.misc.flags & kMiscAboutAsSplash) ShowAboutSplash(*frame_);
    return true;
}

// The application's icon, or icon 198, with the caption as tooltip.
void CProjectorApp::AddStartTrayIcon() {
    const bool appIcon = TheProject().settings.behaviour.flags & kBehaviourTrayUsesAppIcon;
    SetTrayIconImage(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(appIcon ? kApplicationIcon : 198),
                   IMAGE_ICON, 16, 16, 0)));
    // Captions longer than 127 characters are cut for the tooltip.
    char caption[128] = "";
    GetWindowTextA(frame_->Handle(), caption, sizeof caption);
    SetTrayTip(caption);
    AddTrayIcon(frame_->Handle());
}

void CProjectorApp::StartMovie() {
    ProjectData& project = TheProject();
    // With no movies the frame is shown empty. Otherwise a host event may choose the movie, and
    // the project list is used when that handler is absent or returns false.
    if (project.movies.paths.empty()) {
        ApplyFrame(*frame_, project.settings.appearance);
        ShowWindow(frame_->Handle(), SW_SHOWNORMAL);
        return;
    }
    std::string movie;
    if (!TheHostEvents().getMovie || !TheHostEvents().getMovie(movie))
        movie = project.movies.paths[StartMovieIndex(project.movies)];
    frame_->OpenMovie(movie);
}

bool CProjectorApp::PreTranslateMessage(MSG& message) {
    return FilterMessage(message) || framework::Application::PreTranslateMessage(message);
}

bool CProjectorApp::OnIdle(long count) {
    // Runs one queued script per idle turn, and only while the frame window still exists. Its
    // result becomes the idle result.
    if (frame_ && IsWindow(frame_->Handle()) && !frame_->Bridge().pendingRuns.empty())
        return RunPendingScript(frame_->Bridge());
    return false;
}

int CProjectorApp::ExitInstance() {
    // After an install-hook run none of the later start-up happened, so there is nothing to undo.
    if (installHook_) return exitCode_;
    if (frame_ && frame_->Handle()) DestroyWindow(frame_->Handle());
    frame_.reset();
    StopScriptWatch();
    UndoAllInteractionLocks();
    RestoreSpeakers(speakers_);
    UnloadHtmlHelp();
    if (menuHook_) RemoveMenuDrawingHook();
    menuHook_ = false;
    ProjectData& project = TheProject();
    // The private player copy goes before its folder: it is loaded once for
    // the main frame and once for every form that was opened.
    if (!project.instanceFolder.empty()) {
        std::string player = project.instanceFolder + "flash.ocx";
        // Each load of the private player copy added a reference, so FreeLibrary is repeated until
        // the module is gone (at most 256 times). Only then can its folder be removed.
        for (int i = 0; i < 256; ++i) {
            HMODULE loaded = GetModuleHandleA(player.c_str());
            if (!loaded || !FreeLibrary(loaded)) break;
        }
    }
    RemoveInstanceFolder(project);
    // The owner window is left alone while the system is shutting down.
    if (owner_ && !GetSystemMetrics(SM_SHUTTINGDOWN)) DestroyWindow(owner_);
    if (oleStarted_) OleUninitialize();
    if (socketsStarted_) WSACleanup();
    return exitCode_;
}

CProjectorApp* TheProjectorApp() {
    return static_cast<CProjectorApp*>(framework::Application::Current());
}

CMainFrame* TheMainFrame() {
    CProjectorApp* app = TheProjectorApp();
    return app != nullptr ? app->Frame() : nullptr;
}

}  // namespace kelpo
