#include "basicdata/importdialogs.h"

#include "core/prompt.h"

#include <QDialog>

namespace {
int notYet(const char16_t* name)
{
    showMsg(QStringLiteral("“%1”功能尚未提供。").arg(QString::fromUtf16(name)), kTitleInfo);
    return QDialog::Rejected;
}
} // namespace

int execGoodsImportWizard(QWidget*) { return notYet(u"导入商品"); }
int execSupplierImportWizard(QWidget*) { return notYet(u"导入供货商"); }
int execCustomerImportWizard(QWidget*) { return notYet(u"导入客户"); }
int execGoodsUnitImport(QWidget*) { return notYet(u"导入辅助单位"); }
int execGoodsPriceImport(QWidget*) { return notYet(u"导入商品单价"); }
int execGoodsShelfImport(QWidget*) { return notYet(u"导入商品库位"); }
int execBomImport(QWidget*, const QString&) { return notYet(u"导入配料"); }
