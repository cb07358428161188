#include "core/ledger/costsync.h"

#include "core/db/dbo.h"
#include "core/common/rounding.h"
#include "core/db/sqlquery.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace {

const QString kPseudoGoods = QStringLiteral("00000000");

// A source-document line table and how its cost is written. Lines carry their price per line
// unit and their quantity in line units: the base-unit cost is multiplied by the line's factor,
// so that a line in an extra unit gets its own price and the amount of its base quantity.
struct SourceLines
{
    const char* kind;
    const char* table;
    const char* price;
    const char* amount;
    const char* qty;
    const char* goods;  // the column matched with the goods
    bool hasFactor;     // g_zhxs on the line
};

// Sales and sales returns hold the cost beside the sale price; the others hold it as the price.
// The tables without a window here exist only in books brought over from elsewhere.
const SourceLines kSourceLines[] = {
    {"xs", "jxc_lsxssp", "ls_cbj", "ls_zcb", "ls_sl", "g_sn", true},
    {"xt", "jxc_xsthsp", "th_cbj", "th_zcb", "th_sl", "g_sn", true},
    {"ly", "jxc_bmlysp", "ly_dj", "ly_zje", "ly_sl", "g_sn", true},
    {"lt", "jxc_bmlysp", "ly_dj", "ly_zje", "ly_sl", "g_sn", true},
    {"bs", "jxc_bssp", "bs_dj", "bs_zje", "bs_sl", "g_sn", false},
    {"by", "jxc_bysp", "by_dj", "by_zje", "by_sl", "g_sn", false},
    {"jh", "jxc_khjhsp", "jh_dj", "jh_zje", "jh_sl", "g_sn", false},
    {"hh", "jxc_khjhsp", "jh_dj", "jh_zje", "jh_sl", "g_sn", false},
    {"pl", "jxc_scjgdpl", "pl_dj", "pl_zcb", "pl_zsl", "pl_gsn", false},
    {"wp", "jxc_wfjgdpl", "pl_dj", "pl_zcb", "pl_zsl", "pl_gsn", false},
    {"wt", "jxc_wftzdpl", "pl_dj", "pl_zcb", "pl_zsl", "pl_gsn", false},
};

// A stored average (gl_pjjj, g_pjjj) as the cost reads it: through its text, so that a value
// reads as it always has ("" is none).
struct Average
{
    enum State : quint8 { None, Number, Text };
    State state = None;
    double value = 0; // the number, or the text's number

    static Average of(const QVariant& v)
    {
        Average a;
        if (v.isNull() || !v.isValid())
            return a;
        if (v.typeId() == QMetaType::Double) {
            a.state = Number;
            a.value = v.toDouble();
            return a;
        }
        const QString t = variantText(v);
        if (!t.isEmpty()) {
            a.state = Text;
            a.value = t.toDouble();
        }
        return a;
    }
    // The same of a walk's column, without a QVariant for a number or a null.
    static Average of(const TRowWalk& row, int column)
    {
        if (row.isReal(column)) {
            Average a;
            a.state = Number;
            a.value = row.real(column);
            return a;
        }
        return row.isNull(column) ? Average() : of(row.value(column));
    }
    bool present() const { return state != None; }
    // QVariant::toDouble of the stored value
    double number() const { return value; }
};

// The ledger row as the walk reads it, small: a year of rows is held at once.
struct Row
{
    qint64 id = 0;
    double stored = 0; // the cost it holds: gl_cbj of a sale or sales return, else gl_dj
    Average average;
    int date = 0;   // rank of its date text among the dates read
    int number = 0; // index of its document number (when the documents are rewritten)
    qint8 flag = 0; // the code of its kind flag (rowColumns)
};

// What the walk needs to know of a kind flag.
struct Flag
{
    bool isNull = false;
    bool opening = false;  // "qc"
    bool outbound = false; // a kind whose cost is synchronised
    bool sale = false;     // "xs", "xt": the cost beside the sale price
    bool dept = false;     // "ly", "lt": the cost as price and in the cost columns
    int lines = -1;        // its source lines in kSourceLines
};

