// The customer, supplier, type, region, department and price-list windows, driven through their
// controls: adds with an opening amount through the dialogs, modifies, refused deletes, the
// searches, the disable toggle and the short code.
#include "partnerfixture.h"

#include "basicdata/dept.h"
#include "basicdata/khbj.h"
#include "basicdata/partnertypewin.h"
#include "basicdata/partnerwin.h"
#include "platform/spreadsheet/importbook.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "shell/admin/guide.h"
#include "platform/report/report.h"
#include "reporttesthelpers.h"
#include "widgets/filedialogs.h"
#include "shell/modules.h"
#include "widgets/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

// Values that fillPartner types into an add or modify dialog. The defaults mean a brace list such
// as {name} fills only the name: opening 0, type box left as the dialog set it, and default
// unchecked.
struct PartnerFields
{
    QString name;
    double opening = 0;
    QString region;
    QString contact;
    int type = -1; // item of comType, -1 leaves it
    bool isDefault = false;
};

// Object names are chosen by kind: customer controls carry a kh_ prefix and every other kind uses
// ghs_. The region, type and default controls share one name in both dialogs.
void fillPartner(QDialog* d, TPartnerKind kind, const PartnerFields& f)
{
    const bool kh = kind == TPartnerKind::Customer;
    PartnerWinTest::child<QLineEdit>(d, kh ? "kh_name" : "ghs_name")->setText(f.name);
    auto* lwje = PartnerWinTest::child<QDoubleSpinBox>(d, kh ? "kh_lwje" : "ghs_lwje");
    // The opening box is written only while enabled, since the dialog closes it once the partner
    // has business. Writing it then would change nothing, and the helper stays usable for both
    // states.
    if (lwje->isEnabled())
        lwje->setValue(f.opening);
    PartnerWinTest::child<QLineEdit>(d, "tZone")->setText(f.region);
    PartnerWinTest::child<QLineEdit>(d, kh ? "kh_lxr" : "ghs_lxr")->setText(f.contact);
    // A negative type keeps the dialog's preselected item. For example, 1 on the supplier dialog
    // selects the item that later shows as the A-level supplier type.
    if (f.type >= 0)
        PartnerWinTest::child<QComboBox>(d, "comType")->setCurrentIndex(f.type);
    // The default checkbox is always set, so leaving isDefault false clears a box the dialog may
    // have pre-checked.
    PartnerWinTest::child<QCheckBox>(d, "chkDefault")->setChecked(f.isDefault);
}

// Adds list-level helpers that open the add or modify dialog through the list's own buttons and
// report whether it closed with Accepted.
class PartnerListTest : public PartnerWinTest
{
protected:
    // Runs 增加 of the list with the dialog filled as given; whether it closed saved.
    bool add(TPartnerList& list, const PartnerFields& f, QString* title = nullptr)
    {
        // The flag is set inside the callback, because the dialog's result is only read there,
        // right after btnOK is clicked.
        bool accepted = false;
        // The scope is built before btnAddClick, so the dialog that call opens is filled and
        // confirmed by this callback. Its return value becomes that dialog's result.
        DialogRunnerScope run([&](QDialog* d) {
            // The title is captured before filling, so a test can check the add-customer and
            // add-supplier captions.
            if (title)
                *title = d->windowTitle();
            fillPartner(d, list.kind(), f);
            click(d, "btnOK");
            // A refused save, such as an empty name or a No to the duplicate question, leaves the
            // result short of Accepted, so add returns false.
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        list.btnAddClick();
        return accepted;
    }
    bool modify(TPartnerList& list, const QString& sn, const std::function<void(QDialog*)>& fill)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void. A failed selection is still recorded.
        EXPECT_TRUE(list.selectPartner(sn));
        bool accepted = false;
        DialogRunnerScope run([&](QDialog* d) {
            // The caller's fill runs before btnOK, so it can both change fields and check the
            // dialog's initial state, such as whether the opening box is enabled.
            fill(d);
            click(d, "btnOK");
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        list.btnModiClick();
        return accepted;
    }
};

TEST_F(PartnerListTest, CustomerAddedWithOpeningAmountGetsItsAuditedRegistrationAndShowsInTheList)
{
    TF_Khgl list;
    list.formActivate();
    // A fresh list holds only the built-in customer, serial 100001, so the first added customer
    // receives 100002.
    ASSERT_EQ(list.rowCount(), 1); // the built-in customer
    QString title;
    // A negative opening is allowed and stored with its sign.
    ASSERT_TRUE(add(list, {Q("华兴商贸"), -50, Q("江北新区"), Q("王五")}, &title));
    EXPECT_EQ(title, Q("增加客户"));

    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.currentText(QStringLiteral("kh_name")), Q("华兴商贸")); // the new row is current
    EXPECT_EQ(list.currentText(QStringLiteral("kh_sn")), QStringLiteral("100002"));
    // No type was chosen (type -1), so the new customer gets the type the dialog preselects.
    EXPECT_EQ(list.currentText(QStringLiteral("ktname")), Q("零售客户"));
    // The grid shows the amount as currency with the minus sign in front.
    EXPECT_EQ(list.grid()->displayText(list.grid()->currentRow(), QStringLiteral("kh_lwje")), Q("-￥50.00"));
    EXPECT_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), -50);
    // The opening becomes a YS row in jxc_ysyfk, with the amount held in k_yfje.
    EXPECT_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_type='kh' and k_ghskh='100002' and k_djlx='YS'")).toDouble(), -50);
    // The matching registration row is stored already audited, with k_check '1'.
    EXPECT_EQ(v(QStringLiteral("select k_check from jxc_ysyfk_dj where k_ghskh='100002'")), QStringLiteral("1"));
    // A region typed in that did not exist is created exactly once in jxc_zone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_zone where z_name=?"), {Q("江北新区")}), 1);

