#include "shell/modules.h"

// The goods windows behind the main window's buttons.
void registerGoodsModules()
{
}
