#include "platform/report/reportcatalog.h"

#include <QHash>

namespace {

const QString kLines = QStringLiteral("frxDBDataset1");

QStringList companyVars()
{
    return {QStringLiteral("comName"), QStringLiteral("comTele"), QStringLiteral("comLxr"), QStringLiteral("comAddress")};
}

// The variables of a purchase or sales form: the company's, the document's, the payment's on a
// receipt or a sale (not on a return), and the partner's under its prefix (ghs, kh).
QStringList tradeVars(bool withPayment, const char* partner)
{
    QStringList v = companyVars();
    v << QStringLiteral("jhDate") << QStringLiteral("Note") << QStringLiteral("checker") << QStringLiteral("chkrq");
    if (withPayment)
        v << QStringLiteral("xxyh") << QStringLiteral("xxyf") << QStringLiteral("xxsf") << QStringLiteral("aName")
          << QStringLiteral("gldjh2");
    v << QStringLiteral("yf") << QStringLiteral("sf");
    for (const char* field : {"Name", "Lxr", "Tele", "Address"})
        v << QLatin1String(partner) + QLatin1String(field);
    return v;
}

QStringList purchaseVars(bool receipt)
{
    return tradeVars(receipt, "ghs");
}

QStringList salesVars(bool sale)
{
    // a sales form adds the customer's note and debts
    QStringList v = tradeVars(sale, "kh");
    if (sale)
        v << QStringLiteral("khNote");
    v << QStringLiteral("khqk") << QStringLiteral("ljqkje");
    return v;
}

QStringList deptVars()
{
    return companyVars() << QStringLiteral("jhDate") << QStringLiteral("Note") << QStringLiteral("checker")
                         << QStringLiteral("chkrq") << QStringLiteral("deName");
}

QStringList stocktakingVars()
{
    return companyVars() << QStringLiteral("jhDate") << QStringLiteral("Note");
}

QStringList range()
{
    return {QStringLiteral("date1"), QStringLiteral("date2")};
}

QStringList voucherVars()
{
    return {QStringLiteral("comName"), QStringLiteral("ysyfje"), QStringLiteral("yf")};
}

struct Row
{
    const char16_t* button;
    const char16_t* caption;
    const char16_t* file;
};

QList<TReportTemplateInfo> buildCatalog()
{
    QList<TReportTemplateInfo> list;
    const auto addInfo = [&](const QString& group, const QString& button, const QString& caption, const QString& file,
                             const QString& dataSet, const QStringList& vars) {
        TReportTemplateInfo i;
        i.button = button;
        i.caption = caption;
        i.group = group;
        i.file = file;
        i.dataSet = dataSet.isEmpty() ? QString(i.file).chopped(4) : dataSet;
        i.variables = vars;
        list << i;
    };
    const auto add = [&](const QString& group, const Row& r, const QString& dataSet, const QStringList& vars) {
        addInfo(group, QString::fromUtf16(r.button), QString::fromUtf16(r.caption), QString::fromUtf16(r.file), dataSet, vars);
    };
    // A list or statistics template finds its rows under its own file name.
    const QString own;
    // The four lists of a document kind, each under its own file name: pending (no variables),
    // document list, summary and detail (the range), named btn<Kind><list> and <kind><list>.fr3.
    const auto addLists = [&](const QString& group, const char16_t* kind, const char16_t* pending, const char16_t* docList,
                              const char16_t* summary, const char16_t* detail, const QStringList& docListVars = range()) {
        const QString k = QString::fromUtf16(kind);
        const auto one = [&](const char* list, const char16_t* caption, const QStringList& vars) {
            addInfo(group, QStringLiteral("btn") + k + QLatin1String(list), QString::fromUtf16(caption),
                    k.toLower() + QLatin1String(list) + QStringLiteral(".fr3"), own, vars);
        };
        one("dsh", pending, {});
        one("djb", docList, docListVars);
        one("hzb", summary, range());
        one("mxb", detail, range());
    };

    const QString g1 = QStringLiteral("表单类");
    add(g1, {u"btnCgjh", u"采购入库单", u"cgjh.fr3"}, kLines, purchaseVars(true));
    add(g1, {u"btnCgth", u"采购退货单", u"cgth.fr3"}, kLines, purchaseVars(false));
    add(g1, {u"btnScrk", u"生产入库单", u"scrkd.fr3"}, kLines, deptVars());
    add(g1, {u"btnCpfg", u"次品返工单", u"sctkd.fr3"}, kLines, deptVars());
    add(g1, {u"btnSpxs", u"商品销售单", u"spxs.fr3"}, kLines, salesVars(true));
    add(g1, {u"btnXsth", u"顾客退货单", u"xsth.fr3"}, kLines, salesVars(false));
    add(g1, {u"btnBmly", u"部门领用单", u"bmlyd.fr3"}, kLines, deptVars());
    add(g1, {u"btnBmth", u"部门退回单", u"bmthd.fr3"}, kLines, deptVars());
    add(g1, {u"btnSpxs4", u"销售单(不含售价)", u"spxs4.fr3"}, kLines, salesVars(true));
    add(g1, {u"btnXsth4", u"顾客退货单(不含售价)", u"xsth4.fr3"}, kLines, salesVars(false));
    add(g1, {u"btnCgjh2", u"采购入库单(无进价)", u"cgjh2.fr3"}, kLines, purchaseVars(true));
    add(g1, {u"btnCgth2", u"采购退货单(无进价)", u"cgth2.fr3"}, kLines, purchaseVars(false));

    const QString g2 = QStringLiteral("入库管理类");
    addLists(g2, u"Cgjh", u"待审核采购单", u"采购入库单据表", u"采购入库汇总表", u"采购入库明细表");
    addLists(g2, u"Cgth", u"采购退货待审核", u"采购退货单据表", u"采购退货汇总表", u"采购退货明细表");
    addLists(g2, u"Scrk", u"生产入库待审核", u"生产入库单据表", u"生产入库汇总表", u"生产入库明细表");
    addLists(g2, u"Sctk", u"生产退库待审核", u"生产退库单据表", u"生产退库汇总表", u"生产退库明细表");
    add(g2, {u"btnRktjb", u"入库统计表", u"rktjb.fr3"}, own, range());
    add(g2, {u"btnThtjb", u"退货统计表", u"thtjb.fr3"}, own, range());

    const QString g3 = QStringLiteral("往来账款类");
    add(g3, {u"btnYskdjb", u"应收款登记表", u"yskdjb.fr3"}, kLines, range());
    add(g3, {u"btnSkdjb", u"收款登记表", u"skdjb.fr3"}, kLines, range());
    add(g3, {u"btnYshzb", u"应收款汇总表", u"yshzb.fr3"}, QStringLiteral("frxDBDataset2"), range());
    add(g3, {u"btnYfkdjb", u"应付款登记表", u"yfkdjb.fr3"}, kLines, range());
    add(g3, {u"btnFkdjb", u"付款登记表", u"fkdjb.fr3"}, kLines, range());
    add(g3, {u"btnYfkhzb", u"应付款汇总表", u"yfkhzb.fr3"}, QStringLiteral("frxDBDataset2"), range());
    add(g3, {u"btnYskmxb", u"应收款明细表", u"yskmxb.fr3"}, own, range());
    add(g3, {u"btnYfkmxb", u"应付款明细表", u"yfkmxb.fr3"}, own, range());
    add(g3, {u"btnYsyfFkd", u"供货商付款单", u"ysyffkd.fr3"}, QStringLiteral("ysyfkd"), voucherVars());
    add(g3, {u"btnYsyfSkd", u"客户收款单", u"ysyfskd.fr3"}, QStringLiteral("ysyfkd"), voucherVars());
    add(g3, {u"btnYsyfYfk", u"欠款单", u"ysyfyfk.fr3"}, QStringLiteral("ysyfkd"), voucherVars());
    add(g3, {u"btnYsyfYsk", u"客户欠款单", u"ysyfysk.fr3"}, QStringLiteral("ysyfkd"), voucherVars());

    const QString g4 = QStringLiteral("统计报表类");
    add(g4, {u"btnJxcmxb", u"进销存明细表", u"jxcmxb.fr3"}, own, range());
    add(g4, {u"btnJxchzb", u"进销存汇总表", u"jxchzb.fr3"}, own, range());
    add(g4, {u"btnFhcbdjb", u"发货成本单据表", u"fhcbdjb.fr3"}, own, QStringList{QStringLiteral("title")} + range());
    add(g4, {u"btnFhcbhzb", u"发货成本汇总表", u"fhcbhzb.fr3"}, own, range());
    add(g4, {u"btnXsmldjb", u"销售毛利单据表", u"xsmldjb.fr3"}, own, range());
    add(g4, {u"btnXsmlhzb", u"销售毛利汇总表", u"xsmlhzb.fr3"}, own, range());
    add(g4, {u"btnShdzd", u"收货对账单", u"shdzd.fr3"}, own, range());
    add(g4, {u"btnFhdzd", u"发货对账单", u"fhdzd.fr3"}, own, QStringList{QStringLiteral("title")} + range());

    const QString g5 = QStringLiteral("库存管理类");
    add(g5, {u"btnKcpddsh", u"库存盘点待审核", u"kcpddsh.fr3"}, own, {});
    add(g5, {u"btnKcpddjb", u"库存盘点单据表", u"kcpddjb.fr3"}, own, range());
    add(g5, {u"btnKcpdmxb", u"库存盘点明细表", u"kcpdmxb.fr3"}, own, range());
    add(g5, {u"btnKcbjb", u"库存报警表", u"kcbjb.fr3"}, own, {});
    add(g5, {u"btnKccx", u"库存查询表", u"kccx.fr3"}, own, {QStringLiteral("goodsclass")});
    add(g5, {u"btnKcpd", u"库存盘点单", u"kcpdd.fr3"}, kLines, stocktakingVars());

    const QString g6 = QStringLiteral("系统设置类");
    add(g6, {u"btnSpxxb", u"商品信息表", u"spxx.fr3"}, QStringLiteral("frxDB_Goods"), {QStringLiteral("goodsclass")});
    add(g6, {u"btnGhsxxb", u"供货商信息表", u"ghsxx.fr3"}, kLines, {}); // the rows the list window shows
    add(g6, {u"btnKhxxb", u"客户信息表", u"khxx.fr3"}, kLines, {});   // the rows the list window shows
    add(g6, {u"brnPrice", u"商品标价签", u"goodsprice.fr3"}, kLines, {});

    const QString g7 = QStringLiteral("出库管理类");
    // the sales document list also takes its printed title
    addLists(g7, u"Spxs", u"待审核销售单", u"商品销售据表", u"商品销售汇总表", u"商品销售明细表",
             QStringList{QStringLiteral("bTitle")} + range());
    addLists(g7, u"Xsth", u"顾客退货待审核", u"顾客退货单据表", u"顾客退货汇总表", u"顾客退货明细表");
    addLists(g7, u"Bmly", u"部门领用待审核", u"部门领用单据表", u"部门领用汇总表", u"部门领用明细表");
    addLists(g7, u"Bmth", u"部门退回待审核", u"部门退回单据表", u"部门退回汇总表", u"部门退回明细表");
    add(g7, {u"btnCktjb", u"出库统计表", u"cktjb.fr3"}, own, range());
    add(g7, {u"btnTktjb", u"退库统计表", u"tktjb.fr3"}, own, range());
    add(g7, {u"btnBmlyzhb", u"部门领用综合表", u"bmlyzhb.fr3"}, own, range());

    // Opened by the barcode window's "条码设置", not by a button of the designer window.
    add(QString(), {u"", u"商品条码标签", u"txm.fr3"}, kLines, {});
    return list;
}

TRptField f(const char16_t* name, const char16_t* caption, const char* type = "text")
{
    return TRptField{QString::fromUtf16(name), QString::fromUtf16(caption), QString::fromLatin1(type)};
}

QList<TRptField> goodsJoinFields()
{
    return {f(u"g_name", u"商品名称"), f(u"gg_name", u"规格型号"), f(u"color_name", u"颜色"), f(u"g_sccs", u"生产厂商"),
            f(u"hj_name", u"货架"),   f(u"g_bz", u"商品备注"),   f(u"gc_name", u"商品类别")};
}

QList<TRptField> lineCommon(const char16_t* prefix)
{
    const QString p = QString::fromUtf16(prefix);
    const auto pf = [&](const char* suffix, const char16_t* caption, const char* type) {
        return TRptField{p + QLatin1String(suffix), QString::fromUtf16(caption), QString::fromLatin1(type)};
    };
    return {f(u"id", u"行号", "number"), f(u"gl_djh", u"单据号"), f(u"g_sn", u"商品编号"),
            pf("_dj", u"单价", "number"), pf("_sl", u"数量", "number"), pf("_zje", u"金额", "number"),
            pf("_zsl", u"基本单位数量", "number"), f(u"g_zhxs", u"换算系数", "number"), f(u"dw_name", u"单位"),
            f(u"g_sptm", u"商品条码"), f(u"g_tmbz", u"条码备注"), f(u"t_ph", u"备注"), f(u"t_scrq", u"生产日期"),
            f(u"g_xlh", u"序列号"), f(u"a_name", u"操作员")};
}

} // namespace