    // an opening of 0 writes no registration
    ASSERT_TRUE(add(list, {Q("零期初"), 0}));
    // The second add gets serial 100003, and its zero opening writes no ledger row at all.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='100003' and k_type='kh'")), 0);
}

TEST_F(PartnerListTest, EmptyNameIsRefusedAndADuplicateNameIsAskedAbout)
{
    TF_Khgl list;
    list.formActivate();
    // A name of only spaces counts as empty. The save is refused with a message, and no row is
    // added.
    EXPECT_FALSE(add(list, {QStringLiteral("   ")}));
    EXPECT_EQ(prompt.messages.value(0), Q("客户名称必须填写！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 1);

    // The queued answer No is given to the duplicate-name question that follows.
    prompt.answers = {false};
    // The name matches the built-in customer, so a question is asked instead of a flat refusal.
    EXPECT_FALSE(add(list, {Q("普通客户")}));
    EXPECT_EQ(prompt.questions.value(0), Q("客户已经存在，确认重复添加吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 1);
    prompt.answers = {true};
    // Answering Yes saves the second customer with the same name.
    EXPECT_TRUE(add(list, {Q("普通客户")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 2);
}

TEST_F(PartnerListTest, CustomerModifyRenamesChangesTheOpeningAndKeepsTheBuiltInType)
{
    TF_Khgl list;
    list.formActivate();
    ASSERT_TRUE(add(list, {Q("旧名"), 30}));
    // A sales line still carrying the old name lets the check below confirm that the rename is
    // written into existing documents.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_djh,g_sn,ghs_sn,ghs_name,gl_flag) values ('XS1','01','100002',?,'xs')"),
            {Q("旧名")});

    ASSERT_TRUE(modify(list, QStringLiteral("100002"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), Q("修改客户"));
        EXPECT_TRUE(child<QDoubleSpinBox>(d, "kh_lwje")->isEnabled());
        child<QLineEdit>(d, "kh_name")->setText(Q("新名"));
        child<QDoubleSpinBox>(d, "kh_lwje")->setValue(80);
        child<QComboBox>(d, "comType")->setCurrentIndex(2); // 二级
    }));
    EXPECT_EQ(list.currentText(QStringLiteral("kh_name")), Q("新名"));
    EXPECT_EQ(list.currentText(QStringLiteral("ktname")), Q("二级"));
    // Item 2 of the type box is stored as kt_sn 1002, while the grid shows the type name.
    EXPECT_EQ(v(QStringLiteral("select kt_sn from jxc_khxx where kh_sn='100002'")), QStringLiteral("1002"));
    // The ledger's opening row follows the changed amount, from 30 to 80.
    EXPECT_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh='100002' and k_type='kh'")).toDouble(), 80);
    EXPECT_EQ(v(QStringLiteral("select ghs_name from jxc_goodslist where gl_djh='XS1'")), Q("新名"));

    // once the customer has business the opening is closed
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,gl_djh,k_rq) values ('kh','100002',?,'XS1','2026-01-02')"),
            {Q("销售")});
    // The return value is not checked, since only the disabled opening box matters here.
    modify(list, QStringLiteral("100002"), [](QDialog* d) { EXPECT_FALSE(child<QDoubleSpinBox>(d, "kh_lwje")->isEnabled()); });
    // the built-in customer's type box is closed
    modify(list, QStringLiteral("100001"), [](QDialog* d) { EXPECT_FALSE(child<QComboBox>(d, "comType")->isEnabled()); });
}

TEST_F(PartnerListTest, CustomerDeleteRefusesTheBuiltInOneAndOneWithBusiness)
{
    TF_Khgl list;
    list.formActivate();
    ASSERT_TRUE(add(list, {Q("有业务"), 10}));
    ASSERT_TRUE(add(list, {Q("只有期初"), 20}));
    // After this insert, 100002 has business, while 100003 has only its opening.
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,gl_djh,k_rq) values ('kh','100002',?,'XS1','2026-01-02')"),
            {Q("销售")});

    struct Case
    {
        const char* sn;
        const char* refusal; // "" = deleted after the question
    };
    const Case cases[] = {{"100001", "该客户为系统内置客户，不能删除！"}, {"100002", "该客户已发生过业务，不能删除！"}, {"100003", ""}};
    for (const Case& c : cases) {
        // Messages and questions are cleared on each pass, so value(0) always refers to this
        // delete.
        prompt.messages.clear();
        prompt.questions.clear();
        ASSERT_TRUE(list.selectPartner(QString::fromLatin1(c.sn)));
        list.btnDeleClick();
        // An empty refusal string marks the case expected to be deleted after the confirmation
        // question.
        const bool refused = *c.refusal != 0;
        // With no message recorded, value(0) returns an empty string, which matches the empty
        // refusal of the deletable case.
        EXPECT_EQ(prompt.messages.value(0), Q(c.refusal)) << c.sn;
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx where kh_sn=?"), {QString::fromLatin1(c.sn)}), refused ? 1 : 0) << c.sn;
        if (!refused) {
            EXPECT_EQ(prompt.questions.value(0), Q("您确定要删除当前客户吗！"));
        }
    }
    // Deleting 100003 also removed its opening rows from the ledger.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='100003'")), 0);
    // The built-in customer and 100002 remain.
    EXPECT_EQ(list.rowCount(), 2);

    // No keeps the customer
    prompt.answers = {false};
    ASSERT_TRUE(list.selectPartner(QStringLiteral("100002")));
    // Removing the business row leaves the confirmation question as the only remaining step, so a
    // surviving row shows that No cancels the delete.
    execSql(QStringLiteral("delete from jxc_ysyfk where k_ghskh='100002'"));
    list.btnDeleClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx where kh_sn='100002'")), 1);
}

