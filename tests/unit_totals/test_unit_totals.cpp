// Totals of line quantities: when the lines of one document are in different units of one goods
// item (a box of 12 and the piece), the footers of the document windows' line grids and of the
// pickers' baskets, and the sums of the printed documents, count base units and the footer says
// so; lines all in one unit add up in that unit, as the clerk reads them.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"

#include "kinds.h"

#include "core/documents/docentry.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "forms/docprint.h"
#include "widgets/grid.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace {

const QString kGoods = QStringLiteral("A");
const QString kSupplier = QStringLiteral("200001");
const QString kCustomer = QStringLiteral("300001");

// 3 boxes of 12 and 36 pieces: 72 pieces, where adding the lines as entered gives 39 (the prices
// and the cost keep every amount apart from both figures).
const QList<DocLine> kMixedLines = {DocLine(kGoods, 3, 20, 12), DocLine(kGoods, 36, 1.5, 1)};
constexpr double kBaseTotal = 72;
// 3 boxes and 4 boxes: 7 boxes, which in pieces would be 84 (no amount or cost comes to either).
const QList<DocLine> kBoxLines = {DocLine(kGoods, 3, 19, 12), DocLine(kGoods, 4, 19, 12)};
constexpr double kBoxTotal = 7;
const QString kBaseUnitTip = QStringLiteral("各行单位不同，合计按基本单位计算");

double footerNumber(const TGrid* g, const QString& field)
{
    bool ok = false;
    const double v = QString(g->footerText(field)).remove(QLatin1Char(',')).toDouble(&ok);
    EXPECT_TRUE(ok) << g->objectName().toStdString() << " " << field.toStdString() << ": "
                    << g->footerText(field).toStdString();
    return v;
}

// One kind of document window: its prefix and the quantity column of its lines in the pending
// tab and in the query tab's lower grid.
struct WindowCase
{
    const char* prefix;
    const char* pendingQty;
    const char* lowerQty;
};

const QList<WindowCase> kWindowCases = {{"CJ", "jh_sl", "gl_sl"}, {"CT", "th_sl", "th_sl"}, {"XS", "ls_sl", "gl_sl"},
                                        {"XT", "th_sl", "sl"},    {"SC", "sc_sl", "sc_sl"}, {"LY", "ly_sl", "ly_sl"},
                                        {"LT", "ly_sl", "ly_sl"}};

class UnitTotalsTest : public KindWindowsTest
{
protected:
    void SetUp() override
    {
        KindWindowsTest::SetUp();
        addGoods(kGoods, QStringLiteral("铅笔"), 2.5);
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_scjj,g_pjjj) "
                               "values (?,'箱','69000012',12,20,30,0,30)"),
                {kGoods});
        addOpening(kGoods, dayText(-30), 1000, 2.5);
        addSupplier(kSupplier, QStringLiteral("文具厂"));
        addCustomer(kCustomer, QStringLiteral("文具店"));
    }

    // The lines a picker leaves in the kind's lines table for the entry document.
    static void addEntryLines(const TDocKind& k, const QString& number, const QList<DocLine>& lines = kMixedLines)
    {
        for (const DocLine& l : lines)
            execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,g_zhxs,dw_name,a_name) values (?,?,?,?,?,?,?)")
                        .arg(k.lines, k.lineQty, k.lineBaseQty),
                    {number, l.goods, l.qty, l.qty * l.factor, l.factor,
                     l.factor == 1 ? QStringLiteral("个") : QStringLiteral("箱"), gSession.a_name});
    }

    // An audited document of the kind with the lines.
    static QString auditedDocument(const QString& prefix, const QList<DocLine>& lines = kMixedLines)
    {
        const QString day = dayText(-1);
        if (prefix == QLatin1String("SC"))
            return auditedProduction(prefix, day, lines);
        if (prefix == QLatin1String("LY"))
            return auditedDeptIssue(day, lines);
        if (prefix == QLatin1String("LT"))
            return auditedDeptReturn(day, auditedDeptIssue(dayText(-2), lines), lines);
        const QString djh = pendingDocument(prefix, lines);
        audit(djh);
        return djh;
    }

    // A saved document of the kind waiting for its audit.
    static QString pendingDocument(const QString& prefix, const QList<DocLine>& lines = kMixedLines)
    {
        const QString day = dayText(-1);
        if (prefix == QLatin1String("CJ"))
            return newReceipt(day, kSupplier, lines);
        if (prefix == QLatin1String("CT"))
            return newPurchaseReturn(day, kSupplier, lines);
        if (prefix == QLatin1String("XS"))
            return newSale(day, kCustomer, lines);
        if (prefix == QLatin1String("XT"))
            return newSalesReturn(day, kCustomer, lines);
        // the department and production kinds are made audited: their headers are set back
        const QString djh = auditedDocument(prefix, lines);
        const TDocKind& k = docKindOf(djh);
        execSql(QStringLiteral("update %1 set %2=0 where gl_djh=?").arg(k.header, k.statusColumn), {djh});
        return djh;
    }

    // The shipped templates in the program folder's report/.
    static bool copyAllTemplates()
    {
        QDir().mkpath(programPath(QStringLiteral("report")));
        bool ok = true;
        for (QDirIterator it(QStringLiteral(ORV_SOURCE_DIR "/resources/report"), {QStringLiteral("*.fr3")}); it.hasNext();) {
            const QString file = it.next();
            ok = QFile::copy(file, programPath(QStringLiteral("report/") + QFileInfo(file).fileName())) && ok;
        }
        return ok;
    }

    // Every column whose footer adds another field finds that field in the grid's rows.
    static void expectSumFieldsShown(const TGrid* g)
    {
        const QStringList fields = g->sourceFields();
        for (const QString& f : g->fields()) {
            const TGrid::Column* c = g->column(f);
            if (c->footerKind == TGrid::FooterKind::Sum && !c->footerSumField.isEmpty()) {
                EXPECT_TRUE(fields.contains(c->footerSumField, Qt::CaseInsensitive))
                    << g->objectName().toStdString() << ": " << c->footerSumField.toStdString();
            }
        }
    }
};

} // namespace

