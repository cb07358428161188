#include "core/ledger/bookscheck.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/basicdata/goods.h"
#include "core/ledger/ledger.h"
#include "core/db/nativedb.h"
#include "core/db/sqlquery.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

TLongCheckView& longCheckView()
{
    static TLongCheckView view;
    return view;
}

// Shows how far the check is, at most every tenth of a second; false once the user stopped it.
class CheckProgress
{
public:
    explicit CheckProgress(const QString& text) : m_text(text) { m_shown.start(); }
    ~CheckProgress()
    {
        if (longCheckView())
            longCheckView()(m_text, -1);
    }
    CheckProgress(const CheckProgress&) = delete;
    CheckProgress& operator=(const CheckProgress&) = delete;

    bool at(double percent)
    {
        if (m_stopped)
            return false;
        if (!longCheckView() || (m_shown.elapsed() < 100 && m_started))
            return true;
        m_started = true;
        m_shown.restart();
        m_stopped = !longCheckView()(m_text, std::clamp(int(percent), 0, 99));
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    QString m_text;
    QElapsedTimer m_shown;
    bool m_started = false;
    bool m_stopped = false;
};

TBooksCheck result(TBooksCheck::Status status, const QString& problem)
{
    TBooksCheck r;
    r.status = status;
    r.problem = problem;
    return r;
}

TBooksCheck stoppedCheck()
{
    return result(TBooksCheck::Status::Stopped, QStringLiteral("检查已停止。"));
}

// SQLite's integrity check: every page, every index against its table. Most of the time of the
// whole check on a big file.
TBooksCheck checkIntegrity(const QSqlDatabase& db, CheckProgress& progress, double from, double to)
{
    double pages = 1;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("pragma page_count")) && q.next())
            pages = std::max(1.0, q.value(0).toDouble());
    }
    // The engine takes some 900 steps a page of a book (measured on a million ledger rows); the
    // bar moves toward its end and waits there.
    constexpr int kSteps = 100000;
    const double expectedTicks = std::max(1.0, pages * 900.0 / kSteps);
    SqliteProgressHook hook(db, [&] { return progress.at(from + (to - from) * std::min(0.98, hook.ticks() / expectedTicks)); },
                            kSteps);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma integrity_check(20)"))) {
        if (hook.stopped() || progress.stopped())
            return stoppedCheck();
        return result(TBooksCheck::Status::Damaged, QStringLiteral("数据库文件无法读取：") + sqlFailure(q.lastError()).message());
    }
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    if (hook.stopped() || progress.stopped())
        return stoppedCheck();
    if (q.lastError().isValid())
        return result(TBooksCheck::Status::Damaged, QStringLiteral("数据库文件无法读取：") + sqlFailure(q.lastError()).message());
    if (found == QStringList{QStringLiteral("ok")})
        return {};
    return result(TBooksCheck::Status::Damaged,
                  QStringLiteral("数据库文件已损坏（页面或索引与数据表不一致），SQLite 的检查发现：\r\n") +
                      found.mid(0, 5).join(QStringLiteral("\r\n")) +
                      (found.size() > 5 ? QStringLiteral("\r\n……") : QString()));
}

bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance + 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// What does not add up, counted, with the first few places named.
struct Findings
{
    qint64 count = 0;
    QStringList examples;
    // A row whose name is looked up later (a server hands a walk's rows over one by one, and
    // another statement on the connection would end the walk).
    void addLater(qint64 id, QList<qint64>& later)
    {
        if (++count <= 3)
            later << id;
    }
    // The same with the figure that does not follow, named after the row.
    void addLater(qint64 id, const QString& figure, QList<QPair<qint64, QString>>& later)
    {
        if (++count <= 3)
            later << qMakePair(id, figure);
    }
    void add(const QString& where)
    {
        if (++count <= 3)
            examples << where;
    }
    // Adds what was found to out (nothing when nothing was).
    void addTo(QList<TBooksFinding>& out, const QString& what) const
    {
        if (count == 0)
            return;
        out << TBooksFinding{what.arg(count), examples, count > examples.size()};
    }
};

// A ledger row named by its document and date, looked up by its id (named: the row's document
// number and date by id).
QString rowOf(PreparedSql& named, qint64 id)
{
    QSqlQuery& q = named.exec({id});
    const bool found = q.next();
    const QString djh = found ? q.value(0).toString() : QString();
    const QString date = found ? q.value(1).toString() : QString();
    q.finish();
    const QString doc = djh.isEmpty() ? QStringLiteral("期初行") : QStringLiteral("单据 ") + djh;
    return QStringLiteral("%1 %2，第 %3 行").arg(doc, date.left(10)).arg(id);
}