TEST_F(PartnerListTest, SupplierAddModifyAndDeleteRefusal)
{
    TF_Ghsgl list;
    list.formActivate();
    EXPECT_EQ(list.windowTitle(), Q("供货商信息"));
    // The supplier window has no price-list button.
    EXPECT_EQ(list.button(QStringLiteral("btnBj")), nullptr); // no price list for suppliers
    QString title;
    // Item 1 of the supplier type box is the A-level type checked two lines down.
    ASSERT_TRUE(add(list, {Q("宏达五金"), 200, Q("省会地区"), Q("赵六"), 1}, &title));
    EXPECT_EQ(title, Q("添加供货商"));
    EXPECT_EQ(list.currentText(QStringLiteral("ghs_name")), Q("宏达五金"));
    EXPECT_EQ(list.currentText(QStringLiteral("gt_name")), Q("A级供货商"));
    // A supplier's opening is recorded as a YF row, where a customer's is YS.
    EXPECT_EQ(v(QStringLiteral("select k_djlx from jxc_ysyfk where k_type='ghs' and k_ghskh='100002'")), QStringLiteral("YF"));
    // The registration keeps the amount in k_yfje of jxc_ysyfk_dj.
    EXPECT_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk_dj where k_type='ghs' and k_ghskh='100002'")).toDouble(), 200);

    // the opening can change while the opening is the latest ledger row
    ASSERT_TRUE(modify(list, QStringLiteral("100002"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), Q("修改供货商"));
        EXPECT_EQ(child<QComboBox>(d, "comType")->currentText(), Q("A级供货商"));
        EXPECT_TRUE(child<QDoubleSpinBox>(d, "ghs_lwje")->isEnabled());
        child<QDoubleSpinBox>(d, "ghs_lwje")->setValue(150);
        // A 100-character note is entered. It is stored cut to 64 characters, as checked below.
        child<QLineEdit>(d, "ghs_note")->setText(QString(100, QLatin1Char('x')));
    }));
    EXPECT_EQ(v(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'")).toDouble(), 150);
    // The ledger's k_ljje follows the changed opening from 200 to 150.
    EXPECT_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk where k_ghskh='100002' and k_type='ghs'")).toDouble(), 150);
    EXPECT_EQ(v(QStringLiteral("select ghs_note from jxc_ghsxx where ghs_sn='100002'")).size(), 64);

    // An open purchase order naming the supplier counts as business and blocks the delete.
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_status) values ('CJ26010110001','100002',0)"));
    ASSERT_TRUE(list.selectPartner(QStringLiteral("100002")));
    list.btnDeleClick();
    EXPECT_EQ(prompt.messages.value(0), Q("该供货商已发生过业务，不能删除！"));
    ASSERT_TRUE(list.selectPartner(QStringLiteral("100001")));
    list.btnDeleClick();
    // Index 1, because the refusal from the previous delete is still at index 0. The count of 2
    // shows that neither row was removed.
    EXPECT_EQ(prompt.messages.value(1), Q("该供货商为系统内置供货商，不能删除！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ghsxx")), 2);
}

