#include "shell/modules.h"

// The stock summary, the movement detail and the cost synchronisation behind the statistics panel.
void registerStockReportModules()
{
}
