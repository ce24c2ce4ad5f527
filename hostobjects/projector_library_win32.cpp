// The whole library of the projector's engines, taken from the fixed order.
#include "corelib/classes.h"
#include "corelib/globals.h"
#include "corelib/registration_table.h"
#include "devices/desktop_toy_class.h"
#include "devices/directx_classes.h"
#include "medialib/classes.h"
#include "devices/mci_class.h"
#include "devices/sound_class.h"
#include "netlib/classes.h"
#include "syslib/classes.h"
#include "hostobjects/activex_control_class.h"
#include "hostobjects/application_class.h"
#include "hostobjects/flash_player_classes.h"
#include "hostobjects/form_class.h"
#include "hostobjects/host_functions.h"
#include "hostobjects/menu_class.h"
#include "hostobjects/player_library.h"
#include "hostobjects/splash_class.h"

namespace kelpo {

// Each group macro decides whether the steps that registration_order.def lists under that group go
// into this table. Here every group but Console is taken, so this table also gets the Network,
// Devices, Media and Projector steps that kPlayerLibrary skips.
#define KELPO_GROUP_Core KELPO_TAKE_STEP
#define KELPO_GROUP_System KELPO_TAKE_STEP
#define KELPO_GROUP_Network KELPO_TAKE_STEP
#define KELPO_GROUP_Devices KELPO_TAKE_STEP
#define KELPO_GROUP_Media KELPO_TAKE_STEP
#define KELPO_GROUP_Console KELPO_SKIP_STEP
#define KELPO_GROUP_Player KELPO_TAKE_STEP
#define KELPO_GROUP_Projector KELPO_TAKE_STEP
// The {nullptr, nullptr} row ends the table, so a reader can stop at the null step instead of
// needing a count.
const RegistrationStep kProjectorLibrary[] = {
#include "corelib/registration_order.def"
    {nullptr, nullptr}};

}  // namespace kelpo
