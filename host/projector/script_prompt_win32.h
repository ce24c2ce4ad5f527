// The "script is not responding" prompt: Stop or Wait, asked from the
// watch thread while the GUI thread is still inside the script.
#pragma once

#include <string>

namespace kelpo {

enum class ScriptPromptAnswer {
    Stop,  // end the script
    Wait,  // let it go on
    Gone,  // the script ended while the prompt was up
};

// The dialog's button identifiers (the Wait button is also Esc's).
constexpr int kScriptPromptStop = 3;
constexpr int kScriptPromptWait = 2;

// Shows the prompt on the calling thread, owned by no window so that the
// busy GUI thread cannot block it. `stillRunning` is asked four times a
// second; false closes the prompt with Gone.
ScriptPromptAnswer AskAboutRunawayScript(const std::string& title, unsigned seconds,
                                         bool (*stillRunning)(void* user), void* user);

}  // namespace kelpo
