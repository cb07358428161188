/*
 * Keeps the set's note in the lowest-id row of jxc_bqjl: loading reads that row's text, and saving
 * updates that row or inserts one when the table is empty.
 */
#include "core/admin/notepad.h"

#include "core/db/sqlquery.h"

QString loadNoteText()
{
    return PreparedSql(QStringLiteral("select bq_txt from jxc_bqjl order by id limit 1")).value<QString>({}, QString());
}

void saveNoteText(const QString& text)
{
    TWriteUnit w({QStringLiteral("jxc_bqjl")});
    // Only the lowest-id row is ever read or written, so any later rows stay as they are.
    const std::optional<qint64> id = PreparedSql(QStringLiteral("select id from jxc_bqjl order by id limit 1")).optional<qint64>();
    if (id)
        PreparedSql(QStringLiteral("update jxc_bqjl set bq_txt=? where id=?")).exec({text, *id});
    else
        PreparedSql(QStringLiteral("insert into jxc_bqjl (bq_txt) values (?)")).exec({text});
    w.commit();
}
