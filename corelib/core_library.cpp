// The core library's registration table, taken from the fixed order.
#include "corelib/core_library.h"

#include "corelib/classes.h"
#include "corelib/globals.h"
#include "corelib/registration_table.h"

namespace kelpo {

// Only the Core group maps to KELPO_TAKE_STEP and every other group maps to KELPO_SKIP_STEP, so
// this table is built from just the Core entries of registration_order.def.
#define KELPO_GROUP_Core KELPO_TAKE_STEP
#define KELPO_GROUP_System KELPO_SKIP_STEP
#define KELPO_GROUP_Network KELPO_SKIP_STEP
#define KELPO_GROUP_Devices KELPO_SKIP_STEP
#define KELPO_GROUP_Media KELPO_SKIP_STEP
#define KELPO_GROUP_Console KELPO_SKIP_STEP
#define KELPO_GROUP_Player KELPO_SKIP_STEP
#define KELPO_GROUP_Projector KELPO_SKIP_STEP
// The steps keep the order they have in registration_order.def, and a {nullptr, nullptr} entry
// follows the last one.
const RegistrationStep kCoreLibrary[] = {
#include "corelib/registration_order.def"
    {nullptr, nullptr}};

}  // namespace kelpo