const QList<TReportTemplateInfo>& reportTemplateCatalog()
{
    static const QList<TReportTemplateInfo> list = buildCatalog();
    return list;
}

QStringList reportTemplateGroups()
{
    QStringList groups;
    for (const TReportTemplateInfo& i : reportTemplateCatalog())
        if (!i.group.isEmpty() && !groups.contains(i.group))
            groups << i.group;
    return groups;
}

namespace {

// Forms that have no button of their own in the designer but print the rows and variables of
// another: the department and production forms without cost, and the write-off form.
QString formSiblingOf(const QString& file)
{
    static const QHash<QString, QString> siblings = {
        {QStringLiteral("scrkd2.fr3"), QStringLiteral("scrkd.fr3")}, {QStringLiteral("sctkd2.fr3"), QStringLiteral("sctkd.fr3")},
        {QStringLiteral("bmlyd2.fr3"), QStringLiteral("bmlyd.fr3")}, {QStringLiteral("bmthd2.fr3"), QStringLiteral("bmthd.fr3")},
        {QStringLiteral("bmbfd.fr3"), QStringLiteral("bmlyd.fr3")},  {QStringLiteral("bmbfd2.fr3"), QStringLiteral("bmlyd.fr3")}};
    return siblings.value(file.toLower(), file);
}

} // namespace

