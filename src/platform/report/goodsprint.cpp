#include "platform/report/goodsprint.h"

#include "core/basicdata/labels.h"
#include "core/common/paths.h"
#include "platform/report/report.h"

#include <QSqlQuery>

namespace {

const QString kLines = QStringLiteral("frxDBDataset1");

} // namespace

int prepareBarcodeLabels(TReport& report)
{
    const int n = fillLabelRows();
    report.load(programPath(QStringLiteral("report/txm.fr3")));
    QSqlQuery rows = labelPrintRows();
    report.setDataSet(kLines, rows);
    return n;
}

void preparePriceTag(TReport& report, qint64 goodsId)
{
    report.load(programPath(QStringLiteral("report/goodsprice.fr3")));
    QSqlQuery rows = priceTagRowsForGoods(goodsId);
    report.setDataSet(kLines, rows);
}

void preparePriceTags(TReport& report, const QString& searchText, const QString& categoryCode, bool showDisabled)
{
    report.load(programPath(QStringLiteral("report/goodsprice.fr3")));
    QSqlQuery rows = priceTagRowsForList(searchText, categoryCode, showDisabled);
    report.setDataSet(kLines, rows);
}

void prepareGoodsList(TReport& report, QSqlQueryModel& list, const QString& categoryName)
{
    report.load(programPath(QStringLiteral("report/spxx.fr3")));
    report.setDataSet(QStringLiteral("frxDB_Goods"), list);
    report.setVariable(QStringLiteral("goodsclass"), categoryName);
}