// A supplier's goods move to another enabled supplier when it is deleted: with none left, the
// delete is refused and the goods keep their supplier; once another is enabled, it goes through.
TEST_F(PartnerListTest, SupplierWhoseGoodsNoOtherEnabledSupplierCouldTakeStays)
{
    TF_Ghsgl list;
    list.formActivate();
    ASSERT_TRUE(add(list, {Q("唯一厂家"), 0, Q("省会地区"), Q("赵六"), 1})); // 100002
    ASSERT_TRUE(add(list, {Q("停用厂家"), 0, Q("省会地区"), Q("钱七"), 1})); // 100003
    // Both the built-in supplier and 100003 are disabled, so no enabled supplier other than 100002
    // is left.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn in ('100001','100003')"));
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,ghs_sn) values ('G1',?,'100002')"), {Q("螺丝")});
    // The list is reread so the changes made through SQL reach the list.
    list.reread();
    ASSERT_TRUE(list.selectPartner(QStringLiteral("100002")));
    list.btnDeleClick();
    EXPECT_EQ(prompt.messages, QStringList{Q("没有其他未禁用的供货商接收该供货商的商品，不能删除！")});
    // The refusal comes before any confirmation question.
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ghsxx where ghs_sn='100002'")), 1);
    EXPECT_EQ(v(QStringLiteral("select ghs_sn from jxc_goods where g_sn='G1'")), QStringLiteral("100002"));

    // Enabling 100003 gives the goods a supplier to move to.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=0 where ghs_sn='100003'"));
    prompt.messages.clear();
    ASSERT_TRUE(list.selectPartner(QStringLiteral("100002")));
    list.btnDeleClick();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ghsxx where ghs_sn='100002'")), 0);
    // The goods of the deleted supplier now belong to 100003, the only enabled other supplier.
    EXPECT_EQ(v(QStringLiteral("select ghs_sn from jxc_goods where g_sn='G1'")), QStringLiteral("100003"));
}

TEST_F(PartnerListTest, QuickAndAdvancedSearchNarrowTheList)
{
    TF_Khgl list;
    list.formActivate();
    ASSERT_TRUE(add(list, {Q("东方电器"), 0, Q("省会地区"), QStringLiteral("Li")}));
    ASSERT_TRUE(add(list, {Q("东方百货"), 0, Q("地市区域"), QStringLiteral("Wang")}));
    ASSERT_TRUE(add(list, {Q("西湖茶庄"), 0, Q("省会地区"), QStringLiteral("Zhou")}));

    list.searchEdit()->setText(QStringLiteral("df")); // short code, any case
    click(&list, "btnSearch2");
    // Two of the three added customers match the short code. The built-in customer and the third
    // do not.
    EXPECT_EQ(list.rowCount(), 2);

    // advanced: name and region together
    DialogRunnerScope run([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), Q("客户查找"));
        child<QLineEdit>(d, "tname")->setText(Q("东方"));
        auto* zone = child<QComboBox>(d, "comZone");
        zone->setCurrentIndex(zone->findText(Q("省会地区")));
        click(d, "btnOK");
        return d->result();
    });
    click(&list, "btn_Search");
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.currentText(QStringLiteral("kh_name")), Q("东方电器"));
    // search() keeps the criteria from the dialog after it closes.
    EXPECT_EQ(list.search().region, Q("省会地区"));

    // an empty advanced search empties the quick box and shows every customer
    list.search() = {};
    list.filterData();
    EXPECT_TRUE(list.searchEdit()->text().isEmpty());
    // Four rows: the built-in customer and the three added ones.
    EXPECT_EQ(list.rowCount(), 4);
}