// The entry grid, the pending lines and the query tab's lower grid of each document window add
// 3 boxes of 12 and 36 pieces up to 72 pieces.
TEST_F(UnitTotalsTest, DocumentGridFootersCountBaseUnits)
{
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.prefix);
        const TDocKind& k = *findDocKind(QString::fromLatin1(c.prefix));
        const QString pending = pendingDocument(k.prefix);
        const QString audited = auditedDocument(k.prefix);
        std::unique_ptr<TDocWindow> w = openKindWindow(k.prefix);
        ASSERT_NE(w, nullptr);
        w->show();

        addEntryLines(k, w->entryNumber());
        w->openGridViewData();
        ASSERT_EQ(w->entryGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(footerNumber(w->entryGrid(), k.lineQty), kBaseTotal);
        EXPECT_EQ(w->entryGrid()->footerToolTip(k.lineQty), kBaseUnitTip);
        expectSumFieldsShown(w->entryGrid());

        w->tabs()->setCurrentIndex(1);
        ASSERT_TRUE(w->pendingGrid()->locate(QStringLiteral("gl_djh"), pending));
        ASSERT_EQ(w->pendingLinesGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(footerNumber(w->pendingLinesGrid(), QString::fromLatin1(c.pendingQty)), kBaseTotal);
        EXPECT_EQ(w->pendingLinesGrid()->footerToolTip(QString::fromLatin1(c.pendingQty)), kBaseUnitTip);
        expectSumFieldsShown(w->pendingLinesGrid());

        w->tabs()->setCurrentIndex(2);
        w->setQueryRange(dayText(-5), dayText(0));
        w->setQueryView(TDocWindow::QueryView::DocList);
        w->runQuery();
        ASSERT_TRUE(w->queryGrid()->locate(w->spec().docListNumberField, audited));
        ASSERT_GE(w->lowerGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(footerNumber(w->lowerGrid(), QString::fromLatin1(c.lowerQty)), kBaseTotal);
        expectSumFieldsShown(w->lowerGrid());
        w->close();
        execSql(QStringLiteral("delete from %1").arg(k.lines));
        execSql(QStringLiteral("delete from %1").arg(k.header));
    }
}

// Lines all in one unit add up in it, as the clerk reads them above the footer: 3 and 4 boxes
// make 7 (boxes), not 84 (pieces), and the footer gives no base-unit note. The query tab's lower
// grid of purchases and sales lists ledger rows, which are in base units.
TEST_F(UnitTotalsTest, LinesInOneUnitAddUpInThatUnit)
{
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.prefix);
        const TDocKind& k = *findDocKind(QString::fromLatin1(c.prefix));
        const QString pending = pendingDocument(k.prefix, kBoxLines);
        const QString audited = auditedDocument(k.prefix, kBoxLines);
        std::unique_ptr<TDocWindow> w = openKindWindow(k.prefix);
        ASSERT_NE(w, nullptr);
        w->show();

        addEntryLines(k, w->entryNumber(), kBoxLines);
        w->openGridViewData();
        ASSERT_EQ(w->entryGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(footerNumber(w->entryGrid(), k.lineQty), kBoxTotal);
        EXPECT_EQ(w->entryGrid()->footerToolTip(k.lineQty), QString());

        w->tabs()->setCurrentIndex(1);
        ASSERT_TRUE(w->pendingGrid()->locate(QStringLiteral("gl_djh"), pending));
        ASSERT_EQ(w->pendingLinesGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(footerNumber(w->pendingLinesGrid(), QString::fromLatin1(c.pendingQty)), kBoxTotal);

        w->tabs()->setCurrentIndex(2);
        w->setQueryRange(dayText(-5), dayText(0));
        w->setQueryView(TDocWindow::QueryView::DocList);
        w->runQuery();
        ASSERT_TRUE(w->queryGrid()->locate(w->spec().docListNumberField, audited));
        const bool ledgerRows = QLatin1String(c.lowerQty) == QLatin1String("gl_sl");
        EXPECT_DOUBLE_EQ(footerNumber(w->lowerGrid(), QString::fromLatin1(c.lowerQty)), ledgerRows ? 84 : kBoxTotal);
        w->close();
        execSql(QStringLiteral("delete from %1").arg(k.lines));
        execSql(QStringLiteral("delete from %1").arg(k.header));
    }
}

// Lines all in the base unit keep the figure they always had.
TEST_F(UnitTotalsTest, BaseUnitLinesKeepTheirTotal)
{
    std::unique_ptr<TDocWindow> w = openKindWindow(QStringLiteral("CJ"));
    w->show();
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_zsl,g_zhxs,a_name) values (?,?,5,5,1,?),(?,?,2.5,2.5,1,?)"),
            {w->entryNumber(), kGoods, gSession.a_name, w->entryNumber(), kGoods, gSession.a_name});
    w->openGridViewData();
    EXPECT_DOUBLE_EQ(footerNumber(w->entryGrid(), QStringLiteral("jh_sl")), 7.5);
}

