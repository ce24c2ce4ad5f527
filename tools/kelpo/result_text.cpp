#include "tools/kelpo/result_text.h"

#include "runtime/script_api.h"

namespace kelpo {

bool ResultText(ScriptContext* context, std::string* text) {
    // Calling the value's toString resets `result`, so the value waits on
    // the value stack, where the collector sees it, until it is converted.
    const Value value = ContextResult(context);
    return CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(value);
        char* ansi = StringToAnsi(context, ToString(context, value));
        *text = ansi;
        ContextFree(ansi);
    });
}

}  // namespace kelpo
