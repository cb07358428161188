#include "core/ui/keyedcombo.h"

#include "core/admin/session.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QStringList fieldTexts(const QString& table, const QString& field, const QString& order)
{
    QStringList out;
    QSqlQuery q = selectRows(QStringLiteral("select * from %1 order by %2").arg(table, order));
    const int idx = q.record().indexOf(field);
    while (q.next())
        out << variantText(q.value(idx)).trimmed();
    return out;
}

void addKeyedRows(QComboBox* combo, QSqlQuery& q, const QString& displayField, const QString& keyField)
{
    const QSqlRecord r = q.record();
    const int shown = r.indexOf(displayField);
    const int key = r.indexOf(keyField);
    while (q.next())
        addKeyedItem(combo, variantText(q.value(shown)), variantText(q.value(key)));
}

} // namespace

void addKeyedItem(QComboBox* combo, const QString& text, const QString& key)
{
    combo->addItem(text, QVariant::fromValue(TMyObject{key}));
}

void fillComboBox(QComboBox* combo, const QString& table, const QString& field, const QString& extraItem,
                  bool addEmpty, const QString& order)
{
    combo->clear();
    if (addEmpty)
        combo->addItem(QString());
    if (!extraItem.isEmpty())
        combo->addItem(extraItem);
    combo->addItems(fieldTexts(table, field, order));
}

void fillCxComboBox(QComboBox* combo, const QString& table, const QString& field, const QString& extraItem,
                    bool addEmpty, const QString& order)
{
    combo->clear();
    if (!extraItem.isEmpty())
        combo->addItem(extraItem);
    if (addEmpty)
        combo->addItem(QString());
    combo->addItems(fieldTexts(table, field, order));
}

void fillKeyedCombo(QComboBox* combo, const QString& table, const QString& displayField, const QString& firstItem,
                    const QString& order, const QString& keyField)
{
    combo->clear();
    if (!firstItem.isEmpty())
        addKeyedItem(combo, firstItem, kNoRowKey);
    QSqlQuery q = selectRows(QStringLiteral("select * from %1 order by %2").arg(table, order));
    addKeyedRows(combo, q, displayField, keyField);
}

void fillKeyedComboWhere(QComboBox* combo, const QString& table, const QString& displayField, const QString& lastItem,
                         const QString& filter, const QString& order, const QString& keyField,
                         const SqlArgs& filterArgs)
{
    combo->clear();
    QSqlQuery q = selectRows(QStringLiteral("select * from %1 %2 order by %3").arg(table, filter, order), filterArgs);
    addKeyedRows(combo, q, displayField, keyField);
    if (!filter.isEmpty() && !lastItem.isEmpty())
        addKeyedItem(combo, lastItem, kNoRowKey);
}

void fillZtCombo(QComboBox* combo, const QString& table, const QString& displayField, const QString& order,
                 const QString& keyField)
{
    combo->clear();
    // flags are stored as 1/0: the default set (1) sorts first when descending
    QSqlQuery q = selectRows(QStringLiteral("select * from %1 where zt_forbid=0 order by zt_default desc,%2").arg(table, order),
                             {}, registryDb());
    addKeyedRows(combo, q, displayField, keyField);
}

QString getComboKey(const QComboBox* combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return {};
    const QVariant v = combo->itemData(index);
    return v.canConvert<TMyObject>() ? v.value<TMyObject>().comboS : QString();
}

void fillJsfsCombo(QComboBox* combo, const QString& kind)
{
    combo->clear();
    addKeyedItem(combo, QStringLiteral("按实付款结算"), QStringLiteral("1"));
    if (kind == QLatin1String("cg"))
        addKeyedItem(combo, QStringLiteral("余款记入应付帐"), QStringLiteral("2"));
    else if (kind == QLatin1String("xs"))
        addKeyedItem(combo, QStringLiteral("余款记入应收帐"), QStringLiteral("2"));
}

void fillUnitCombo(QComboBox* combo, const QString& goods)
{
    combo->clear();
    QStringList units;
    {
        QSqlQuery q = selectRows(QStringLiteral("select dw_name from jxc_goods where g_sn=?"), {goods});
        while (q.next())
            if (!units.contains(variantText(q.value(0))))
                units << variantText(q.value(0));
    }
    if (gParams.on(QStringLiteral("cs_fzdw"))) {
        QStringList extra;
        QSqlQuery q = selectRows(QStringLiteral("select dw_name from jxc_goodsdw where g_sn=? group by dw_name order by min(id)"), {goods});
        while (q.next())
            extra << variantText(q.value(0));
        units << extra;
    }
    combo->addItems(units);
}
