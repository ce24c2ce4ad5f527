// The command line's registration table, taken from the fixed order.
#include "tools/kelpo/command_line_library.h"

#include "corelib/classes.h"
#include "corelib/globals.h"
#include "corelib/registration_table.h"
#include "syslib/classes.h"
#ifdef _WIN32
#include "devices/desktop_toy_class.h"
#include "devices/directx_classes.h"
#include "medialib/classes.h"
#include "devices/mci_class.h"
#include "devices/sound_class.h"
#include "netlib/classes.h"
#include "syslib/message_pump_win32.h"
#include "host/framework/print_preview.h"
#include "medialib/printer_job_win32.h"
#endif

namespace kelpo {

// Each group named in registration_order.def maps to KELPO_TAKE_STEP or KELPO_SKIP_STEP. Only the
// Player and Projector groups are skipped, so their steps never reach this table.
#define KELPO_GROUP_Core KELPO_TAKE_STEP
#define KELPO_GROUP_System KELPO_TAKE_STEP
#define KELPO_GROUP_Network KELPO_TAKE_STEP
#define KELPO_GROUP_Devices KELPO_TAKE_STEP
#define KELPO_GROUP_Media KELPO_TAKE_STEP
#define KELPO_GROUP_Console KELPO_TAKE_STEP
#define KELPO_GROUP_Player KELPO_SKIP_STEP
#define KELPO_GROUP_Projector KELPO_SKIP_STEP
// The entries come from the order file in its fixed order, and the pair of nulls closes the table.
// SetDefaultRegistration is given the table as a whole.
const RegistrationStep kLibraries[] = {
#include "corelib/registration_order.def"
    {nullptr, nullptr}};

void InstallLibraries() {
    SetDefaultRegistration(kLibraries);
#ifdef _WIN32
    // Only the show member is set here; the port's other members keep their defaults.
    PrintPreviewPort preview;
    preview.show = framework::RunPrintPreview;
    SetPrintPreviewPort(preview);
#endif
}

}  // namespace kelpo
