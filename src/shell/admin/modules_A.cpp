#include "shell/modules.h"

void registerAdminModulesA()
{
}
