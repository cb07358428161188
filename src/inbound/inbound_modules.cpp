#include "shell/modules.h"

// The inbound document windows behind the main window's buttons.
void registerInboundModules()
{
}