// What the goods record says of the cost: fixed at g_jj, and its own average.
struct GoodsCost
{
    std::optional<double> fixed;
    Average own;
};

// Where a goods item's walk starts: the last day before the period that has rows (its rows answer
// the first rows' cost), and the last row before that day that is not an opening row.
struct WalkStart
{
    QString lastDay; // null: no row before the period
    bool hasNonQc = false;
    Average nonQc;
};

// One synchronisation: the goods' rows read (each goods item by its index, or for many goods the
// whole period in one pass), each goods item's costs worked out in memory in date order, and the
// changes held and written in sets at the end.
class CostSync
{
public:
    explicit CostSync(bool rewriteDocuments);
    void run(const QStringList& goods, const QString& fromDate, const TCostSyncProgress& progress);

private:
    void readGoods(const QStringList& goods, const QString& fromDate);
    void readRowsOnePass(const QString& fromDate);
    void readRowsByGoods(int goods, const QString& start);
    void takeRow(const TRowWalk& row, std::vector<Row>& rows);
    // The goods item of a text: its place in the goods list, -1 for one not listed.
    int goodsOf(const QString& goods) const;
    int goodsOf(const TRowWalk& row, int column);
    void rankDates();
    void walk(int goods, std::vector<Row>& rows);
    // The average the cost just before row i is read from, as the ledger stands: the walk's answer
    // to getCostPriceExcluding(goods, date, id), read from the rows in memory (nullptr: none).
    const Average* costBefore(const std::vector<Row>& rows, int i, int groupStart, int groupEnd,
                              const WalkStart& start) const;
    double costOf(const Average& a);
    QString rowColumns(const QString& alias) const;
    void writeLines();

    bool m_rewrite;
    QStringList m_goodsList;
    TTextNumbers m_goodsIndex; // the goods listed first, in their order; other codes seen after
    std::vector<GoodsCost> m_costs;
    std::vector<WalkStart> m_starts;
    std::vector<std::vector<Row>> m_rows;
    // texts read once: dates (ranked in their order after reading), numbers, flags
    TTextNumbers m_dates;
    std::vector<int> m_rank;
    int m_fromRank = 0; // the first rank on or after the period's start
    TTextNumbers m_numbers;
    std::vector<Flag> m_flags; // by the code rowColumns gives the flag
    // the cost of a number as last worked out
    double m_lastValue = 0;
    double m_lastCost = 0;
    bool m_hasLast = false;

    // The costs of every kind in one pass over the rows in id order (a page of the ledger is
    // written once, not once per kind): a sale or sales return (1) holds its cost beside the sale
    // price and its profit, a department issue or return (2) as its price and in the cost columns,
    // any other kind (3) as its price. A column a kind does not write is set to itself.
    enum CostKind { SaleCost = 1, DeptCost = 2, PriceCost = 3 };
    TSetUpdate m_setCosts{QStringLiteral("jxc_goodslist"), QStringLiteral("id"),
                          {QMetaType::LongLong, QMetaType::Double, QMetaType::Int},
                          QStringLiteral("gl_dj=case when v.column3=1 then gl_dj else v.column2 end,"
                                         "gl_zje=case when v.column3=1 then gl_zje else gl_sl*v.column2 end,"
                                         "gl_cbj=case when v.column3=3 then gl_cbj else v.column2 end,"
                                         "gl_zcb=case when v.column3=3 then gl_zcb else gl_sl*v.column2 end,"
                                         "gl_lr=case when v.column3=1 then gl_zje-gl_sl*v.column2 else gl_lr end")};
    TSetUpdate m_setAverage{QStringLiteral("jxc_goodslist"), QStringLiteral("id"), {QMetaType::LongLong, QMetaType::Double},
                            QStringLiteral("gl_pjjj=v.column2,gl_kczje=gl_kc*v.column2")};
    TSetUpdate m_setGoodsAverage{QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), {QMetaType::QString, QMetaType::Double},
                                 QStringLiteral("g_pjjj=v.column2,g_hyj=g_kc*v.column2")};
    // the cost each source line takes, by line table, then document and goods item (the last
    // row's cost)
    QHash<int, QHash<quint64, double>> m_lineCosts;
};