TEST_F(PartnerListTest, DisableToggleAndShortCodeFromThePopupMenu)
{
    TF_Ghsgl list;
    list.formActivate();
    ASSERT_TRUE(add(list, {Q("光明灯具")}));
    auto* forbid = child<QAction>(&list, "btnRForbid");
    ASSERT_TRUE(forbid->isCheckable());
    forbid->setChecked(true);
    // setChecked emits toggled but not triggered, so the triggered signal is emitted directly with
    // the checked state.
    forbid->triggered(true);
    EXPECT_EQ(v(QStringLiteral("select ghs_forbid from jxc_ghsxx where ghs_sn='100002'")).toInt(), 1);
    // The current row stays on the supplier just disabled.
    EXPECT_EQ(list.currentText(QStringLiteral("ghs_sn")), QStringLiteral("100002"));

    {
        DialogRunnerScope run([&](QDialog* d) {
            EXPECT_EQ(child<QLabel>(d, "lName")->text(), Q("光明灯具"));
            // The proposed short code is built from the name in upper case.
            EXPECT_EQ(child<QLineEdit>(d, "tjm")->text(), QStringLiteral("GMDJ"));
            child<QLineEdit>(d, "tjm")->setText(QStringLiteral("gm1"));
            click(d, "btnSave");
            return d->result();
        });
        trigger(&list, "btnRJm");
    }
    // The typed code is stored upper-cased, so gm1 becomes GM1.
    EXPECT_EQ(v(QStringLiteral("select ghs_jm from jxc_ghsxx where ghs_sn='100002'")), QStringLiteral("GM1"));
    {
        // 退出 leaves it
        DialogRunnerScope run([&](QDialog* d) {
            child<QLineEdit>(d, "tjm")->setText(QStringLiteral("zz"));
            click(d, "btnExit");
            return d->result();
        });
        trigger(&list, "btnRJm");
    }
    // Leaving with btnExit discards the typed code.
    EXPECT_EQ(v(QStringLiteral("select ghs_jm from jxc_ghsxx where ghs_sn='100002'")), QStringLiteral("GM1"));
}

TEST_F(PartnerListTest, PrintShowsTheFilteredRowsThroughTheShippedTemplateAndExportWritesAWorkbook)
{
    // The printed content is read back from the PDF as text, and that check needs pdftotext.
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QDir(folder->path()).mkpath(QStringLiteral("report"));
    // The shipped ghsxx.fr3 is copied under the report folder of the program path, so the print
    // has a template there.
    ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(QStringLiteral("ghsxx.fr3")), programPath(QStringLiteral("report/ghsxx.fr3"))));
    TF_Ghsgl list;
    list.formActivate();
    ASSERT_TRUE(add(list, {Q("宏达五金"), 200}));
    ASSERT_TRUE(add(list, {Q("远东电料"), 0}));
    // The quick search leaves one of the two suppliers in the list.
    list.searchEdit()->setText(Q("宏达"));
    click(&list, "btnSearch2");

    const QString pdf = folder->file(QStringLiteral("list.pdf"));
    QStringList shown;
    // The hooks answer the PDF file prompt and drive the preview: clicking btnPdf writes the file,
    // and the dialog is then closed as rejected.
    reportUiHooks().choosePdfFile = [&](QWidget*, const QString&) { return pdf; };
    reportUiHooks().execDialog = [&](QDialog& d) {
        shown << d.windowTitle();
        click(&d, "btnPdf");
        return int(QDialog::Rejected);
    };
    click(&list, "btn_Prin");
    // Hooks are reset right after printing, so later calls are not answered by these lambdas.
    resetReportUiHooks();
    // Exactly one preview dialog was shown.
    ASSERT_EQ(shown.size(), 1);
    const QString text = pdfPagesText(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(Q("宏达五金"))) << text.toStdString();
    EXPECT_FALSE(text.contains(Q("远东电料"))); // the list as filtered

    FileDialogScope files;
    const QString xlsx = folder->file(QStringLiteral("ghs.xlsx"));
    // One queued answer for the save-file dialog points the export at the xlsx path.
    files.answers << TFileChoice{true, xlsx, 1};
    click(&list, "btn_Export");
    TImportSheet sheet;
    QString message;
    ASSERT_TRUE(readImportSheet(xlsx, &sheet, &message));
    // Column 1 of the header row is the supplier name. Its first data row is the filtered
    // supplier.
    EXPECT_EQ(sheet.fields.value(1), Q("供货商名称"));
    ASSERT_GE(sheet.rowCount(), 1);
    EXPECT_EQ(sheet.value(0, Q("供货商名称")), Q("宏达五金"));
}

