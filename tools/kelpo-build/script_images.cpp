// Compiling and checking scripts with the engine.
#include "tools/kelpo-build/script_images.h"

#include <cstdlib>
#include <cstring>

#include "compiler/engine.h"
#include "compiler/machine/image.h"
#include "compiler/compile_state.h"
#include "compiler/script_stream.h"
#include "runtime/script_api.h"

namespace kelpo::build {

namespace {

// Compile messages are CR LF separated lines; the builder reports one line.
std::string OneLine(const char* text) {
    std::string line;
    bool pendingBreak = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            pendingBreak = !line.empty();
            continue;
        }
        if (pendingBreak) line += "; ";
        pendingBreak = false;
        line += *p;
    }
    return line;
}

}  // namespace

bool CompileScriptFile(const std::string& path, std::vector<uint8_t>& image, std::string& message) {
    ScriptRunner* runner = NewScriptRunner(nullptr);
    if (runner == nullptr) {
        message = "cannot create a script engine";
        return false;
    }
    ScriptContext* context = runner->context;
    ScriptStream* source = nullptr;
    CatchRaise(context,
               [&] { source = OpenScriptStream(context, path.c_str(), FileReaderStream); });
    ScriptStream* compiled = nullptr;
    // Packed scripts carry a line table, so that a projector can say where a
    // script failed; it names the file without the folders of this machine.
    size_t cut = path.find_last_of("\\/");
    std::string bareName = cut == std::string::npos ? path : path.substr(cut + 1);
    if (source != nullptr) {
        // The stream owns its name and frees it.
        if (auto* name = static_cast<char*>(malloc(bareName.size() + 1))) {
            memcpy(name, bareName.c_str(), bareName.size() + 1);
            free(const_cast<char*>(source->name));
            source->name = name;
        }
        compiled = CompileScript(context, source, CompileOptionsOf(runner) | LineTableOption,
                                 nullptr, nullptr);
    }
    bool ok = compiled != nullptr;
    if (ok) {
        const unsigned char* bytes = MemoryStreamBytes(compiled);
        image.assign(bytes, bytes + MemoryStreamSize(compiled));
    } else {
        message = OneLine(ContextErrorText(context));
        if (message.empty()) message = "does not compile";
    }
    FreeScriptRunner(runner);
    return ok;
}

bool IsScriptImage(const std::vector<uint8_t>& bytes) {
    SectionList* list = ReadImage(bytes.data(), bytes.size());
    if (list == nullptr) return false;
    FreeSectionList(list);
    return true;
}

}  // namespace kelpo::build