quint64 lineKey(int number, int goods)
{
    return (quint64(quint32(number)) << 32) | quint32(goods);
}

CostSync::CostSync(bool rewriteDocuments) : m_rewrite(rewriteDocuments)
{
    // the flag codes of rowColumns: NULL, "qc", any other, then the synchronised kinds
    Flag none;
    none.isNull = true;
    Flag opening;
    opening.opening = true;
    m_flags = {none, opening, Flag()};
    for (const QString& k : costSyncKinds()) {
        Flag f;
        f.outbound = true;
        f.sale = k == QLatin1String("xs") || k == QLatin1String("xt");
        f.dept = k == QLatin1String("ly") || k == QLatin1String("lt");
        for (int t = 0; t < int(std::size(kSourceLines)); ++t) {
            if (k == QLatin1String(kSourceLines[t].kind)) {
                f.lines = t;
                break;
            }
        }
        m_flags.push_back(f);
    }
}

// id, g_sn, the flag's code, gl_djh (when the documents are rewritten), gl_kdrq, gl_dj, gl_cbj,
// gl_pjjj. The flag comes as a number and the number only when needed: every text column read
// costs, and a year is half a million rows.
QString CostSync::rowColumns(const QString& alias) const
{
    QString flag = QStringLiteral("case when %1gl_flag is null then 0 when %1gl_flag='qc' then 1").arg(alias);
    const QStringList& kinds = costSyncKinds();
    for (int i = 0; i < kinds.size(); ++i)
        flag += QStringLiteral(" when %1gl_flag='%2' then %3").arg(alias, kinds.at(i)).arg(i + 3);
    flag += QStringLiteral(" else 2 end");
    return QStringLiteral("%1id,%1g_sn,%2,%3,%1gl_kdrq,%1gl_dj,%1gl_cbj,%1gl_pjjj")
        .arg(alias, flag, m_rewrite ? alias + QStringLiteral("gl_djh") : QStringLiteral("null"));
}

// A row of rowColumns into the goods' rows.
void CostSync::takeRow(const TRowWalk& row, std::vector<Row>& rows)
{
    Row r;
    r.id = row.integer(0);
    if (m_rewrite)
        r.number = m_numbers.numberOf(row, 3);
    r.date = m_dates.numberOf(row, 4); // ranked once every row is read
    r.flag = qint8(row.integer(2));
    // as fromSql<double>: null is 0
    const int stored = m_flags[r.flag].sale ? 6 : 5;
    r.stored = row.isReal(stored) ? row.real(stored) : fromSql<double>(row.value(stored));
    r.average = Average::of(row, 7);
    rows.push_back(r);
}

int CostSync::goodsOf(const QString& goods) const
{
    const int g = m_goodsIndex.find(goods);
    return g < int(m_goodsList.size()) ? g : -1;
}

int CostSync::goodsOf(const TRowWalk& row, int column)
{
    const int g = m_goodsIndex.numberOf(row, column);
    return g < int(m_goodsList.size()) ? g : -1;
}