// The basket of the purchase and of the sales picker: 3 boxes and 36 pieces make 72 pieces.
TEST_F(UnitTotalsTest, PickerBasketFooterCountsBaseUnits)
{
    for (const char* prefix : {"CJ", "XS"}) {
        SCOPED_TRACE(prefix);
        const TDocKind& k = *findDocKind(QString::fromLatin1(prefix));
        TEntryDoc entry{provisionalNumber(k, dayText(0)), dayText(0)};
        const QString partner = k.prefix == QLatin1String("CJ") ? kSupplier : kCustomer;
        std::unique_ptr<TGoodsPicker> p = openInboundPicker(k.prefix, &entry, partner);
        if (!p)
            p = openOutboundPicker(k.prefix, &entry, partner);
        ASSERT_NE(p, nullptr);
        p->init();
        p->show();
        // the rows the line dialog leaves in the basket
        for (const DocLine& l : kMixedLines)
            execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_zsl,g_zhxs,dw_name,a_name) "
                                   "values (?,?,?,?,1,?,?,?,?)"),
                    {l.goods, l.price, l.qty, l.price * l.qty, l.qty * l.factor, l.factor,
                     l.factor == 1 ? QStringLiteral("个") : QStringLiteral("箱"), gSession.a_name});
        p->reloadBasket();
        ASSERT_EQ(p->basketGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(footerNumber(p->basketGrid(), QStringLiteral("ts_sl")), kBaseTotal);
        EXPECT_EQ(p->basketGrid()->footerToolTip(QStringLiteral("ts_sl")), kBaseUnitTip);
        expectSumFieldsShown(p->basketGrid());
        // the same rows all in boxes: 3 + 36 boxes
        execSql(QStringLiteral("update jxc_tempspxf set dw_name='箱',g_zhxs=12,ts_zsl=ts_sl*12"));
        p->reloadBasket();
        EXPECT_DOUBLE_EQ(footerNumber(p->basketGrid(), QStringLiteral("ts_sl")), 39);
        EXPECT_EQ(p->basketGrid()->footerToolTip(QStringLiteral("ts_sl")), QString());
        execSql(QStringLiteral("delete from jxc_tempspxf"));
        p->reject();
    }
}

// A printed document sums its line quantities as its footers do, for every kind: 3 boxes of 12
// and 36 pieces print 72 (pieces, not 39), 3 and 4 boxes print 7 (boxes, not 84 pieces); the
// lines themselves print as entered.
TEST_F(UnitTotalsTest, PrintedQuantitySumsFollowTheLinesUnits)
{
    ASSERT_TRUE(copyAllTemplates());
    const auto token = [](const char* n) { return QRegularExpression(QStringLiteral("(^|\\s)%1(\\.0+)?(\\s|$)").arg(QLatin1String(n))); };
    const struct
    {
        const QList<DocLine>* lines;
        const char* sum;
        const char* wrong;
    } sets[] = {{&kMixedLines, "72", "39"}, {&kBoxLines, "7", "84"}};
    for (const auto& set : sets) {
        for (const WindowCase& c : kWindowCases) {
            SCOPED_TRACE(std::string(c.prefix) + " " + set.sum);
            const QString djh = auditedDocument(QString::fromLatin1(c.prefix), *set.lines);
            TDocPrintJob job;
            ASSERT_TRUE(inboundPrintJob(djh, &job) || outboundPrintJob(djh, &job));
            ASSERT_FALSE(job.templateFile.isEmpty());
            TPdfCapture capture;
            runDocPrintJob(job, TPrintMode::Preview, nullptr);
            ASSERT_EQ(capture.previews(), 1);
            const QString text = capture.text();
            EXPECT_TRUE(text.contains(token(set.sum))) << text.toStdString();
            EXPECT_FALSE(text.contains(token(set.wrong))) << text.toStdString();
        }
    }
}
