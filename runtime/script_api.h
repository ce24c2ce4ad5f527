// The engine's public interface: everything the libraries, the script
// objects, the host and the tools use of the runtime. The script context is
// opaque here; what an entry point leaves in it (its result, its error
// text), its globals by atom and what a run is doing are read through the
// functions below. Nothing above the runtime includes another of its
// headers (tools/check-layers.py checks that).
//
//   values and kinds        value.h
//   names and globals       atoms.h, and GlobalAt/SetGlobalAt below
//   strings                 strings.h
//   objects and arrays      object.h, array.h, member.h (any value's members)
//   conversions             convert.h
//   calls into script       call.h, callback_roots.h (roots across them)
//   errors                  errors.h, and the accessors below
//   classes                 native.h, class_kit.h, native_args.h
//   memory and collector    heap_api.h
//   the trace output        trace.h
//   programs and runs       registration.h, run_watch.h
#pragma once

#include <cstdint>
#include <string>

#include "runtime/array.h"
#include "runtime/atoms.h"
#include "runtime/call.h"
#include "runtime/callback_roots.h"
#include "runtime/class_kit.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "runtime/heap_api.h"
#include "runtime/member.h"
#include "runtime/native.h"
#include "runtime/native_args.h"
#include "runtime/object.h"
#include "runtime/registration.h"
#include "runtime/run_watch.h"
#include "runtime/strings.h"
#include "runtime/trace.h"
#include "runtime/value.h"

namespace kelpo {

// ---- What an entry point leaves ------------------------------------------

// The value of the last run or call an entry point made.
Value ContextResult(const ScriptContext* context);
void SetContextResult(ScriptContext* context, const Value& value);

// The message of the last failure, whole (a long one included); empty when
// there is none. ClearContextError forgets it.
const char* ContextErrorText(const ScriptContext* context);
void ClearContextError(ScriptContext* context);

// Keeps the context's result and error text across a nested run that must
// not disturb them (an event handler called between a caller's run and its
// reading of the outcome), and puts them back when it ends.
class SavedOutcome {
public:
    explicit SavedOutcome(ScriptContext* context);
    ~SavedOutcome();
    SavedOutcome(const SavedOutcome&) = delete;
    SavedOutcome& operator=(const SavedOutcome&) = delete;

private:
    ScriptContext* context_;
    Value result_;
    ValueRoots roots_;  // keeps result_ alive meanwhile
    std::string errorText_;
    char* longErrorText_;
};

// ---- Globals by atom ---------------------------------------------------------

// The number of atoms interned so far (atoms count from 0).
uint32_t AtomCount(const ScriptContext* context);
// The global variable of an atom.
Value GlobalAt(const ScriptContext* context, Atom atom);
void SetGlobalAt(ScriptContext* context, Atom atom, const Value& value);

// ---- Per-context state of a library ---------------------------------------

// What a library keeps for each context (a socket's last error, the
// handlers of host events) lives in a state record of that context, as
// Lua's registry serves its libraries: made zeroed on first use (a zeroed
// Value is Undefined), marked with the context's roots while it lives, and
// released after the context's last sweep. The spec's address names the
// state; specs are static constants of their library.
struct LibraryStateSpec {
    size_t size;
    // Marks the script values the state holds (GcMarkValue); null for none.
    void (*mark)(ScriptContext* context, void* state);
    // Releases what the state holds outside the heap; null for nothing.
    void (*release)(ScriptContext* context, void* state);
};
void* LibraryState(ScriptContext* context, const LibraryStateSpec& spec);
// The state when it was made already, else null.
void* FindLibraryState(const ScriptContext* context, const LibraryStateSpec& spec);

template <class State>
State* LibraryStateOf(ScriptContext* context, const LibraryStateSpec& spec) {
    return static_cast<State*>(LibraryState(context, spec));
}

// ---- Where a run stands --------------------------------------------------

// The place of the script code running, for messages: the name the host
// gave the run (RunNameScope), the source it was compiled from and the line
// there (counted from 1), and the function; null or -1 when unknown.
struct RunPlace {
    const char* runName;
    const char* source;
    int line;
    const char* function;
};
RunPlace CurrentRunPlace(ScriptContext* context);

}  // namespace kelpo
