#include "shell/modules.h"

// The outbound document windows behind the main window's buttons.
void registerOutboundModules()
{
}