const TReportTemplateInfo* findReportTemplate(const QString& file)
{
    const QString name = formSiblingOf(file);
    for (const TReportTemplateInfo& i : reportTemplateCatalog())
        if (i.file.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QList<TRptField> knownReportFields(const QString& file)
{
    const QString base = formSiblingOf(file).toLower().remove(QStringLiteral(".fr3"));
    if (base == QLatin1String("cgjh") || base == QLatin1String("cgjh2"))
        return lineCommon(u"jh") << f(u"t_lh", u"产品料号") << goodsJoinFields();
    if (base == QLatin1String("cgth") || base == QLatin1String("cgth2"))
        return lineCommon(u"th") << goodsJoinFields();
    if (base == QLatin1String("spxs") || base == QLatin1String("spxs4"))
        return lineCommon(u"ls") << f(u"ls_dzl", u"折扣", "number") << f(u"sj", u"折后单价", "number")
                                 << f(u"ls_zhje", u"折后价", "number") << f(u"t_zp", u"赠品标记") << f(u"t_lh", u"产品料号")
                                 << f(u"t_khdh", u"客户订单号") << goodsJoinFields() << f(u"g_sj5", u"五级批发价", "number")
                                 << f(u"dw_name2", u"单位2") << f(u"zhxs2", u"单位2系数", "number")
                                 << f(u"g_kc", u"库存数量", "number");
    if (base == QLatin1String("xsth") || base == QLatin1String("xsth4"))
        return lineCommon(u"th") << f(u"th_dzl", u"折扣", "number") << goodsJoinFields()
                                 << f(u"g_sj5", u"五级批发价", "number");
    if (base == QLatin1String("scrkd") || base == QLatin1String("sctkd"))
        return lineCommon(u"sc") << f(u"sc_flag", u"单据标志", "number") << goodsJoinFields();
    if (base == QLatin1String("bmlyd") || base == QLatin1String("bmthd"))
        return lineCommon(u"ly") << f(u"ly_hhsl", u"已退回数量", "number") << f(u"ly_qxsl", u"消耗数量", "number")
                                 << f(u"gl_djh2", u"领用单号") << goodsJoinFields();
    if (base == QLatin1String("kcpdd"))
        return {f(u"id", u"行号", "number"),    f(u"gl_djh", u"单据号"),        f(u"g_sn", u"商品编号"),
                f(u"pd_sl", u"盘点数量", "number"), f(u"kc_sl", u"库存数量", "number"), f(u"cysl", u"差异数量", "number"),
                f(u"g_name", u"商品名称"),        f(u"dw_name", u"单位"),          f(u"gg_name", u"规格型号"),
                f(u"color_name", u"颜色"),        f(u"hj_name", u"货架"),          f(u"a_name", u"操作员")};
    if (base == QLatin1String("spxx"))
        return {f(u"g_sn", u"商品编号"),       f(u"g_name", u"商品名称"),        f(u"gc_name", u"商品类别"),
                f(u"gg_name", u"规格型号"),    f(u"dw_name", u"单位"),           f(u"color_name", u"颜色"),
                f(u"g_kc", u"当前库存", "number"), f(u"g_sj", u"预设售价", "number"), f(u"g_jj", u"预设进价", "number"),
                f(u"g_sptm", u"商品条码"),     f(u"hj_name", u"所在货架"),       f(u"g_sccs", u"产品产地"),
                f(u"g_bz", u"备注")};
    if (base == QLatin1String("txm"))
        return {f(u"id", u"序号", "number"),  f(u"tm_code", u"条码"),   f(u"g_sn", u"商品编号"),
                f(u"g_name", u"商品名称"),    f(u"dw_name", u"单位"),   f(u"gg_name", u"规格型号"),
                f(u"color_name", u"颜色"),    f(u"g_sj", u"零售价", "number")};
    if (base == QLatin1String("goodsprice"))
        return {f(u"g_sn", u"商品编号"),  f(u"g_name", u"商品名称"),    f(u"g_sptm", u"商品条码"), f(u"gg_name", u"规格型号"),
                f(u"dw_name", u"单位"),   f(u"color_name", u"颜色"),    f(u"g_sccs", u"产地"),     f(u"g_sj", u"售价", "number"),
                f(u"g_lsj", u"零售价", "number"), f(u"hj_name", u"货架"), f(u"g_bz", u"备注"),     f(u"gc_name", u"商品类别"),
                f(u"company", u"公司简称")};
    return {};
}

QString reportVariableCaption(const QString& name)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("comname"), QStringLiteral("公司名称")},
        {QStringLiteral("comtele"), QStringLiteral("公司电话")},
        {QStringLiteral("comlxr"), QStringLiteral("公司联系人")},
        {QStringLiteral("comaddress"), QStringLiteral("公司地址")},
        {QStringLiteral("jhdate"), QStringLiteral("单据日期")},
        {QStringLiteral("note"), QStringLiteral("单据备注")},
        {QStringLiteral("checker"), QStringLiteral("审核人")},
        {QStringLiteral("chkrq"), QStringLiteral("审核日期")},
        {QStringLiteral("xxyh"), QStringLiteral("优惠金额")},
        {QStringLiteral("xxyf"), QStringLiteral("应付(应收)金额")},
        {QStringLiteral("xxsf"), QStringLiteral("实付(实收)金额")},
        {QStringLiteral("aname"), QStringLiteral("制单人")},
        {QStringLiteral("gldjh2"), QStringLiteral("原始单号")},
        {QStringLiteral("yf"), QStringLiteral("应付(应收)金额大写")},
        {QStringLiteral("sf"), QStringLiteral("实付(实收)金额大写")},
        {QStringLiteral("ghsname"), QStringLiteral("供货商名称")},
        {QStringLiteral("ghslxr"), QStringLiteral("供货商联系人")},
        {QStringLiteral("ghstele"), QStringLiteral("供货商电话")},
        {QStringLiteral("ghsaddress"), QStringLiteral("供货商地址")},
        {QStringLiteral("khname"), QStringLiteral("客户名称")},
        {QStringLiteral("khlxr"), QStringLiteral("客户联系人")},
        {QStringLiteral("khtele"), QStringLiteral("客户电话")},
        {QStringLiteral("khaddress"), QStringLiteral("客户地址")},
        {QStringLiteral("khnote"), QStringLiteral("客户备注")},
        {QStringLiteral("khqk"), QStringLiteral("上次欠款")},
        {QStringLiteral("ljqkje"), QStringLiteral("累计欠款")},
        {QStringLiteral("dename"), QStringLiteral("部门名称")},
        {QStringLiteral("date1"), QStringLiteral("开始日期")},
        {QStringLiteral("date2"), QStringLiteral("结束日期")},
        {QStringLiteral("btitle"), QStringLiteral("报表标题")},
        {QStringLiteral("title"), QStringLiteral("报表标题")},
        {QStringLiteral("goodsclass"), QStringLiteral("商品类别")},
        {QStringLiteral("ysyfje"), QStringLiteral("往来余额")},
    };
    return captions.value(name.toLower());
}

