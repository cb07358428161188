#pragma once
// The account-set window's list of registered sets (jxc_xtzt of the registry database).
#include "core/db/pagedquery.h"

// Every column of jxc_xtzt, by id, found again by zt_sn; on the registry connection. zt_place
// tells where each set lives: "data/<file>" for a file set, "host:port/database" for a server set.
TSelect accountSetList();
