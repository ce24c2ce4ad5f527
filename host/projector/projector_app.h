// CProjectorApp: the projector's application object. InitInstance runs the
// start-up in its fixed order (install hooks, sockets, the ID resource, the
// instance folder, the project, the main frame and the player, the
// "Initialize" script, the start movie); ExitInstance undoes it; idle turns
// run the scripts queued by "Kelpo_AsynRun".
#pragma once

#include <memory>
#include <string>

#include "host/framework/application.h"
#include "host/framework/window.h"
#include "host/projector/main_frame.h"
#include "host/projector/speaker_mute.h"

namespace kelpo {

class CProjectorApp : public framework::Application {
public:
    CMainFrame* Frame() { return frame_.get(); }
    bool InstallHook() const { return installHook_; }
    // What the host changed of the speakers' mute state.
    SpeakerMuteState& Speakers() { return speakers_; }

protected:
    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;
    // A library's message filter (TWAIN) first, then the accelerators.
    bool PreTranslateMessage(MSG& message) override;

private:
    bool RunInstallHook();
    bool CreateOwnerWindow(HICON icon);
    void StartMovie();
    void AddStartTrayIcon();

    framework::WindowPtr<CMainFrame> frame_;
    HWND owner_ = nullptr;
    bool installHook_ = false;
    bool socketsStarted_ = false;
    bool oleStarted_ = false;
    bool menuHook_ = false;
    SpeakerMuteState speakers_;
};

}  // namespace kelpo