// A rounding of the stock and of the value may be to whole units (the decimals parameters may have
// changed since a row was written): a figure off by more than that does not follow.
constexpr double kRounding = 0.5;

bool checkStockLedger(const QSqlDatabase& db, CheckProgress& progress, double from, double to, Findings& rows,
                      Findings& goods)
{
    const QStringList items = PreparedSql(QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn<>? order by g_sn"), db)
                                  .column<QString>({kPseudoGoodsSn});
    // the fewest columns: a book of a million rows is read whole
    PreparedSql walk(QStringLiteral("select id,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                    "where g_sn=? order by gl_kdrq,id"),
                     db);
    PreparedSql named(QStringLiteral("select gl_djh,gl_kdrq from jxc_goodslist where id=?"), db);
    PreparedSql record(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), db);
    for (int i = 0; i < items.size(); ++i) {
        if (!progress.at(from + (to - from) * i / items.size()))
            return false;
        const QString& g = items.at(i);
        bool first = true;
        double stock = 0;
        double average = 0;
        QList<QPair<qint64, QString>> later;
        QSqlQuery& q = walk.exec({g});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const double qty = q.value(2).toDouble();
            const double before = q.value(3).toDouble();
            const double after = q.value(4).toDouble();
            average = q.value(5).toDouble();
            const double value = q.value(6).toDouble();
            // The first row opens the goods item's ledger (a carried-forward row holds its whole
            // stock as before and as movement): nothing before it to follow from.
            const char* figure = nullptr;
            if (!first && !near(before, stock, 0))
                figure = "上期数量";
            else if (!first && !near(after, before + stockLedgerSign(q.value(1).toString()) * qty, kRounding))
                figure = "结存数量";
            else if (!near(value, average * after, kRounding))
                figure = "结存金额";
            if (figure)
                rows.addLater(id, QString::fromUtf8(figure), later);
            stock = after;
            first = false;
        }
        q.finish();
        for (const auto& [id, figure] : later)
            rows.examples << QStringLiteral("商品 ") + g + QLatin1Char(' ') + rowOf(named, id) + QStringLiteral("的") + figure;
        if (first)
            continue;
        QSqlQuery& r = record.exec({g});
        if (r.next() && (!near(r.value(0).toDouble(), stock, 1e-6) || !near(r.value(1).toDouble(), average, 1e-6)))
            goods.add(QStringLiteral("商品 %1 的库存 %2、成本均价 %3，台帐最后一行为 %4、%5")
                          .arg(g, numberText(r.value(0).toDouble()), numberText(r.value(1).toDouble()), numberText(stock),
                               numberText(average)));
        r.finish();
    }
    return true;
}

bool checkPartnerLedger(const QSqlDatabase& db, CheckProgress& progress, double from, double to, Findings& rows,
                        Findings& partners)
{
    QList<QPair<QString, QString>> list;
    {
        QSqlQuery q = selectRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk order by 1,2"), {}, db);
        while (q.next())
            list << qMakePair(q.value(0).toString(), q.value(1).toString());
    }
    PreparedSql walk(QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                    "order by k_rq,id"),
                     db);
    PreparedSql named(QStringLiteral("select gl_djh,k_rq from jxc_ysyfk where id=?"), db);
    PreparedSql customer(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), db);
    PreparedSql supplier(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), db);
    for (int i = 0; i < list.size(); ++i) {
        if (!progress.at(from + (to - from) * i / list.size()))
            return false;
        const auto& [kind, code] = list.at(i);
        const QString who = (kind == QLatin1String("kh") ? QStringLiteral("客户 ")
                             : kind == QLatin1String("ghs") ? QStringLiteral("供货商 ")
                                                             : kind + QLatin1Char(' ')) +
                            code;
        double balance = 0;
        bool any = false;
        QList<qint64> later;
        QSqlQuery& q = walk.exec({kind, code});
        while (q.next()) {
            const double stored = q.value(4).toDouble();
            if (!near(stored, q.value(1).toDouble() + balance + q.value(2).toDouble() - q.value(3).toDouble(), 1e-6))
                rows.addLater(q.value(0).toLongLong(), later);
            balance = stored;
            any = true;
        }
        q.finish();
        for (const qint64 id : later)
            rows.examples << who + QLatin1Char(' ') + rowOf(named, id);
        PreparedSql* master = kind == QLatin1String("kh") ? &customer : kind == QLatin1String("ghs") ? &supplier : nullptr;
        if (!any || !master)
            continue;
        QSqlQuery& r = master->exec({code});
        if (r.next() && !near(r.value(0).toDouble(), balance, 1e-6))
            partners.add(QStringLiteral("%1 的往来余额 %2，往来帐最后一行为 %3")
                             .arg(who, numberText(r.value(0).toDouble()), numberText(balance)));
        r.finish();
    }
    return true;
}