TEST_F(PartnerListTest, TypeListAndRegionFormHandTheirChoiceBackToTheDialog)
{
    TF_Ghsgl list;
    list.formActivate();
    bool saved = false;
    DialogRunnerScope run([&](QDialog* d) {
        // A single callback serves three dialogs, told apart by type: the supplier type list, the
        // region form, and otherwise the add-supplier dialog.
        if (auto* types = qobject_cast<TF_Ghsgl_Type*>(d)) {
            EXPECT_EQ(d->windowTitle(), Q("基本资料设置"));
            click(d, "btnAdd");
            child<QLineEdit>(d, "tname")->setText(Q("D级供货商"));
            click(d, "btnOK");
            // After saving, the editing panel is hidden again, and the new type becomes the
            // current row.
            EXPECT_FALSE(child<QFrame>(d, "RzPanel_Operate")->isVisibleTo(d));
            EXPECT_EQ(types->currentText(QStringLiteral("gt_name")), Q("D级供货商"));
            click(d, "btnExit"); // hands the current type back
            return d->result();
        }
        if (qobject_cast<TF_Zone*>(d)) {
            click(d, "btnAdd");
            child<QLineEdit>(d, "tname")->setText(Q("沿海地区"));
            child<QCheckBox>(d, "chkDefault")->setChecked(true);
            click(d, "btnOK");
            // The region form is closed with reject after its save. The region is still stored and
            // appears in the dialog's region grid below.
            d->reject();
            return d->result();
        }
        child<QLineEdit>(d, "ghs_name")->setText(Q("新供货商"));
        // btnType opens the type list; when it closes, the type box shows the type handed back.
        click(d, "btnType");
        EXPECT_EQ(child<QComboBox>(d, "comType")->currentText(), Q("D级供货商"));
        click(d, "btnZone");
        // btnZAdd opens the region form above; btnZOK then copies the chosen grid row into tZone.
        click(d, "btnZAdd");
        auto* zones = child<TGrid>(d, "cxGridZone");
        EXPECT_TRUE(zones->locate(QStringLiteral("z_name"), Q("沿海地区")));
        click(d, "btnZOK");
        EXPECT_EQ(child<QLineEdit>(d, "tZone")->text(), Q("沿海地区"));
        click(d, "btnOK");
        saved = d->result() == QDialog::Accepted;
        return d->result();
    });
    list.btnAddClick();
    ASSERT_TRUE(saved);
    EXPECT_EQ(v(QStringLiteral("select gt_name from jxc_ghsxx where ghs_sn='100002'")), Q("D级供货商"));
    EXPECT_EQ(v(QStringLiteral("select z_name from jxc_ghsxx where ghs_sn='100002'")), Q("沿海地区"));
    // The new region gets a short code built from its name, in upper case.
    EXPECT_EQ(v(QStringLiteral("select z_jm from jxc_zone where z_name=?"), {Q("沿海地区")}), QStringLiteral("YHDQ"));
    // Only one default region remains after the new one is marked default.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_zone where z_default=1")), 1);

    // a region in use is not deleted
    TF_Zone zones;
    zones.formActivate();
    ASSERT_TRUE(zones.locate(QStringLiteral("z_name"), Q("沿海地区")));
    click(&zones, "btnDele");
    EXPECT_EQ(prompt.messages.value(0), Q("该地区供货商在使用，不能删除！"));
    // Typing into tKey filters the region grid at once, without a search button.
    child<QLineEdit>(&zones, "tKey")->setText(QStringLiteral("yh"));
    EXPECT_EQ(zones.rowCount(), 1);
}

