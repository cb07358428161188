/*
 * Reads and writes the lowest-id row of jxc_company.
 */
#include "core/admin/company.h"

TRecord loadCompany()
{
    return readRecord(QStringLiteral("select c_name,c_jc,c_tele,c_lxr,c_address from jxc_company order by id limit 1"))
        .value_or(TRecord());
}

void saveCompany(const TRecord& values)
{
    TRecord trimmed;
    for (const QString& c : values.columns())
        trimmed.set(c, values.text(c).trimmed());
    TWriteUnit w({QStringLiteral("jxc_company")});
    // When the update touches no row the table is empty, so the trimmed record is inserted
    // instead, inside the same write unit.
    if (updateRecord(QStringLiteral("jxc_company"), trimmed, QStringLiteral("id=(select min(id) from jxc_company)")) == 0)
        insertRecord(QStringLiteral("jxc_company"), trimmed);
    w.commit();
}
