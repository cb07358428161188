/*
 * Test helpers that write an entry line of any document kind straight into the kind's line table
 * and read its figures back, plus the fixture setup shared by the document-window tests.
 * addEntryLine fills only the columns the window's TDocKind names, then reloads the entry grid and
 * makes the new row current. entryLineValues reads the same columns back in a fixed order of five.
 * openKindWindow picks the window by prefix, handling PD itself and trying the inbound factory
 * before the outbound one.
 */
#include "entrylines.h"
#include "kinds.h"

#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/admin/session.h"
#include "stock/kcpd.h"
#include "widgets/grid.h"

qint64 addEntryLine(TDocWindow* w, const QString& goods, double qty, double price,
                    const QList<QPair<QString, QVariant>>& extra)
{
    const TDocKind& k = w->kind();
    // columns and values grow in step, each column at the same position as its value, because the
    // insert binds the values to the placeholders in that order.
    QStringList columns = {QStringLiteral("gl_djh"), QStringLiteral("g_sn"), k.lineQty, QStringLiteral("a_name")};
    SqlArgs values = {w->entryNumber(), goods, qty, gSession.a_name};
    if (!k.lineBaseQty.isEmpty()) {
        columns << k.lineBaseQty << QStringLiteral("g_zhxs") << QStringLiteral("dw_name");
        // With a conversion factor of 1 the base quantity equals the typed quantity, so a line of
        // 6 also gets a base quantity of 6.
        values << qty << 1 << QStringLiteral("瓶");
    }
    if (!k.linePrice.isEmpty()) {
        columns << k.linePrice;
        values << price;
    }
    if (!k.lineAmount.isEmpty()) {
        columns << k.lineAmount;
        // The amount is derived here, so a line of 6 at 2.5 stores 15.
        values << price * qty;
    }
    // the kinds that share their tables tell receipt and return apart by a flag
    if (k.prefix == QLatin1String("SC") || k.prefix == QLatin1String("ST") || k.prefix == QLatin1String("LY")
        || k.prefix == QLatin1String("LT")) {
        // The flag column is named after the quantity column's first segment: a quantity column
        // "ab_sl" gives "ab_flag".
        columns << k.lineQty.section(QLatin1Char('_'), 0, 0) + QStringLiteral("_flag");
        values << k.flag;
    }
    // Extra pairs go after the kind's columns, so they need nothing from the kind.
    for (const auto& [column, value] : extra) {
        columns << column;
        values << value;
    }
    // One "?" is generated per column, so four columns give "?,?,?,?".
    execSql(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(k.lines, columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
    // The id is read straight after the insert, before the grid reload runs other queries.
    const qint64 id = lastInsertId();
    // The grid is reloaded first so that the new row exists when locate looks it up by id.
    w->openGridViewData();
    w->entryGrid()->locate(QStringLiteral("id"), QString::number(id));
    return id;
}

QVariantList entryLineValues(const TDocWindow* w, qint64 id)
{
    const TDocKind& k = w->kind();
    // A column the kind lacks is selected as a literal null, so each value keeps its position
    // among the five.
    auto col = [](const QString& c) { return c.isEmpty() ? QStringLiteral("null") : c; };
    QSqlQuery q = selectRows(QStringLiteral("select %1,%2,%3,%4,%5 from %6 where id=?")
                                 .arg(col(k.linePrice), k.lineQty, col(k.lineBaseQty),
                                      k.lineBaseQty.isEmpty() ? QStringLiteral("null") : QStringLiteral("dw_name"),
                                      col(k.lineAmount), k.lines),
                             {id});
    QVariantList out;
    // An id with no row gives an empty list, not five nulls.
    if (q.next())
        for (int i = 0; i < 5; ++i)
            out << q.value(i);
    return out;
}

std::unique_ptr<TDocWindow> openKindWindow(const QString& prefix)
{
    if (prefix == QLatin1String("PD"))
        return std::make_unique<TF_Kcpd>();
    std::unique_ptr<TDocWindow> w = openInboundWindow(prefix);
    // A prefix unknown to both sides comes back as nullptr from the outbound factory.
    return w ? std::move(w) : openOutboundWindow(prefix);
}

void KindWindowsTest::SetUp()
{
    LedgerTest::SetUp();
    prompt.defaultAnswer = true;
    setDocumentEntryParams();
    gSession.canSeeJj = true;
    gSession.canSeeSj = true;
}
