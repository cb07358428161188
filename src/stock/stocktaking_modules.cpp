#include "shell/modules.h"

// The stocktaking window behind the stock panel.
void registerStocktakingModules()
{
}