void CostSync::readGoods(const QStringList& goods, const QString& fromDate)
{
    SqlArgs names;
    QList<SqlArgs> periods;
    for (const QString& g : goods) {
        if (g == kPseudoGoods || m_goodsIndex.find(g) >= 0)
            continue;
        m_goodsIndex.add(g);
        m_goodsList << g;
        names << g;
        periods << SqlArgs{g, fromDate};
    }
    m_costs.resize(m_goodsList.size());
    m_starts.resize(m_goodsList.size());
    m_rows.resize(m_goodsList.size());
    // the first record of a number, as a lookup by number finds it
    QSet<QString> seen;
    readForSets(QStringLiteral("select g_sn,g_gdcbj,g_jj,g_pjjj from jxc_goods where g_sn in (%1) order by id"), names,
                [&](const TSqlRow& r) {
                    const QString g = r.get<QString>(0);
                    if (seen.contains(g))
                        return;
                    seen.insert(g);
                    const int i = goodsOf(g);
                    if (i < 0)
                        return;
                    GoodsCost& c = m_costs[i];
                    if (isParamOn(r.get<QString>(1)))
                        c.fixed = roundMoney(r.raw(2).toDouble());
                    c.own = Average::of(r.raw(3));
                });
    // the last day before the period, one backwards seek per goods item
    QList<SqlArgs> lastDays;
    readForValueRows(QStringLiteral("select g.column1,(select x.gl_kdrq from jxc_goodslist x where x.g_sn=g.column1 and "
                                    "x.gl_kdrq<g.column2 order by x.gl_kdrq desc,x.id desc limit 1) from (values %1) g"),
                     {QMetaType::QString, QMetaType::QString}, periods, [&](const TSqlRow& r) {
                         const int i = goodsOf(r.get<QString>(0));
                         if (r.raw(1).isNull() || i < 0)
                             return;
                         m_starts[i].lastDay = r.raw(1).toString();
                         lastDays << SqlArgs{r.get<QString>(0), r.raw(1).toString()};
                     });
    readForValueRows(QStringLiteral("select g.column1,x.gl_pjjj from (values %1) g join jxc_goodslist x on x.id="
                                    "(select y.id from jxc_goodslist y where y.g_sn=g.column1 and y.gl_kdrq<g.column2 "
                                    "and y.gl_flag<>'qc' order by y.gl_kdrq desc,y.id desc limit 1)"),
                     {QMetaType::QString, QMetaType::QString}, lastDays, [&](const TSqlRow& r) {
                         const int i = goodsOf(r.get<QString>(0));
                         if (i < 0)
                             return;
                         WalkStart& s = m_starts[i];
                         s.hasNonQc = true;
                         s.nonQc = Average::of(r.raw(1));
                     });
}

void CostSync::readRowsOnePass(const QString& fromDate)
{
    // the period in one pass (the rows come as the date index holds them), sorted out by goods here
    {
        TRowWalk row(QStringLiteral("select ") + rowColumns(QString()) + QStringLiteral(" from jxc_goodslist where gl_kdrq>=?"),
                     {fromDate});
        while (row.next()) {
            const int goods = goodsOf(row, 1);
            if (goods >= 0)
                takeRow(row, m_rows[goods]);
        }
    }
    // and each goods item's rows of its last day before the period
    QList<SqlArgs> lastDays;
    for (int g = 0; g < int(m_goodsList.size()); ++g) {
        if (!m_starts[g].lastDay.isNull())
            lastDays << SqlArgs{m_goodsList.at(g), m_starts[g].lastDay};
    }
    walkForValueRows(QStringLiteral("select ") + rowColumns(QStringLiteral("x."))
                         + QStringLiteral(" from (values %1) g join jxc_goodslist x on x.g_sn=g.column1 and x.gl_kdrq=g.column2"),
                     {QMetaType::QString, QMetaType::QString}, lastDays,
                     [this](const TRowWalk& row) {
                         const int goods = goodsOf(row, 1);
                         if (goods >= 0)
                             takeRow(row, m_rows[goods]);
                     });
}

void CostSync::readRowsByGoods(int goods, const QString& start)
{
    TRowWalk row(QStringLiteral("select ") + rowColumns(QString())
                     + QStringLiteral(" from jxc_goodslist where g_sn=? and gl_kdrq>=? order by gl_kdrq,id"),
                 {m_goodsList.at(goods), start});
    while (row.next())
        takeRow(row, m_rows[goods]);
}

void CostSync::rankDates()
{
    // the dates in their text order: rows compare by rank from here on
    const QStringList& dates = m_dates.texts();
    std::vector<int> order(dates.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&dates](int a, int b) { return QString::compare(dates.at(a), dates.at(b)) < 0; });
    m_rank.assign(dates.size(), 0);
    for (int r = 0; r < int(order.size()); ++r)
        m_rank[order[r]] = r;
}