TBooksCheck ledgersOf(const QSqlDatabase& db, CheckProgress& progress, double from)
{
    Findings stockRows, goods, partnerRows, partners;
    const double middle = from + (100 - from) * 0.8;
    try {
        if (!checkStockLedger(db, progress, from, middle, stockRows, goods) ||
            !checkPartnerLedger(db, progress, middle, 100, partnerRows, partners))
            return stoppedCheck();
    } catch (const DbError& e) {
        return result(TBooksCheck::Status::Damaged, QStringLiteral("帐目无法读取：") + e.message());
    }
    TBooksCheck r;
    stockRows.addTo(r.findings, QStringLiteral("库存台帐有 %1 行的结存数字与前一行接不上"));
    goods.addTo(r.findings, QStringLiteral("%1 个商品的库存或成本均价与其库存台帐最后一行不符"));
    partnerRows.addTo(r.findings, QStringLiteral("往来帐有 %1 行的累计余额与前一行接不上"));
    partners.addTo(r.findings, QStringLiteral("%1 个客户或供货商的往来余额与其往来帐最后一行不符"));
    if (r.findings.isEmpty())
        return {};
    r.status = TBooksCheck::Status::Unbalanced;
    r.problem = QStringLiteral("帐目对不上（数据库文件可能是在程序运行中或异常退出后单独复制的，只有一部分写入了最新的数据）：\r\n") +
                r.findingsText();
    return r;
}

} // namespace

QString TBooksFinding::text(qsizetype named) const
{
    named = std::clamp<qsizetype>(named, 0, places.size());
    if (named == 0)
        return what;
    return what + QStringLiteral("（如") + places.mid(0, named).join(QStringLiteral("；")) +
           (morePlaces || named < places.size() ? QStringLiteral("……") : QString()) + QStringLiteral("）");
}

QString TBooksCheck::findingsText() const
{
    QStringList lines;
    for (const TBooksFinding& f : findings)
        lines << f.text();
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("；\r\n")) + QStringLiteral("。");
}

QString TBooksCheck::findingsIn(qsizetype room) const
{
    const QString end = QStringLiteral("。");
    const QString more = QStringLiteral("；……。"); // what ends the text when findings are left out
    QString out;
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QString tail = i == findings.size() - 1 ? end : more;
        const QString whole = (i == 0 ? QString() : QStringLiteral("；")) + findings.at(i).text();
        if (out.size() + whole.size() + tail.size() <= room) {
            out += whole;
            continue;
        }
        if (i > 0)
            return out + more;
        // the first with fewer of its places; at the least what it found
        qsizetype named = findings.at(0).places.size();
        do {
            out = findings.at(0).text(--named);
        } while (named > 0 && out.size() + tail.size() > room);
        return out + tail;
    }
    return out + end;
}

TLongCheckView setLongCheckView(TLongCheckView view)
{
    return std::exchange(longCheckView(), std::move(view));
}

TBooksCheck checkBooks(const QSqlDatabase& db)
{
    CheckProgress progress(QStringLiteral("正在检查帐套数据（数据库文件和帐目），请稍候……"));
    if (isPostgres(db))
        return ledgersOf(db, progress, 0);
    // The check reads every page, the ledgers in the order of their index: through the file
    // mapped into memory that takes half the time of reading it page by page.
    QString mapped;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("pragma mmap_size")) && q.next())
            mapped = q.value(0).toString();
        q.finish();
        q.exec(QStringLiteral("pragma mmap_size=1073741824"));
    }
    const double from = 55;
    TBooksCheck r = checkIntegrity(db, progress, 0, from);
    if (r.ok())
        r = ledgersOf(db, progress, from);
    QSqlQuery q(db);
    q.exec(QStringLiteral("pragma mmap_size=") + (mapped.isEmpty() ? QStringLiteral("0") : mapped));
    return r;
}

TBooksCheck checkLedgers(const QSqlDatabase& db)
{
    CheckProgress progress(QStringLiteral("正在核对帐目，请稍候……"));
    return ledgersOf(db, progress, 0);
}
