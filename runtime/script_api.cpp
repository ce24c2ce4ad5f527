// The public interface's view of the script context: what entry points
// leave in it, its globals by atom, and where a run stands.
#include "runtime/script_api.h"

#include <cstdlib>
#include <cstring>

#include "runtime/context.h"

namespace kelpo {

Value ContextResult(const ScriptContext* context) { return context->result; }

void SetContextResult(ScriptContext* context, const Value& value) { context->result = value; }

const char* ContextErrorText(const ScriptContext* context) {
    return context->longErrorText != nullptr ? context->longErrorText : context->errorText;
}

void ClearContextError(ScriptContext* context) {
    context->errorText[0] = '\0';
    std::free(context->longErrorText);
    context->longErrorText = nullptr;
}

SavedOutcome::SavedOutcome(ScriptContext* context)
    : context_(context),
      result_(context->result),
      roots_{&result_, 1, nullptr},
      errorText_(context->errorText),
      longErrorText_(context->longErrorText) {
    LinkValueRoots(context, &roots_);
    // The long text moves here; the nested run starts without one.
    context->longErrorText = nullptr;
}

SavedOutcome::~SavedOutcome() {
    UnlinkValueRoots(context_, &roots_);
    context_->result = result_;
    std::strncpy(context_->errorText, errorText_.c_str(), kErrorTextSize - 1);
    context_->errorText[kErrorTextSize - 1] = '\0';
    std::free(context_->longErrorText);
    context_->longErrorText = longErrorText_;
}

uint32_t AtomCount(const ScriptContext* context) { return context->atomCount; }

Value GlobalAt(const ScriptContext* context, Atom atom) {
    return atom >= 0 && static_cast<uint32_t>(atom) < context->atomCount ? context->atomValues[atom]
                                                                         : MakeUndefined();
}

void SetGlobalAt(ScriptContext* context, Atom atom, const Value& value) {
    if (atom >= 0 && static_cast<uint32_t>(atom) < context->atomCount)
        context->atomValues[atom] = value;
}

RunPlace CurrentRunPlace(ScriptContext* context) {
    RunPlace place{context->hostRunName, nullptr, -1, nullptr};
    if (context->sourceLineAt != nullptr)
        place.source = context->sourceLineAt(context, &place.line);
    if (place.source == nullptr) place.line = -1;
    if (context->functionNameAt != nullptr)
        place.function = context->functionNameAt(context, context->savedCode);
    return place;
}

}  // namespace kelpo
