#include "shell/modules.h"

void registerAdminModulesB()
{
}
