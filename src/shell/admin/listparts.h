#pragma once
// runModalWindow and runModalLoop are in the forms kit.
#include "forms/formkit.h"
