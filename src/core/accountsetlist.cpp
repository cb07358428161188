/*
 * Selects every jxc_xtzt row on the registry connection, ordered by id and found again by zt_sn.
 */
#include "core/accountsetlist.h"

TSelect accountSetList()
{
    TSelect s;
    s.sql = QStringLiteral("select * from jxc_xtzt");
    s.order = {{QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("zt_sn");
    s.tables = {QStringLiteral("jxc_xtzt")};
    s.connection = kConnRegistry;
    return s;
}
