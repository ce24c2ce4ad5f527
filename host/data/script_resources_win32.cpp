// Script resources run in throw-away engines.
#include "host/data/script_resources_win32.h"

#include "compiler/engine.h"
#include "host/data/host_exceptions.h"
#include "host/data/resources_win32.h"
#include "runtime/script_api.h"

namespace kelpo {

bool RunScriptResource(const char* name) {
    std::vector<uint8_t> image;
    try {
        // Load failures arrive as CTopBaseException and become a plain false.
        image = LoadPackedResource("KELPO", name);
    } catch (const CTopBaseException&) {
        return false;
    }
    EngineOptions options = DefaultEngineOptions();
    ScriptRunner* runner = NewScriptRunner(&options);
    if (!runner) return false;
    bool ran;
    {
        RunNameScope naming(runner->context, name);
        ran = RunImageBytes(runner, image.data(), image.size()) != 0;
    }
    FreeScriptRunner(runner);
    return ran;
}

}  // namespace kelpo