TEST_F(PartnerListTest, CustomerTypeRenameFollowsIntoTheCustomers)
{
    TF_Khgl list;
    list.formActivate();
    // Type item 1 stores kt_sn 1001, the type renamed below.
    ASSERT_TRUE(add(list, {Q("一级客户"), 0, {}, {}, 1}));
    TF_Khgl_Type types;
    types.formActivate();
    ASSERT_TRUE(types.locate(QStringLiteral("kt_sn"), QStringLiteral("1001")));
    DialogRunnerScope run([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), Q("客户类型修改"));
        child<QLineEdit>(d, "tname")->setText(Q("批发一"));
        click(d, "btnSave");
        return d->result();
    });
    click(&types, "btnModi");
    EXPECT_EQ(types.currentText(QStringLiteral("kt_name")), Q("批发一"));
    // The customer's stored type name follows the rename, while its kt_sn stays 1001.
    EXPECT_EQ(v(QStringLiteral("select kt_name from jxc_khxx where kh_sn='100002'")), Q("批发一"));
    EXPECT_EQ(v(QStringLiteral("select kt_sn from jxc_khxx where kh_sn='100002'")), QStringLiteral("1001"));
}

TEST_F(PartnerWinTest, DepartmentsAddRenameAndRefuseToDeleteOneInUse)
{
    const TModuleEntry* entry = nullptr;
    registerAllModules();
    entry = findModule(QStringLiteral("btn_Menu6_Btn4"));
    ASSERT_NE(entry, nullptr);
    // keep false means the window is not held by the module table once closed.
    EXPECT_FALSE(entry->keep); // freed after use
    std::unique_ptr<QWidget> w(entry->create(nullptr));
    auto* dept = qobject_cast<TF_Dept*>(w.get());
    ASSERT_NE(dept, nullptr);
    dept->formActivate();
    // A fresh database holds five departments, so the next serial is 100006.
    EXPECT_EQ(dept->rowCount(), 5);

    {
        DialogRunnerScope run([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), Q("部门信息"));
            child<QLineEdit>(d, "tname")->setText(Q("销售部"));
            click(d, "btnSave");
            return d->result();
        });
        click(dept, "btnAdd");
    }
    EXPECT_EQ(dept->currentText(QStringLiteral("de_sn")), QStringLiteral("100006"));
    EXPECT_EQ(dept->currentText(QStringLiteral("de_name")), Q("销售部"));

    // A goods line with flag 'ly' holds a department name in ghs_name; the rename is expected to
    // reach it.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_djh,g_sn,ghs_sn,ghs_name,gl_flag) values ('LY1','01','100002',?,'ly')"),
            {Q("生产部")});
    ASSERT_TRUE(dept->locate(QStringLiteral("de_sn"), QStringLiteral("100002")));
    {
        DialogRunnerScope run([&](QDialog* d) {
            EXPECT_EQ(child<QLineEdit>(d, "tname")->text(), Q("生产部"));
            child<QLineEdit>(d, "tname")->setText(QString());
            click(d, "btnSave");
            // Saving an empty name refuses and leaves the dialog open with a Rejected result, so
            // the same dialog is filled again.
            EXPECT_EQ(d->result(), QDialog::Rejected);
            child<QLineEdit>(d, "tname")->setText(Q("制造部"));
            click(d, "btnSave");
            return d->result();
        });
        click(dept, "btn_Modi");
    }
    EXPECT_EQ(prompt.messages.value(0), Q("部门名称必须填写！"));
    EXPECT_EQ(dept->currentText(QStringLiteral("de_name")), Q("制造部"));
    EXPECT_EQ(v(QStringLiteral("select ghs_name from jxc_goodslist where gl_djh='LY1'")), Q("制造部"));

    // A document that refers to 100002 makes the department in use.
    execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,de_sn,ly_status) values ('LY26010110001','100002',0)"));
    click(dept, "btnDele");
    // Index 1, because the empty-name message is at index 0.
    EXPECT_EQ(prompt.messages.value(1), Q("该部门已经在使用，不能删除！"));
    ASSERT_TRUE(dept->locate(QStringLiteral("de_sn"), QStringLiteral("100001")));
    click(dept, "btnDele");
    EXPECT_EQ(prompt.questions.value(0), Q("您确定要删除该部门信息吗！"));
    // Still five rows, so neither delete attempt removed a department.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dept")), 5);

    child<QLineEdit>(dept, "tbmkey")->setText(Q("制造"));
    // Typing into tbmkey filters to the one renamed department.
    EXPECT_EQ(dept->rowCount(), 1);
    // 确定 closes
    click(dept, "btnOK");
    EXPECT_EQ(dept->result(), QDialog::Accepted);
}