TRptTemplate newReportTemplate(const QString& file)
{
    TRptTemplate t;
    const TReportTemplateInfo* info = findReportTemplate(file);
    const QString dataSet = info ? info->dataSet : QString(file).remove(QStringLiteral(".fr3"));
    t.title = info ? info->caption : QString(file).remove(QStringLiteral(".fr3"));
    t.dataSets << TRptDataSetDecl{dataSet, knownReportFields(file)};
    if (info)
        for (const QString& v : info->variables)
            t.variables << TRptVariable{v, QString()};

    TRptBand title;
    title.type = TRptBandType::PageHeader;
    title.height = 16;
    TRptObject caption;
    caption.name = QStringLiteral("txtTitle");
    caption.x = 0;
    caption.y = 2;
    caption.w = t.page.contentWidth();
    caption.h = 10;
    caption.text = t.title;
    caption.fontSize = 16;
    caption.bold = true;
    caption.hAlign = TRptHAlign::Center;
    title.objects << caption;

    TRptBand data;
    data.type = TRptBandType::MasterData;
    data.height = 7;
    data.dataSet = dataSet;

    TRptBand footer;
    footer.type = TRptBandType::PageFooter;
    footer.height = 8;
    TRptObject pages;
    pages.name = QStringLiteral("txtPage");
    pages.x = 0;
    pages.y = 1;
    pages.w = t.page.contentWidth();
    pages.h = 6;
    pages.fontSize = 8;
    pages.hAlign = TRptHAlign::Center;
    pages.text = QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页");
    footer.objects << pages;

    t.bands << title << data << footer;
    return t;
}
