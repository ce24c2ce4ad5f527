// Watches every script run the projector starts (the Initialize script,
// bridge commands, timers, events, calls from other projectors):
// - a run that ends in a runtime error or an uncaught throw leaves one line
//   on the trace output (script, function, line and message);
// - a run that has gone on for 2 seconds while the person asks to close the
//   window (WM_CLOSE, Esc, Alt+F4, the close box), or for 10 seconds while
//   any key or click waits, brings up the "script is not responding" prompt
//   from a thread of its own. Stop ends the script with the runtime error
//   "script stopped", and the close goes ahead as soon as the run has
//   returned; Wait leaves it alone for 10 more seconds. A run that takes
//   long and is asked nothing is never disturbed.
#pragma once

#include <string>

namespace kelpo {

// Starts watching on the calling (GUI) thread's runs; `title` captions the
// prompt.
void StartScriptWatch(const std::string& title);
// Stops the watch thread and the watching (at exit).
void StopScriptWatch();

}  // namespace kelpo
