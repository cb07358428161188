// The customer and supplier lists printed through their shipped templates, with the rows the
// list windows show.
#include "common/accountdb.h"
#include "reporttesthelpers.h"

#include "core/db/dbo.h"
#include "core/basicdata/partners.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "platform/report/report.h"
#include "platform/report/reportengine.h"

#include <QDir>

namespace {

class PartnerListPrintTest : public AccountDbTest
{
protected:
    // Any question the printing code asks goes to this scripted prompt instead of a dialog. It is
    // declared before scope, so it is built first and destroyed last, and scope never points at a
    // dead object.
    ScriptedPrompt prompt;
    PromptScope scope{&prompt};

    // Loads the shipped template, binds the rows under kPartnerListDataSet, exports a PDF into the
    // test folder and returns the text of all its pages joined by newlines. It uses EXPECT rather
    // than ASSERT, so a failed step is reported but text is still returned.
    QString printToText(const QString& file, const TRowTable& rows)
    {
        TReport r;
        QString err;
        EXPECT_TRUE(r.load(QDir(shippedTemplateDir()).filePath(file), &err)) << err.toStdString();
        r.setDataSet(kPartnerListDataSet, TReportDataSet(rows.fields, rows.rows));
        const QString pdf = folder->file(file + QStringLiteral(".pdf"));
        EXPECT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
        // Template warnings, such as a field the data set lacks, would not stop the export, so
        // they are checked separately here.
        EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(QLatin1Char('\n')).toStdString();
        return pdfPagesText(pdf).join(QLatin1Char('\n'));
    }
};

TEST_F(PartnerListPrintTest, CustomerAndSupplierListsPrintTheirRowsAndTotals)
{
    // The printed text can only be read back with the pdftotext tool, so without it the whole test
    // is skipped rather than failed.
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TCustomerInput c;
    c.name = QStringLiteral("余杭建材市场王记");
    c.typeSn = QStringLiteral("1001");
    c.tele = QStringLiteral("0571-88886666");
    c.opening = 1234.5;
    ASSERT_TRUE(addCustomer(c).ok);
    const QString customers = printToText(kCustomerListTemplate, toRowTable(listCustomers()));
    EXPECT_TRUE(containsIgnoringSpaces(customers, QStringLiteral("客户信息表"))) << customers.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(customers, QStringLiteral("余杭建材市场王记")));
    EXPECT_TRUE(containsIgnoringSpaces(customers, QStringLiteral("0571-88886666")));
    // The opening of 1234.5 is printed with a thousands separator and two decimals, giving
    // 1,234.50.
    EXPECT_TRUE(containsIgnoringSpaces(customers, QStringLiteral("1,234.50")));
    // The count of two covers the customer added above and the one that was already in the fresh
    // account database.
    EXPECT_TRUE(containsIgnoringSpaces(customers, QStringLiteral("共2条记录")));

    TSupplierInput s;
    s.name = QStringLiteral("宁波紧固件制造厂");
    s.typeName = QStringLiteral("A级供货商");
    s.opening = 88;
    ASSERT_TRUE(addSupplier(s).ok);
    const QString suppliers = printToText(kSupplierListTemplate, toRowTable(listSuppliers()));
    EXPECT_TRUE(containsIgnoringSpaces(suppliers, QStringLiteral("供货商信息表"))) << suppliers.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(suppliers, QStringLiteral("宁波紧固件制造厂")));
    EXPECT_TRUE(containsIgnoringSpaces(suppliers, QStringLiteral("A级供货商")));
    // The whole-number opening of 88 still prints with two decimals.
    EXPECT_TRUE(containsIgnoringSpaces(suppliers, QStringLiteral("88.00")));
}

} // namespace
