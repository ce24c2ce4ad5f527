// The Windows tests of the device library run their scripts with its
// classes registered after the core library.
#include "devices/mci_class.h"
#include "devices/sound_class.h"
#include "runtime/registration.h"

namespace kelpo {
namespace {

void RegisterDeviceClasses(ScriptContext* context) {
    RegisterMciClass(context);
    RegisterSoundClass(context);
}

const bool kRegistered = (SetExtraRegistration(RegisterDeviceClasses), true);

}  // namespace
}  // namespace kelpo
