// Formatting the trace line of a failed script run.
#include "host/data/script_error_line.h"

namespace kelpo {

std::string ScriptErrorLine(const ScriptErrorPlace& place, const std::string& message) {
    std::string line = "Script error";
    if (!place.script.empty()) line += " in " + place.script;
    std::string where;
    if (!place.function.empty() && place.function != ".main") where = "function " + place.function;
    if (place.line >= 0) {
        if (!where.empty()) where += ", ";
        where += "line " + std::to_string(place.line);
    }
    if (!where.empty()) line += " (" + where + ")";
    line += ": ";
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line + text;
}

std::string BareScriptName(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace kelpo