const Average* CostSync::costBefore(const std::vector<Row>& rows, int i, int groupStart, int groupEnd,
                                    const WalkStart& start) const
{
    const Row& r = rows.at(i);
    const int n = int(rows.size());
    // the latest other row up to its date: on its own date when it shares it, else the day before
    int dayStart = -1;
    int dayEnd = -1;
    if (groupEnd - groupStart > 1) {
        dayStart = groupStart;
        dayEnd = groupEnd;
    } else if (groupStart > 0) {
        dayEnd = groupStart;
        dayStart = dayEnd - 1;
        while (dayStart > 0 && rows.at(dayStart - 1).date == rows.at(dayEnd - 1).date)
            --dayStart;
    }
    // the last row of that day entered before this one
    for (int j = dayEnd - 1; j >= dayStart && dayStart >= 0; --j) {
        if (rows.at(j).id < r.id) {
            if (rows.at(j).average.present())
                return &rows.at(j).average;
            break;
        }
    }
    // the last earlier row that is not an opening row
    bool found = false;
    for (int j = groupStart - 1; j >= 0; --j) {
        const Flag& f = m_flags[rows.at(j).flag];
        if (!f.isNull && !f.opening) {
            if (rows.at(j).average.present())
                return &rows.at(j).average;
            found = true;
            break;
        }
    }
    if (!found && start.hasNonQc && start.nonQc.present())
        return &start.nonQc;
    // the last earlier row, the last row up to the date, the first later row
    for (const int j : {groupStart - 1, groupEnd - 1, groupEnd}) {
        if (j >= 0 && j < n && rows.at(j).average.present())
            return &rows.at(j).average;
    }
    return nullptr;
}

double CostSync::costOf(const Average& a)
{
    if (a.state == Average::None)
        return roundMoney(0);
    if (a.state == Average::Text)
        return roundMoney(a.value);
    // a number reads through its text, as the ledger's value is shown and typed
    if (!m_hasLast || std::memcmp(&a.value, &m_lastValue, sizeof a.value) != 0) {
        m_lastValue = a.value;
        m_lastCost = roundMoney(numberText(a.value).toDouble());
        m_hasLast = true;
    }
    return m_lastCost;
}

void CostSync::walk(int goods, std::vector<Row>& rows)
{
    const GoodsCost& info = m_costs[goods];
    const WalkStart& start = m_starts[goods];
    int groupStart = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (i > 0 && rows.at(i).date != rows.at(i - 1).date)
            groupStart = i;
        Row& r = rows[i];
        const Flag& f = m_flags[r.flag];
        if (r.date < m_fromRank || !f.outbound)
            continue;
        double c = 0;
        if (info.fixed) {
            c = *info.fixed;
        } else {
            int groupEnd = i + 1;
            while (groupEnd < int(rows.size()) && rows.at(groupEnd).date == r.date)
                ++groupEnd;
            const Average* a = costBefore(rows, i, groupStart, groupEnd, start);
            c = costOf(a ? *a : info.own);
        }
        const double stored = r.stored;
        if (c != stored) {
            m_setCosts.add(r.id, c, int(f.sale ? SaleCost : f.dept ? DeptCost : PriceCost));
            r.stored = c;
        }
        if (m_rewrite && f.lines >= 0)
            m_lineCosts[f.lines][lineKey(r.number, goods)] = c;
        // a row without an average takes the cost it kept: later rows read it
        if (c == stored && r.average.number() == 0) {
            m_setAverage.add(r.id, c);
            r.average.state = Average::Number;
            r.average.value = c;
            // the goods record holds the average of its last row, as every other writer of the
            // ledger leaves it (the rows read run to the goods item's last one)
            if (i + 1 == int(rows.size()))
                m_setGoodsAverage.add(m_goodsList.at(goods), c);
        }
    }
}

