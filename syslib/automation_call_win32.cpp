// Calling an automation member: the script arguments converted by their
// declared types into DISPPARAMS, IDispatch::Invoke, and the result or the
// failure (a line in the trace output) back.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "runtime/script_api.h"
#include "syslib/automation_internal_win32.h"
#include "syslib/system_error_win32.h"

namespace kelpo {
namespace {

std::string Ansi(BSTR text) {
    if (text == nullptr) return std::string();
    const int length = static_cast<int>(SysStringLen(text));
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

void TraceFailure(HRESULT hr, EXCEPINFO& exception) {
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
        const std::string line = Ansi(exception.bstrSource) + ":" +
                                 Ansi(exception.bstrDescription) +
                                 ". See also: " + Ansi(exception.bstrHelpFile) + ".";
        TraceLine(line.c_str());
    } else {
        TraceLine(SystemErrorText(static_cast<DWORD>(hr)).c_str());
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

// The arguments of one call, cleared however the call ends.
struct Arguments {
    std::vector<ArgumentSlot> slots;
    explicit Arguments(size_t count) : slots(count) {
        for (ArgumentSlot& slot : slots) {
            VariantInit(&slot.variant);
            VariantInit(&slot.referenced);
        }
    }
    ~Arguments() {
        for (ArgumentSlot& slot : slots) ClearArgument(&slot);
    }
};

void Fill(ScriptContext* context, AutomationClass* klass, const BoundMember& member, size_t i,
          const Value* value, ArgumentSlot* slot) {
    if (member.untyped) {
        if (value != nullptr) ScriptToArgument(context, klass, *value, DeclaredType(), slot);
        return;
    }
    const DeclaredType type = member.parameters[i];
    if (value != nullptr && ScriptToArgument(context, klass, *value, type, slot)) return;
    ClearArgument(slot);
    VariantCopy(&slot->variant, const_cast<VARIANT*>(&member.defaults[i]));
}

}  // namespace

bool InvokeMember(ScriptContext* context, AutomationClass* klass, IDispatch* dispatch,
                  const BoundMember& member, const Value* args, const Value* putValue, Value* out) {
    *out = MakeUndefined();
    const size_t declared = member.untyped
                                ? (putValue != nullptr ? 1 : static_cast<size_t>(ArgCount(args)))
                                : member.parameters.size();
    const size_t count = putValue != nullptr ? (declared > 0 ? 1 : 0) : declared;
    Arguments arguments(count);
    if (putValue != nullptr) {
        if (count == 1) Fill(context, klass, member, declared - 1, putValue, &arguments.slots[0]);
    } else {
        for (size_t i = 0; i < count; ++i) {
            const int64_t k = static_cast<int64_t>(i) + 1;
            Fill(context, klass, member, i, HasArg(args, k) ? &args[k] : nullptr,
                 &arguments.slots[i]);
        }
    }
    // DISPPARAMS take the arguments last first.
    std::vector<VARIANT> reversed(count);
    for (size_t i = 0; i < count; ++i) reversed[count - 1 - i] = arguments.slots[i].variant;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {count > 0 ? reversed.data() : nullptr, nullptr, static_cast<UINT>(count),
                         0};
    if (putValue != nullptr) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    const HRESULT hr = dispatch->Invoke(member.id, IID_NULL, 0, member.invokeKind, &params, &result,
                                        &exception, &argumentError);
    if (FAILED(hr)) {
        TraceFailure(hr, exception);
        VariantClear(&result);
        return false;
    }
    *out = VariantToScript(context, klass, result, member.result.vt);
    VariantClear(&result);
    return true;
}

}  // namespace kelpo
