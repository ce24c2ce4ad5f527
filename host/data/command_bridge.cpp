// The command bridge's command table.
#include "host/data/command_bridge.h"

#include "host/data/project_data.h"
#include "host/data/safe_names.h"
#include "runtime/script_api.h"

namespace kelpo {

namespace {

// Looks the image up through the cache with the host's loader. The engine is made only after an
// image is found, and the run is named after the resource.
void RunCachedScript(CommandBridge& bridge, const std::string& name) {
    const std::vector<uint8_t>* image =
        bridge.cache.Find(name, bridge.host.loadScript, bridge.host.user);
    if (!image) return;  // a missing resource does nothing and makes no engine
    if (ScriptRunner* engine = MainEngine(bridge)) {
        RunNameScope naming(engine->context, name.c_str());
        RunImageBytes(engine, image->data(), image->size());
    }
}

void SwitchFullScreen(CommandBridge& bridge, const std::string& argument) {
    ProjectSettings& settings = TheProject().settings;
    // Only "true" and "false" (any case) change settings. True gives a borderless rectangular
    // window with window size 1, and false gives a resizable one with size 0.
    if (SameNameIgnoringCase(argument, "true")) {
        settings.sizeAndPos.windowSize = 1;
        settings.appearance.borderStyle = kBorderNone;
        settings.appearance.windowShape = kShapeRectangle;
    } else if (SameNameIgnoringCase(argument, "false")) {
        settings.sizeAndPos.windowSize = 0;
        settings.appearance.borderStyle = kBorderResizable;
        settings.appearance.windowShape = kShapeRectangle;
    }
    // Any argument re-applies the window settings, changed or not.
    if (bridge.host.applyWindowSettings) bridge.host.applyWindowSettings(bridge.host.user);
}

}  // namespace

// Created lazily. When NewScriptRunner gives null the field stays null, so each later call tries
// again.
ScriptRunner* MainEngine(CommandBridge& bridge) {
    if (!bridge.mainEngine) {
        EngineOptions options = DefaultEngineOptions();
        bridge.mainEngine = NewScriptRunner(&options);
    }
    return bridge.mainEngine;
}

void DestroyMainEngine(CommandBridge& bridge) {
    if (bridge.mainEngine) FreeScriptRunner(bridge.mainEngine);
    // Cleared so that the next command needing an engine builds a fresh one.
    bridge.mainEngine = nullptr;
}

void ExecuteCommand(CommandBridge& bridge, const std::string& command,
                    const std::string& arguments) {
    // Counts this command as running for its whole duration, including commands reached through
    // RunPendingScript.
    ScriptBusyScope busy(bridge);
    if (SameNameIgnoringCase(command, "Kelpo_Quit")) {
        // Frees only the engine; closing the window is the separate "quit" command.
        DestroyMainEngine(bridge);
    } else if (SameNameIgnoringCase(command, "Kelpo_Run")) {
        RunCachedScript(bridge, arguments);
    } else if (SameNameIgnoringCase(command, "Kelpo_AsynRun")) {
        // Only queued here; RunPendingScript runs it later during idle processing.
        bridge.pendingRuns.push_back(arguments);
    } else if (SameNameIgnoringCase(command, "Kelpo_Eval")) {
        if (ScriptRunner* engine = MainEngine(bridge)) {
            RunNameScope naming(engine->context, "Kelpo_Eval");
            RunSource(engine, arguments.c_str());
        }
    } else if (SameNameIgnoringCase(command, "Kelpo_File")) {
        if (ScriptRunner* engine = MainEngine(bridge)) {
            RunNameScope naming(engine->context, arguments.c_str());
            // The argument serves both as the run's name and as the script file's path.
            RunScriptFile(engine, arguments.c_str());
        }
    } else if (SameNameIgnoringCase(command, "quit")) {
        if (bridge.host.closeMainWindow) bridge.host.closeMainWindow(bridge.host.user);
    } else if (SameNameIgnoringCase(command, "fullscreen")) {
        SwitchFullScreen(bridge, arguments);
    } else if (SameNameIgnoringCase(command, "exec")) {
        if (bridge.host.exec) bridge.host.exec(bridge.host.user, arguments);
    }
    // "Kelpo_Trace" and every other command are accepted and ignored.
}

bool RunPendingScript(CommandBridge& bridge) {
    if (bridge.pendingRuns.empty()) return false;
    // Copied before pop_front, which would invalidate a reference to the front element. With [a,
    // b] queued, the first call runs a and returns true, and the second runs b and returns false;
    // names queued by a script land behind the rest.
    std::string name = bridge.pendingRuns.front();
    bridge.pendingRuns.pop_front();
    ExecuteCommand(bridge, "Kelpo_Run", name);
    return !bridge.pendingRuns.empty();
}

int LastBooleanResult(const CommandBridge& bridge) {
    // Reads the result currently held by the engine's context; without an engine there is nothing
    // to read.
    if (!bridge.mainEngine) return -1;
    const Value result = ContextResult(bridge.mainEngine->context);
    if (result.tag != ValueTag::Boolean) return -1;
    return result.boolean ? 1 : 0;
}

void ShutDownBridge(CommandBridge& bridge) {
    DestroyMainEngine(bridge);
    bridge.cache.Clear();
    bridge.pendingRuns.clear();
}

}  // namespace kelpo
