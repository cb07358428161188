#include "shell/modules.h"

// The receivables and payables windows behind the fifth panel.
void registerAccountsModules()
{
}
