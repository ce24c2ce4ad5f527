/*
 * Runs the shared message pump for processMsg, with the current application's pre-translation and
 * the projector's deferred-close check as its hooks.
 */
#include "hostobjects/process_msg_win32.h"

#include <windows.h>

#include "host/framework/application.h"
#include "hostobjects/projector_port_win32.h"
#include "syslib/message_pump_win32.h"

namespace kelpo {
namespace {

// False when no application is current.
bool PreTranslateInApplication(MSG& message) {
    framework::Application* application = framework::Application::Current();
    return application && application->PreTranslate(message);
}

}  // namespace

bool ProcessWaitingMessages() {
    MessagePumpHooks hooks;
    hooks.preTranslate = PreTranslateInApplication;
    hooks.stopRequested = TakeDeferredClose;
    return PumpWaitingMessages(hooks);
}

}  // namespace kelpo
