#include "shell/modules.h"

// The department issue window and the issue statistics.
void registerDeptIssueModules()
{
}
