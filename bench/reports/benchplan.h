#pragma once
// The plan of a statement as the engine gives it: SQLite's EXPLAIN QUERY PLAN with the values
// bound; on a server EXPLAIN with the values as literals (the server prepares no explain, so the
// plan is the one of those values, as a custom plan of the prepared statement would be).
#include "core/db/dbo.h"
#include "core/db/dialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

// The plan's lines; false with the engine's message in *error when it gave none.
inline bool statementPlan(const QString& sql, const SqlArgs& args, QStringList* lines, QString* error)
{
    const bool server = isPostgres(accountDb());
    QSqlQuery plan(accountDb());
    bool ran = false;
    if (server) {
        QString text;
        int next = 0;
        for (QChar c : sql) {
            if (c == u'?' && next < args.size()) {
                QSqlField f(QString(), args.at(next).metaType());
                f.setValue(args.at(next++));
                text += accountDb().driver()->formatValue(f);
            } else {
                text += c;
            }
        }
        ran = plan.exec(QStringLiteral("explain ") + text);
    } else {
        plan.prepare(QStringLiteral("explain query plan ") + sql);
        for (const QVariant& v : args)
            plan.addBindValue(v);
        ran = plan.exec();
    }
    if (!ran) {
        *error = plan.lastError().text();
        return false;
    }
    while (plan.next())
        *lines << plan.value(server ? 0 : 3).toString();
    return true;
}
