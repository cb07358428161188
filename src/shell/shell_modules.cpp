#include "shell/modules.h"

void registerShellModules()
{
}