TEST_F(PartnerWinTest, PartnerWindowsAreInTheModuleTableWithTheirRights)
{
    registerAllModules();
    // Both partner windows are looked up by the button names they are registered under.
    for (const char* b : {"btn_Menu6_Btn2", "btn_Menu6_Btn3"}) {
        const TModuleEntry* e = findModule(QString::fromLatin1(b));
        ASSERT_NE(e, nullptr) << b;
        EXPECT_TRUE(e->keep);
        // allowed() passes for the administrator.
        EXPECT_TRUE(e->allowed()); // the administrator
        std::unique_ptr<QWidget> w(e->create(nullptr));
        EXPECT_NE(qobject_cast<TPartnerList*>(w.get()), nullptr);
    }
}

TEST_F(PartnerWinTest, FirstRunWizardOpensTheSupplierAndCustomerWindows)
{
    registerAllModules();
    TF_Guide guide;
    // The first-run wizard page is shown directly; its two buttons each open a partner window.
    guide.showPage(4);
    QStringList opened;
    DialogRunnerScope run([&](QDialog* d) {
        opened << d->windowTitle();
        // Each window is recorded by title and closed, so the order of opened titles can be
        // checked.
        return int(QDialog::Rejected);
    });
    click(&guide, "btnSet2");
    click(&guide, "btnSet3");
    EXPECT_EQ(opened, (QStringList{Q("供货商信息"), Q("客户信息")}));
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(PartnerWinTest, PriceListAddsAQuoteFromTheGoodsPanelAndRefusesASecond)
{
    // The second goods has g_jy 1 and is expected to be kept out of the goods panel.
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_jy) values ('0101',?,?,12.5,20,0)"),
            {Q("螺丝刀"), Q("把")});
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_jy) values ('0102',?,?,3,5,1)"),
            {Q("停用品"), Q("个")});
    TF_Khgl list;
    list.formActivate();
    bool opened = false;
    DialogRunnerScope run([&](QDialog* d) {
        auto* bj = qobject_cast<TF_Khbj*>(d);
        // Any dialog other than the price list is the quote dialog, opened from the goods panel.
        if (!bj) {
            // the quote dialog: proposes the purchase price
            EXPECT_EQ(d->windowTitle(), Q("添加报价"));
            auto* price = child<QDoubleSpinBox>(d, "tbj");
            // The quote is proposed at the goods' purchase price g_jj, 12.5.
            EXPECT_DOUBLE_EQ(price->value(), 12.5);
            // A zero price is refused with a message; the dialog stays open with a Rejected result
            // and is then given 15.
            price->setValue(0);
            click(d, "btnOK");
            EXPECT_EQ(d->result(), QDialog::Rejected);
            price->setValue(15);
            click(d, "btnOK");
            return d->result();
        }
        opened = true;
        bj->formActivate();
        // The caption carries the name of the built-in customer, the current row when btnBj was
        // clicked.
        EXPECT_EQ(d->windowTitle(), Q("客户报价--普通客户"));
        click(d, "btn_Add");
        // btn_Add shows the goods panel inside the price-list window.
        EXPECT_TRUE(bj->goodsPanel()->isVisibleTo(d));
        EXPECT_EQ(bj->goodsGrid()->rowCount(), 1); // the disabled goods is not offered
        // btnOK2 opens the quote dialog for the selected goods, and the quote is added on
        // acceptance.
        click(d, "btnOK2");
        EXPECT_EQ(bj->rowCount(), 1);
        EXPECT_EQ(bj->currentText(QStringLiteral("kb_dj")).toDouble(), 15);
        // a second quote of the same goods is refused
        click(d, "btn_Add");
        // The same goods again: the quote is refused with a message, and the count stays 1.
        click(d, "btnOK2");
        return int(QDialog::Rejected);
    });
    click(&list, "btnBj");
    ASSERT_TRUE(opened);
    // The customer serial handed to the price list is empty again after the window closes.
    EXPECT_TRUE(gHandOff.kh_sn.isEmpty());
    EXPECT_TRUE(prompt.messages.contains(Q("商品价格必须大于0，重新输入！")));
    EXPECT_TRUE(prompt.messages.contains(Q("商品报价信息已存在，不能加入！")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khbj where kh_sn='100001'")), 1);
}

} // namespace