void CostSync::writeLines()
{
    // Each line of a document takes the cost of the last row of its goods item; only the lines
    // whose price or amount changes are written.
    const auto same = [](const QVariant& stored, double value) {
        if (stored.isNull())
            return false;
        const double x = stored.toDouble();
        return std::memcmp(&x, &value, sizeof x) == 0;
    };
    QSet<int> issues;
    for (auto t = m_lineCosts.cbegin(); t != m_lineCosts.cend(); ++t) {
        const SourceLines& s = kSourceLines[t.key()];
        const QString table = QLatin1String(s.table);
        if (!tableExists(table))
            continue;
        QSet<int> numbers;
        for (auto it = t->cbegin(); it != t->cend(); ++it)
            numbers.insert(int(it.key() >> 32));
        QList<int> sorted(numbers.begin(), numbers.end());
        std::sort(sorted.begin(), sorted.end());
        SqlArgs list;
        for (const int n : std::as_const(sorted))
            list << m_numbers.text(n);
        if (table == QLatin1String("jxc_bmlysp"))
            issues.unite(numbers);
        TSetUpdate lines(table, QStringLiteral("id"), {QMetaType::LongLong, QMetaType::Double, QMetaType::Double},
                         QStringLiteral("%1=v.column2,%2=v.column3").arg(QLatin1String(s.price), QLatin1String(s.amount)));
        readForSets(QStringLiteral("select id,gl_djh,%1,%2,%3,%4,%5 from %6 where gl_djh in (%7)")
                        .arg(QLatin1String(s.goods), QLatin1String(s.qty),
                             s.hasFactor ? QStringLiteral("g_zhxs") : QStringLiteral("null"), QLatin1String(s.price),
                             QLatin1String(s.amount), table, QStringLiteral("%1")),
                    list, [&](const TSqlRow& r) {
                        if (r.raw(1).isNull() || r.raw(2).isNull())
                            return;
                        const int number = m_numbers.find(r.raw(1).toString());
                        const int goods = goodsOf(r.raw(2).toString());
                        if (number < 0 || goods < 0)
                            return;
                        const auto cost = t->constFind(lineKey(number, goods));
                        if (cost == t->constEnd())
                            return;
                        const double c = *cost;
                        // as the engine works "?*coalesce(nullif(g_zhxs,0),1)" and "qty*factor*?"
                        double factor = 1;
                        if (s.hasFactor && !r.raw(4).isNull() && r.raw(4).toDouble() != 0)
                            factor = r.raw(4).toDouble();
                        const double price = s.hasFactor ? c * factor : c;
                        QVariant amount;
                        if (!r.raw(3).isNull())
                            amount = s.hasFactor ? r.raw(3).toDouble() * factor * c : r.raw(3).toDouble() * c;
                        const bool amountSame = amount.isNull() ? r.raw(6).isNull() : same(r.raw(6), amount.toDouble());
                        if (same(r.raw(5), price) && amountSame)
                            return;
                        lines.add(r.raw(0).toLongLong(), price, amount);
                    });
        lines.write();
    }
    // An issue's or return's header carries the total of its lines, a return's negative.
    QList<int> sorted(issues.begin(), issues.end());
    std::sort(sorted.begin(), sorted.end());
    SqlArgs list;
    for (const int n : std::as_const(sorted))
        list << m_numbers.text(n);
    execForSets(QStringLiteral("update jxc_bmlyd set ly_zje=(select coalesce(sum(l.ly_zje),0) from jxc_bmlysp l "
                               "where l.gl_djh=jxc_bmlyd.gl_djh)*(case when ly_flag=-1 then -1 else 1 end) where gl_djh in (%1)"),
                list);
}

