// The settings several document windows share, which each window's spec starts from.
#include "forms/docwindow.h"

namespace {
// the pending lists every partner window reads
TDocWindowSpec partnerDocSpec()
{
    // supplierDocSpec and customerDocSpec both copy this, so a pending query set here reaches
    // both. Every other field keeps TDocWindowSpec's default.
    TDocWindowSpec s;
    s.qPending = QStringLiteral("Q_Shdj");
    s.qPendingLines = QStringLiteral("Q_Shsp");
    return s;
}
} // namespace

TDocWindowSpec supplierDocSpec()
{
    TDocWindowSpec s = partnerDocSpec();
    s.partnerCaption = QStringLiteral("供货商：");
    s.partnerAll = QStringLiteral("全部供货商");
    s.partnerCurrent = QStringLiteral("当前供货商");
    // Only the supplier spec sets these; in customerDocSpec, qSummary and qDetail keep their
    // defaults.
    s.qSummary = QStringLiteral("Q_GoodsHZ");
    s.qDetail = QStringLiteral("Q_GoodsList");
    s.qPartners = QStringLiteral("Q_Ghsxx");
    // The seven strings are given positionally, so their order must follow the order of the
    // partner source's members.
    s.partnerSource = {QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("ghs_sn"),
                       QStringLiteral("where ghs_forbid=0"), QStringLiteral("供货商名称："), QStringLiteral("comGhs"),
                       QStringLiteral("F_ModiDateJh")};
    return s;
}

TDocWindowSpec customerDocSpec()
{
    TDocWindowSpec s = partnerDocSpec();
    s.numberLabel = QStringLiteral("gldjh");
    s.partnerCaption = QStringLiteral("客户名称：");
    s.partnerAll = QStringLiteral("全部客户");
    s.partnerCurrent = QStringLiteral("当前客户");
    // This makes withheldPriceFields test canSeeSj instead of canSeeJj.
    s.salePrices = true;
    s.pendingPartnerField = QStringLiteral("kh_name");
    s.qPartners = QStringLiteral("Q_Khxx");
    s.partnerSource = {QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QStringLiteral("kh_sn"),
                       QStringLiteral("where kh_forbid=0"), QStringLiteral("客户名称："), QStringLiteral("comKh"),
                       QStringLiteral("F_ModiDateXs")};
    s.objectNames = {{QStringLiteral("tghs"), QStringLiteral("tkh")}, {QStringLiteral("tsfje"), QStringLiteral("tssje")}};
    s.captions = {{QStringLiteral("tGhsKey"), QStringLiteral("查找客户(F2)：")},
                  {QStringLiteral("tkey"), QStringLiteral("请输入单据相关信息进行查询：")}};
    return s;
}

void setEntryButtonNames(TDocWindowSpec& s)
{
    // QHash::insert of a hash adds every pair and replaces any key already present, so names set
    // earlier for these keys are overwritten.
    s.objectNames.insert(QHash<QString, QString>{{QStringLiteral("btnOldGoods"), QStringLiteral("btnAddOld")},
                                                 {QStringLiteral("btnDele"), QStringLiteral("btnDel")},
                                                 {QStringLiteral("btnPrint"), QStringLiteral("btnPrin")},
                                                 {QStringLiteral("btnExit"), QStringLiteral("btnCancel")}});
}

// Changes a spec already made by supplierDocSpec or customerDocSpec. It inserts into objectNames
// and captions rather than replacing them, so the base spec's other entries survive.
void setReturnDocSpec(TDocWindowSpec& s)
{
    s.barcodeEntry = false;
    s.newGoodsButton = false;
    s.importButton = false;
    s.externalNumber = false;
    s.settlementText = QStringLiteral("余款记入应付帐款");
    s.partnerLockedWithLines = true;
    s.paidFollowsTotalAfterDelete = true;
    // The list's number field becomes gl_djh, the same field the lower and detail grids read, so
    // viewing, unposting and returning from the list use it.
    s.docListNumberField = QStringLiteral("gl_djh");
    s.pendingMenu = {QStringLiteral("miView"), QStringLiteral("miAuditOne")};
    s.rightOldGoods = 3;
    s.rightAudit = 4;
    s.rightUnpost = 13;
    s.rightQueryTab = 0;
    setEntryButtonNames(s);
    s.objectNames.insert(QStringLiteral("btnGhs"), QStringLiteral("btnSeleGhs"));
    // These entries override any of the same keys set by the base spec; customerDocSpec's tkey
    // caption, for example, is replaced.
    s.captions.insert(QHash<QString, QString>{{QStringLiteral("btnOldGoods"), QStringLiteral("添加商品(F2)")},
                                              {QStringLiteral("miAdd"), QStringLiteral("增加商品(&V)")},
                                              {QStringLiteral("miModi"), QStringLiteral("修改商品(&W)")},
                                              {QStringLiteral("miDele"), QStringLiteral("删除商品(&X)")},
                                              {QStringLiteral("miAuditOne"), QStringLiteral("审核单据(&Z)")},
                                              {QStringLiteral("btnChange"), QStringLiteral("更改")},
                                              {QStringLiteral("tnote"), QStringLiteral("备         注：")},
                                              // the lower list's caption: the number, two blanks, the partner
                                              {QStringLiteral("gname"), QStringLiteral("  ")},
                                              {QStringLiteral("tkey"), QStringLiteral("请输入单据相关信息进行查询：")}});
}
