#pragma once
// The company row of an account set (the first row of jxc_company).
#include "core/db/sqlquery.h"

// c_name, c_jc, c_tele, c_lxr and c_address of the first row (empty record when there is none).
TRecord loadCompany();
// Writes the record's columns, texts trimmed, into the first row, or adds the row when there is
// none; one transaction.
void saveCompany(const TRecord& values);
