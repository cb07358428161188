#pragma once
// The lists of the partner, type, region, department and price-list windows as statements the
// list windows page through (core/db/pagedquery.h). The rows are those of listCustomers,
// listSuppliers ... of partners.h, partnertypes.h, departments.h and pricelist.h; the
// advanced search of the partner lists narrows them in the statement, with bound values.
#include "core/db/pagedquery.h"
#include "core/basicdata/partners.h"

// The customer list ("select a.*,b.kt_name as ktname ... order by a.id"): customers joined with
// their type; the AND of the non-empty fields of the advanced search, each a "contains" in any
// letter case (the type compared with the customer's stored kt_name).
TSelect customerList(const TPartnerSearch& search = {});
// Every supplier, disabled ones included, by id; the advanced search as for customers.
TSelect supplierList(const TPartnerSearch& search = {});
TSelect customerTypeList();
TSelect supplierTypeList();
TSelect regionList();
TSelect departmentList();
// A customer's quotes joined with their goods, by id.
TSelect customerQuoteList(const QString& khSn);
// The goods a quote can be made for: not disabled, without the pseudo goods, by number.
TSelect quotableGoodsList();
// The goods categories as the import wizard's tree reads them (key gc_key, parent gc_pid, text
// gc_name), in key order.
QString goodsClassTreeStatement();
