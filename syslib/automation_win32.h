// ActiveXObject for other classes (Windows only): a script object around an
// automation interface, and the interface of one a script hands back.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "runtime/script_api.h"

namespace kelpo {

// A new ActiveXObject holding its own reference to `dispatch`, with its
// event sink connected; Null for a null interface or in an engine without
// the class.
Value NewAutomationValue(ScriptContext* context, IDispatch* dispatch);

// The interface an ActiveXObject holds (not AddRef'ed); null for any other
// value.
IDispatch* AutomationDispatchOf(ScriptContext* context, const Value& value);

// While one is alive, the automation objects' event and notification sinks
// call no script. Finalizers that close or release COM
// objects hold one: such an object may still raise events, and no script
// may run while the collector sweeps.
class AutomationQuietScope {
public:
    AutomationQuietScope();
    ~AutomationQuietScope();
    AutomationQuietScope(const AutomationQuietScope&) = delete;
    AutomationQuietScope& operator=(const AutomationQuietScope&) = delete;
};
bool AutomationIsQuiet();

}  // namespace kelpo
