// The trace line written when a script run the host started ends in a
// runtime error or an uncaught throw.
#pragma once

#include <string>

namespace kelpo {

// Where the run failed: the script's name (the resource or file the host
// ran; empty when it gave none), the function (".main" for the script's
// own code) and the line, counted from 0 like every compile message (-1
// when the script has no line table).
struct ScriptErrorPlace {
    std::string script;
    std::string function;
    int line = -1;
};

// "Script error in NAME (function F, line N): MESSAGE", leaving out what
// is not known; the message's own line breaks become spaces, so the
// report stays one line.
std::string ScriptErrorLine(const ScriptErrorPlace& place, const std::string& message);

// The last part of a path as a script's name ("C:\app\boot.kls" gives
// "boot.kls").
std::string BareScriptName(const std::string& path);

}  // namespace kelpo
