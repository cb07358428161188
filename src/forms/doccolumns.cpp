/*
 * Builds the TDocColumn values that the document windows' grids share. Each builder fills a column
 * by aggregate initialisation, in the order field, caption, width, format, footer and footer text,
 * and leaves the other members at their defaults. editable and hidden take a column by value and
 * return a changed copy, so they can wrap any builder, as in DocCols::editable(DocCols::qty(...)).
 */
#include "forms/doccolumns.h"

namespace DocCols {

using Format = TDocColumn::Format;
using Footer = TGrid::FooterKind;

TDocColumn counted(const QString& field, const QString& caption, int width, const QString& footerText)
{
    // The format stays None, so the grid makes this a text column even though its footer counts
    // the rows.
    return {field, caption, width, Format::None, Footer::Count, footerText};
}

TDocColumn price(const QString& field, const QString& caption, int width)
{
    TDocColumn c{field, caption, width, Format::Money};
    // The window reads the price flag to hide the column from an operator without the price right.
    c.price = true;
    return c;
}

TDocColumn money(const QString& field, const QString& caption, int width, TGrid::FooterKind footer)
{
    TDocColumn c{field, caption, width, Format::Money, footer};
    c.price = true;
    return c;
}

TDocColumn qty(const QString& field, const QString& caption, int width, TGrid::FooterKind footer)
{
    return {field, caption, width, Format::Qty, footer};
}

TDocColumn editable(TDocColumn c)
{
    c.editable = true;
    return c;
}

TDocColumn hidden(TDocColumn c)
{
    c.hidden = true;
    return c;
}

TDocColumn goodsNumber(bool isCounted)
{
    // Counted gives the row-count footer with the default "记录数：". Plain has no footer.
    return isCounted ? counted(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100)
                     : TDocColumn{QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100};
}

TDocColumn goodsName(int width)
{
    return {QStringLiteral("g_name"), QStringLiteral("商品名称"), width};
}

TDocColumn unit()
{
    return {QStringLiteral("dw_name"), QStringLiteral("单位"), 50};
}

TDocColumn spec(int width)
{
    return {QStringLiteral("gg_name"), QStringLiteral("规格型号"), width};
}

TDocColumn colour()
{
    return {QStringLiteral("color_name"), QStringLiteral("颜色"), 60};
}

TDocColumns goods(int nameWidth, int specWidth)
{
    return {goodsName(nameWidth), unit(), spec(specWidth), colour()};
}

TDocColumns goodsHead()
{
    // The goods number comes first, followed by the name, unit, spec and colour at their default
    // widths of 180 and 100.
    return TDocColumns{goodsNumber(true)} + goods();
}

TDocColumn partNo()
{
    return {QStringLiteral("t_lh"), QStringLiteral("产品料号"), 90};
}

TDocColumn lineNote()
{
    return {QStringLiteral("t_ph"), QStringLiteral("备注"), 100};
}

TDocColumn operatorName()
{
    return {QStringLiteral("a_name"), QStringLiteral("操作员"), 70};
}

TDocColumns checked(const QString& prefix)
{
    return {{prefix + QStringLiteral("_checker"), QStringLiteral("审核人"), 70},
            {prefix + QStringLiteral("_chkrq"), QStringLiteral("审核日期"), 90}};
}

TDocColumns partnerContacts(const QString& prefix, const QString& nameCaption, int nameWidth, int addressWidth)
{
    // Each field is the prefix joined by an underscore; "kh" gives kh_sn, kh_name, kh_lxr, kh_tele
    // and kh_address.
    return {{prefix + QStringLiteral("_sn"), QStringLiteral("编号"), 70},
            {prefix + QStringLiteral("_name"), nameCaption, nameWidth},
            {prefix + QStringLiteral("_lxr"), QStringLiteral("联系人"), 70},
            {prefix + QStringLiteral("_tele"), QStringLiteral("联系电话"), 100},
            {prefix + QStringLiteral("_address"), QStringLiteral("联系地址"), addressWidth}};
}

} // namespace DocCols