void CostSync::run(const QStringList& goods, const QString& fromDate, const TCostSyncProgress& progress)
{
    readGoods(goods, fromDate);
    // many goods: the period read once in the table's order beats a walk of the goods index per
    // goods item, whose rows lie all over the table
    const int known = PreparedSql(QStringLiteral("select count(*) from jxc_goods")).value<int>({}, 0);
    const bool onePass = m_goodsList.size() >= 32 && m_goodsList.size() * 8 >= known;
    if (onePass) {
        readRowsOnePass(fromDate);
    } else {
        for (int g = 0; g < int(m_goodsList.size()); ++g)
            readRowsByGoods(g, m_starts[g].lastDay.isNull() ? fromDate : m_starts[g].lastDay);
    }
    rankDates();
    m_fromRank = 0;
    for (int i = 0; i < m_dates.size(); ++i) {
        if (QString::compare(m_dates.text(i), fromDate) < 0)
            m_fromRank = std::max(m_fromRank, m_rank[i] + 1);
    }
    // a goods item named again is walked again over the rows as the first walk left them; its
    // rows are let go after its last walk
    QHash<int, int> lastWalk;
    for (int i = 0; i < goods.size(); ++i)
        lastWalk.insert(goodsOf(goods.at(i)), i);
    QSet<int> ranked;
    for (int i = 0; i < goods.size(); ++i) {
        if (progress)
            progress(i, int(goods.size()));
        const int g = goodsOf(goods.at(i));
        if (g < 0)
            continue;
        std::vector<Row>& rows = m_rows[g];
        if (!ranked.contains(g)) {
            ranked.insert(g);
            for (Row& r : rows)
                r.date = m_rank[r.date];
            std::sort(rows.begin(), rows.end(),
                      [](const Row& a, const Row& b) { return a.date < b.date || (a.date == b.date && a.id < b.id); });
        }
        walk(g, rows);
        if (lastWalk.value(g) == i)
            std::vector<Row>().swap(rows);
    }
    m_setCosts.write();
    m_setAverage.write();
    m_setGoodsAverage.write();
    if (m_rewrite)
        writeLines();
}

} // namespace

const QStringList& costSyncKinds()
{
    static const QStringList kinds = {QStringLiteral("bs"), QStringLiteral("by"), QStringLiteral("pl"), QStringLiteral("wp"),
                                      QStringLiteral("wt"), QStringLiteral("hh"), QStringLiteral("xt"), QStringLiteral("lt"),
                                      QStringLiteral("xs"), QStringLiteral("ly"), QStringLiteral("dh"), QStringLiteral("jh")};
    return kinds;
}

QStringList costSyncGoods(const QString& fromDate)
{
    // The goods numbers of the ledger one seek each along its goods index (not a walk of every
    // row), each kept when it has an outbound row in the period: a seek to its first row of the
    // period, then its rows until an outbound one.
    SqlArgs args{kPseudoGoods, fromDate};
    for (const QString& k : costSyncKinds())
        args << k;
    return PreparedSql(QStringLiteral("with recursive g(sn) as (select min(g_sn) from jxc_goodslist union all "
                                      "select (select min(x.g_sn) from jxc_goodslist x where x.g_sn>g.sn) from g "
                                      "where g.sn is not null) "
                                      "select sn from g where sn is not null and sn<>? and exists (select 1 from jxc_goodslist l "
                                      "where l.g_sn=g.sn and l.gl_kdrq>=? and l.gl_flag in (")
                       + sqlMarks(int(costSyncKinds().size())) + QStringLiteral(")) order by sn"))
        .column<QString>(args);
}

void updateglist(const QString& goods, const QString& fromDate, bool rewriteDocuments)
{
    if (goods == kPseudoGoods)
        return;
    CostSync(rewriteDocuments).run({goods}, fromDate, {});
}

void syncOutboundCosts(const QStringList& goods, const QString& fromDate, bool rewriteDocuments,
                       const TCostSyncProgress& progress)
{
    QStringList tables{QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods")};
    if (rewriteDocuments)
        tables << QStringLiteral("jxc_lsxssp") << QStringLiteral("jxc_xsthsp") << QStringLiteral("jxc_bmlysp")
               << QStringLiteral("jxc_bmlyd");
    TWriteUnit w(tables);
    CostSync(rewriteDocuments).run(goods, fromDate, progress);
    w.commit();
    if (progress)
        progress(goods.size(), goods.size());
}

QStringList goodsWithDifference(const QList<TSummaryDifference>& rows)
{
    QStringList out;
    for (const TSummaryDifference& r : rows) {
        if (r.goods == kPseudoGoods || out.contains(r.goods))
            continue;
        // the sums of the summary carry the float noise of many rows: compare at the books' 8 places
        const double d = roundTo(r.difference, 8);
        if (d > 1 || d < -1)
            out << r.goods;
    }
    return out;
}
