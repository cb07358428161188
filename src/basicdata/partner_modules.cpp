#include "shell/modules.h"

// The customer, supplier and department windows behind the main window's buttons.
void registerPartnerModules()
{
}
