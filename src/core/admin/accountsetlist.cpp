/*
 * Selects every registered account set on the registry connection, ordered by id and keyed by
 * zt_sn, and adds a derived zt_place column. A null port shows as 5432.
 */
#include "core/admin/accountsetlist.h"

TSelect accountSetList()
{
    TSelect s;
    s.sql = QStringLiteral("select *,case when coalesce(zt_database,'')<>'' "
                           "then '服务器 '||coalesce(zt_host,'')||':'||coalesce(zt_port,5432)||'/'||zt_database "
                           "else 'data/'||coalesce(zt_dbname,'') end as zt_place from jxc_xtzt");
    s.order = {{QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("zt_sn");
    s.tables = {QStringLiteral("jxc_xtzt")};
    s.connection = kConnRegistry;
    return s;
}
