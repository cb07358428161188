#include "shell/modules.h"

// The department return window and the returns-into-stock statistics.
void registerDeptReturnModules()
{
}
