#include "shell/modules.h"

// The stock query, the day's reminders, the document query, the statements and the profit and cost statistics.
void registerStockQueryModules()
{
}
