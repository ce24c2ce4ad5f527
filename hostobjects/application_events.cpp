/*
 * Routes the host's movie and player events to script handlers in one process-wide event engine.
 * Handlers live in that engine's library state, where its collector marks them, and they are read
 * only through RunnableHandler, which checks that an engine is attached and that the slot holds a
 * Function. AttachEventEngine must run before handlers can be stored, because SetEventHandler
 * ignores any other engine; it also installs the host hooks that lead here. Each firing enters the
 * engine with EngineEntryScope and calls under CatchRaise, so a raised script error is caught
 * there instead of reaching the host.
 */
#include "hostobjects/application_events.h"

#include "runtime/script_api.h"
#include "host/data/host_events.h"
#include "syslib/engine_entry.h"

namespace kelpo {
namespace {

constexpr int kEventCount = static_cast<int>(AppEvent::Count);

// The engine the host's events go to: one for the process, the one that
// registered Application last.
ScriptContext* gEventEngine = nullptr;

// Its handlers, in its own state, where the collector marks them.
struct EventHandlers {
    // One slot per AppEvent, indexed by its enum value.
    Value handlers[kEventCount];
};

void MarkHandlers(ScriptContext* context, void* state) {
    for (const Value& handler : static_cast<EventHandlers*>(state)->handlers)
        GcMarkValue(context, handler);
}

const LibraryStateSpec kEventHandlersState = {sizeof(EventHandlers), MarkHandlers, nullptr};

EventHandlers& HandlersOf(ScriptContext* context) {
    return *LibraryStateOf<EventHandlers>(context, kEventHandlersState);
}

// Every slot becomes null, so EventHandler answers Undefined and nothing fires until a script
// stores a Function again.
void ClearHandlers(ScriptContext* context) {
    for (Value& handler : HandlersOf(context).handlers) handler = MakeNull();
}

// The handler to run, or null without an event engine or handler.
const Value* RunnableHandler(AppEvent event) {
    if (gEventEngine == nullptr) return nullptr;
    const Value& handler = HandlersOf(gEventEngine).handlers[static_cast<int>(event)];
    return handler.tag == ValueTag::Function ? &handler : nullptr;
}

// Adapters with the hook signatures the host expects for the two asking events.
bool AskFlashPlayer(std::string& path) { return AskEventHandler(AppEvent::GetFlashPlayer, path); }
bool AskMovie(std::string& path) { return AskEventHandler(AppEvent::GetMovie, path); }

}  // namespace

void AttachEventEngine(ScriptContext* context) {
    gEventEngine = context;
    ClearHandlers(context);
    HostEventHandlers& hooks = TheHostEvents();
    hooks.getFlashPlayer = AskFlashPlayer;
    hooks.getMovie = AskMovie;
    hooks.movieLoaded = FireMovieLoaded;
    hooks.movieError = FireMovieError;
}

void DetachEventEngine(ScriptContext* context) {
    // Detaching an engine that is not current leaves the current engine and its handlers alone.
    if (gEventEngine != context) return;
    gEventEngine = nullptr;
    ClearHandlers(context);
}

ScriptContext* EventEngine() { return gEventEngine; }

void SetEventHandler(ScriptContext* context, AppEvent event, const Value& handler) {
    if (context != gEventEngine || handler.tag != ValueTag::Function) return;
    HandlersOf(context).handlers[static_cast<int>(event)] = handler;
}

Value EventHandler(ScriptContext* context, AppEvent event) {
    const Value* handler = RunnableHandler(event);
    // Also answers Undefined for a context other than the event engine, so one engine never
    // receives another engine's Function.
    if (handler == nullptr || context != gEventEngine) return MakeUndefined();
    return *handler;
}

bool AskEventHandler(AppEvent event, std::string& answer) {
    const Value* found = RunnableHandler(event);
    if (found == nullptr) return false;
    ScriptContext* context = gEventEngine;
    // A copy is called, so a handler that stores a new one for its own event during the call does
    // not change the value being called.
    Value handler = *found;
    EngineEntryScope entry;
    bool answered = false;
    bool ok = CatchRaise(context, [&] {
        // The argument object stays on the value stack while the handler
        // runs, so a collection inside it keeps the object.
        CallbackRoots roots(context);
        Value request = MakeObject(NewObject(context));
        roots.Push(request);
        // The first slot carries the number of arguments after it, here the single request object.
        Value args[2] = {MakeInteger(1), request};
        if (!CallValue(context, nullptr, &handler, 2, args)) return;
        if (!ToBoolean(context, ContextResult(context))) return;
        Value value = MakeUndefined();
        if (!GetProperty(context, request.object, InternAtom(context, "value"), &value)) return;
        if (value.tag != ValueTag::String) return;
        answered = BoundedAnsi(context, value, kMaxPathText, answer);
    });
    // A raised error makes ok false. For example, a handler returning true with value "a.swf" sets
    // answer to "a.swf" and gives true, while one returning false leaves answer untouched.
    return ok && answered;
}

namespace {

// Calls the event's handler with text arguments.
void FireWithTexts(AppEvent event, std::initializer_list<const std::string*> texts) {
    const Value* found = RunnableHandler(event);
    if (found == nullptr) return;
    ScriptContext* context = gEventEngine;
    Value handler = *found;
    EngineEntryScope entry;
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        // There is room for the count and two texts, which is what the two callers use; the
        // handler's result is ignored.
        Value args[3] = {MakeInteger(static_cast<int64_t>(texts.size()))};
        int count = 1;
        for (const std::string* text : texts) {
            args[count] = AnsiString(context, *text);
            roots.Push(args[count++]);
        }
        CallValue(context, nullptr, &handler, count, args);
    });
}

}  // namespace

void FireMovieLoaded(const std::string& path) { FireWithTexts(AppEvent::MovieLoaded, {&path}); }

void FireMovieError(const std::string& path, const std::string& problem) {
    FireWithTexts(AppEvent::MovieError, {&path, &problem});
}

}  // namespace kelpo
