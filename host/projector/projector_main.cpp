// The projector's entry point.
#include <windows.h>

#include "host/projector/projector_app.h"
#include "host/projector/host_objects.h"

// Host objects are installed before the application object exists. Run's result becomes the
// process exit code.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    kelpo::InstallHostObjects();
    kelpo::CProjectorApp application;
    return application.Run();
}
