// The preview window, the designer and the designer window, driven as a user drives them.
#include "common/testenv.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "platform/report/bbsj.h"
#include "platform/report/report.h"
#include "platform/report/reportcatalog.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportlayouts.h"
#include "platform/report/reportpreview.h"
#include "reporttesthelpers.h"
#include "widgets/message.h"

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QDoubleSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Dataset name that fillSale binds its rows under.
const QString kDs = QStringLiteral("frxDBDataset1");

// Returns the file's bytes, or an empty array when it cannot be opened. Tests compare these bytes
// to show a file was left untouched.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportUiTest : public ::testing::Test
{
protected:
    // Each test gets a new program folder with a report subfolder. Prompts go to the scripted
    // prompt, and dialogs go to the execDialog hook instead of a modal loop.
    void SetUp() override
    {
        folder = std::make_unique<TestProgramFolder>();
        QDir(folder->path()).mkpath(QStringLiteral("report"));
        scope = std::make_unique<PromptScope>(&prompt);
        // No real modal loop in a test: dialogs are handed to the test instead.
        reportUiHooks().execDialog = [this](QDialog& d) {
            shown << d.objectName();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        };
    }
    // Clears the hooks first, because they capture this, then releases the prompt scope and the
    // folder in reverse order of SetUp.
    void TearDown() override
    {
        resetReportUiHooks();
        scope.reset();
        folder.reset();
    }

    QString reportFile(const QString& name) const { return programPath(QStringLiteral("report/") + name); }

    void copyShipped(const QString& name)
    {
        ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(name), reportFile(name)));
    }

    // A three-page sales document.
    static void fillSale(TReport& r, int lines = 23)
    {
        TRptTemplate t;
        ASSERT_TRUE(shippedReportTemplate(QStringLiteral("spxs.fr3"), &t));
        // Only MasterData bands are changed; other bands keep their settings.
        for (TRptBand& b : t.bands)
            if (b.type == TRptBandType::MasterData)
                b.rowsPerPage = QStringLiteral("10");
        r.setTemplate(t);
        QList<QVariantList> rows;
        for (int i = 0; i < lines; ++i)
            rows << QVariantList{QStringLiteral("XS240301%1").arg(10001), QStringLiteral("商品%1").arg(i + 1), double(i + 1)};
        // Pads the rows with empty ones up to the next multiple of ten. With 23 lines, 7 are added
        // to make 30 rows and three pages; with 3 lines, 7 are added to make one page; with 20
        // lines, none are added.
        for (int i = lines; i % 10; ++i)
            rows << QVariantList{QVariant(), QVariant(), QVariant()};
        r.setDataSet(kDs, TReportDataSet({QStringLiteral("gl_djh"), QStringLiteral("g_name"), QStringLiteral("ls_sl")}, rows));
        // Sets the comName variable to a fixed test company name.
        r.setVariable(QStringLiteral("comName"), QStringLiteral("测试商贸公司"));
    }

    std::unique_ptr<TestProgramFolder> folder;
    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
    QStringList shown;
    std::function<int(QDialog&)> onDialog;
};

// Looks up a named child and fails the test, naming the child, when it is absent. It returns
// whatever findChild found, null included.
template <typename T>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Finds a QAction child of the window by its object name.
QAction* action(QWidget* w, const QString& name)
{
    return child<QAction>(w, name);
}

} // namespace

// ---------------------------------------------------------------------------- preview

TEST_F(ReportUiTest, PreviewNavigatesZoomsAndCloses)
{
    TReport r;
    fillSale(r);
    TReportPreview p(&r);
    p.show();
    QLabel* page = child<QLabel>(&p, QStringLiteral("lblPage"));
    // fillSale's 30 rows make three pages.
    ASSERT_EQ(p.pageCount(), 3);
    EXPECT_EQ(page->text(), QStringLiteral("第 1 页 / 共 3 页"));
    // Previous is disabled on the first page.
    EXPECT_FALSE(child<QToolButton>(&p, QStringLiteral("btnPrev"))->isEnabled());
    child<QToolButton>(&p, QStringLiteral("btnNext"))->click();
    EXPECT_EQ(page->text(), QStringLiteral("第 2 页 / 共 3 页"));
    child<QToolButton>(&p, QStringLiteral("btnLast"))->click();
    // currentPage counts from zero, so the last of three pages is 2.
    EXPECT_EQ(p.currentPage(), 2);
    EXPECT_FALSE(child<QToolButton>(&p, QStringLiteral("btnNext"))->isEnabled());
    // PageUp steps back one page, from 2 to 1.
    QTest::keyClick(&p, Qt::Key_PageUp);
    EXPECT_EQ(p.currentPage(), 1);
    child<QToolButton>(&p, QStringLiteral("btnFirst"))->click();
    EXPECT_EQ(page->text(), QStringLiteral("第 1 页 / 共 3 页"));

    QComboBox* zoom = child<QComboBox>(&p, QStringLiteral("cmbZoom"));
    // Choosing 200% sets a zoom of 2.0; one zoom-out step then lowers it to 1.5, and the pages
    // view narrows.
    zoom->setCurrentText(QStringLiteral("200%"));
    EXPECT_DOUBLE_EQ(p.zoom(), 2.0);
    QWidget* pages = child<QWidget>(&p, QStringLiteral("pagesView"));
    const int wideAt200 = pages->width();
    child<QToolButton>(&p, QStringLiteral("btnZoomOut"))->click();
    EXPECT_DOUBLE_EQ(p.zoom(), 1.5);
    EXPECT_LT(pages->width(), wideAt200);
    // The page-width choice fits the page inside the scroll viewport without shrinking it below
    // half the viewport's width.
    zoom->setCurrentText(QStringLiteral("页宽"));
    QWidget* viewport = child<QWidget>(&p, QStringLiteral("pagesScroll"));
    EXPECT_LE(pages->width(), viewport->width());
    EXPECT_GT(pages->width(), viewport->width() / 2);

    // Escape hides the preview.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
}

// The preview takes the whole screen, and a page wider than the room at 100% opens at the
// page's width, so its right edge is never cut.
TEST_F(ReportUiTest, PreviewOpensMaximisedWithThePageWhole)
{
    TReport r;
    fillSale(r);
    TReportPreview p(&r);
    p.show();
    // Processing events lets the maximise take effect before sizes are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.windowState() & Qt::WindowMaximized);
    QWidget* pages = child<QWidget>(&p, QStringLiteral("pagesView"));
    QWidget* scroll = child<QWidget>(&p, QStringLiteral("pagesScroll"));
    const QSize room = p.screen()->availableGeometry().size();
    // The width may fall short of the screen's available width by at most 16 pixels.
    EXPECT_GE(p.width(), room.width() - 16);
    EXPECT_LE(pages->width(), scroll->width());
    // a chosen zoom stays as chosen
    child<QComboBox>(&p, QStringLiteral("cmbZoom"))->setCurrentText(QStringLiteral("200%"));
    // The resize must not undo a zoom the user chose.
    p.resize(p.width() - 10, p.height());
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(p.zoom(), 2.0);
}

TEST_F(ReportUiTest, PreviewSavesPdfAndPrints)
{
    TReport r;
    fillSale(r);
    TReportPreview p(&r);
    const QString pdf = folder->file(QStringLiteral("out.pdf"));
    QString suggested;
    // The hook receives the name the preview suggests and returns the path to write to; no file
    // dialog opens.
    reportUiHooks().choosePdfFile = [&](QWidget*, const QString& s) {
        suggested = s;
        return pdf;
    };
    child<QToolButton>(&p, QStringLiteral("btnPdf"))->click();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("商品销售单.pdf"))) << suggested.toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    // Saving reports exactly one message, and it names the written file.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("out.pdf")));
    if (haveTool(QStringLiteral("pdftotext"))) {
        EXPECT_EQ(pdfPagesText(pdf).size(), 3);
    }

    // A cancelled print dialog prints nothing; a confirmed one prints every page.
    int dialogs = 0;
    // The first hook cancels the print dialog; the second writes the printed pages to a PDF so
    // they can be counted.
    reportUiHooks().printDialog = [&](QPrinter&, QWidget*) {
        ++dialogs;
        return false;
    };
    child<QToolButton>(&p, QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(dialogs, 1);
    const QString printed = folder->file(QStringLiteral("printed.pdf"));
    reportUiHooks().printDialog = [&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    child<QToolButton>(&p, QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(dialogs, 2);
    ASSERT_TRUE(QFile::exists(printed));
    if (haveTool(QStringLiteral("pdftotext"))) {
        const QStringList pages = pdfPagesText(printed);
        ASSERT_EQ(pages.size(), 3);
        // The last page holds the 23rd line.
        EXPECT_TRUE(pages.at(2).contains(QStringLiteral("商品23")));
    }
}

TEST_F(ReportUiTest, PrintWithoutDialogGoesToTheDefaultPrinterOrSaysThereIsNone)
{
    TReport r;
    // 3 lines padded to 10 rows give one page.
    fillSale(r, 3);
    // print(false) skips the dialog and uses the default printer hook. When the hook returns
    // false, print fails with one message about the printer.
    reportUiHooks().defaultPrinter = [](QPrinter&) { return false; };
    int dialogs = 0;
    reportUiHooks().printDialog = [&](QPrinter&, QWidget*) {
        ++dialogs;
        return true;
    };
    EXPECT_FALSE(r.print(false));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("打印机")));

    const QString out = folder->file(QStringLiteral("direct.pdf"));
    // With a default printer available, printing succeeds and still opens no dialog.
    reportUiHooks().defaultPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    EXPECT_TRUE(r.print(false));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(QFile::exists(out));

    // The modal preview goes through the dialog hook.
    int pagesSeen = 0;
    // The modal preview reaches the test through execDialog and is read before being rejected.
    onDialog = [&](QDialog& d) {
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            pagesSeen = p->pageCount();
        return int(QDialog::Rejected);
    };
    r.preview(nullptr);
    EXPECT_EQ(pagesSeen, 1);
    // The preview is the only dialog shown in this test.
    EXPECT_EQ(shown, QStringList{QStringLiteral("TReportPreview")});
}

// ---------------------------------------------------------------------------- designer

TEST_F(ReportUiTest, DesignerMovesResizesEditsAndSaves)
{
    copyShipped(QStringLiteral("cgjh.fr3"));
    const QString path = reportFile(QStringLiteral("cgjh.fr3"));
    TReportDesigner d(path);
    d.show();
    // The shipped copy must load before the canvas is used.
    ASSERT_EQ(d.loadStatus(), TRptLoadStatus::Loaded);
    TReportDesignCanvas* canvas = d.canvas();

    // Find the company name in the page header and drag it 10 mm to the right.
    int band = -1, obj = -1;
    // Scans every band for txtNumber; when there are several matches, the last one is kept.
    for (int b = 0; b < d.templ().bands.size(); ++b)
        for (int o = 0; o < d.templ().bands.at(b).objects.size(); ++o)
            if (d.templ().bands.at(b).objects.at(o).name == QLatin1String("txtNumber")) {
                band = b;
                obj = o;
            }
    ASSERT_GE(obj, 0);
    const TRptObject before = d.templ().bands.at(band).objects.at(obj);
    const QPoint start = canvas->objectRect(band, obj).center().toPoint();
    // Ten millimetres in canvas pixels, rounded.
    const int tenMm = int(std::lround(10 * canvas->pxPerMm()));
    // Pressing on the object's centre selects it.
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    EXPECT_EQ(canvas->selectedObject(), obj);
    QTest::mouseMove(canvas, start + QPoint(-tenMm / 2, 0));
    // The drag ends 10 mm to the left and 2 mm (a fifth of tenMm) down. The expected x therefore
    // falls by 10 and the expected y rises by 2, within 0.51 mm to allow for pixel rounding. The
    // width stays the same.
    QTest::mouseMove(canvas, start + QPoint(-tenMm, tenMm / 5));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(-tenMm, tenMm / 5));
    const TRptObject moved = d.templ().bands.at(band).objects.at(obj);
    EXPECT_NEAR(moved.x, before.x - 10, 0.51);
    EXPECT_NEAR(moved.y, before.y + 2, 0.51);
    EXPECT_DOUBLE_EQ(moved.w, before.w);
    EXPECT_TRUE(d.isModified());
    // The X spin box follows the object's new position.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&d, QStringLiteral("spnX"))->value(), moved.x);

    // Resize from the bottom-right handle.
    const QPoint corner = canvas->objectRect(band, obj).bottomRight().toPoint();
    // Pressing on the bottom-right corner resizes the object instead of moving it: width grows by
    // 10 mm and height by 5 mm.
    QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
    QTest::mouseMove(canvas, corner + QPoint(tenMm / 2, tenMm / 2));
    QTest::mouseMove(canvas, corner + QPoint(tenMm, tenMm / 2));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(tenMm, tenMm / 2));
    EXPECT_NEAR(d.templ().bands.at(band).objects.at(obj).w, before.w + 10, 0.51);
    EXPECT_NEAR(d.templ().bands.at(band).objects.at(obj).h, before.h + 5, 0.51);

    // Properties: the text and the format.
    child<QPlainTextEdit>(&d, QStringLiteral("edtText"))->setPlainText(QStringLiteral("单号：[frxDBDataset1.\"gl_djh\"]"));
    EXPECT_EQ(d.templ().bands.at(band).objects.at(obj).text, QStringLiteral("单号：[frxDBDataset1.\"gl_djh\"]"));
    QComboBox* format = child<QComboBox>(&d, QStringLiteral("cmbFormat"));
    // A format that is not known leaves the object's format empty; a known date format is stored
    // as typed.
    format->setCurrentText(QStringLiteral("num:zz"));
    EXPECT_TRUE(d.templ().bands.at(band).objects.at(obj).format.isEmpty()) << "a format that does not exist is not taken";
    format->setCurrentText(QStringLiteral("date:yyyy年"));
    EXPECT_EQ(d.templ().bands.at(band).objects.at(obj).format, QStringLiteral("date:yyyy年"));

    // The band's height follows its bottom edge.
    const QRectF header = canvas->bandRect(band);
    const double headerHeight = d.templ().bands.at(band).height;
    // Dragging the band's bottom edge down by 10 mm adds 10 mm to the band's height.
    const QPoint edge(int(header.center().x()), int(header.bottom()));
    QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
    QTest::mouseMove(canvas, edge + QPoint(0, tenMm / 2));
    QTest::mouseMove(canvas, edge + QPoint(0, tenMm));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge + QPoint(0, tenMm));
    EXPECT_NEAR(d.templ().bands.at(band).height, headerHeight + 10, 0.51);

    // Saving clears the modified flag. Reloading the file must give a template equal to the one in
    // the designer, including the edited text.
    action(&d, QStringLiteral("actSave"))->trigger();
    EXPECT_FALSE(d.isModified());
    TRptTemplate saved;
    QString err;
    ASSERT_EQ(loadTemplateFile(path, &saved, &err), TRptLoadStatus::Loaded) << err.toStdString();
    EXPECT_TRUE(saved == d.templ());
    EXPECT_EQ(saved.bands.at(band).objects.at(obj).text, QStringLiteral("单号：[frxDBDataset1.\"gl_djh\"]"));
}

TEST_F(ReportUiTest, DesignerInsertsFieldsVariablesAndObjects)
{
    copyShipped(QStringLiteral("txm.fr3"));
    TReportDesigner d(reportFile(QStringLiteral("txm.fr3")));
    d.show();
    // The label template's data band sits at index 0 until a page header is added in front of it.
    const int labelBand = 0;
    const int before = int(d.templ().bands.at(labelBand).objects.size());

    // Double-clicking a field in the tree puts it into the data band.
    QTreeWidget* tree = child<QTreeWidget>(&d, QStringLiteral("treeFields"));
    QTreeWidgetItem* field = nullptr;
    // When several items match, the last one is kept.
    for (QTreeWidgetItem* it : tree->findItems(QStringLiteral("g_sj"), Qt::MatchContains | Qt::MatchRecursive))
        field = it;
    ASSERT_NE(field, nullptr);
    // The double-click adds the field as a text object at the end of the band and selects it.
    emit tree->itemDoubleClicked(field, 0);
    ASSERT_EQ(d.templ().bands.at(labelBand).objects.size(), before + 1);
    EXPECT_EQ(d.templ().bands.at(labelBand).objects.last().text, QStringLiteral("[frxDBDataset1.\"g_sj\"]"));
    EXPECT_EQ(d.canvas()->selectedObject(), before);

    // The new barcode becomes the selection, so actDelete removes it and brings the count back to
    // before + 1.
    action(&d, QStringLiteral("actBarcode"))->trigger();
    EXPECT_EQ(d.templ().bands.at(labelBand).objects.last().type, TRptObjectType::Barcode);
    action(&d, QStringLiteral("actDelete"))->trigger();
    EXPECT_EQ(d.templ().bands.at(labelBand).objects.size(), before + 1);

    // A second data band is refused; a page header can be added.
    d.addBand(TRptBandType::MasterData);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("数据区")));
    d.addBand(TRptBandType::PageHeader);
    ASSERT_EQ(d.templ().bands.size(), 2);
    EXPECT_EQ(d.templ().bands.first().type, TRptBandType::PageHeader);

    // Page setup through its dialog.
    onDialog = [](QDialog& dlg) {
        dlg.findChild<QComboBox*>(QStringLiteral("cmbOrientation"))->setCurrentIndex(1);
        dlg.findChild<QDoubleSpinBox*>(QStringLiteral("spnMarginLeft"))->setValue(15);
        return int(QDialog::Accepted);
    };
    action(&d, QStringLiteral("actPage"))->trigger();
    EXPECT_TRUE(d.templ().page.landscape);
    EXPECT_DOUBLE_EQ(d.templ().page.left, 15);
    EXPECT_EQ(shown.last(), QStringLiteral("dlgPageSetup"));

    // Preview with sample data shows the sample rows.
    int pages = 0;
    // The preview fills the layout with sample rows; it must come to one page and be the last
    // dialog shown.
    onDialog = [&](QDialog& dlg) {
        if (auto* p = qobject_cast<TReportPreview*>(&dlg))
            pages = p->pageCount();
        return int(QDialog::Rejected);
    };
    action(&d, QStringLiteral("actPreview"))->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(shown.last(), QStringLiteral("TReportPreview"));
}

TEST_F(ReportUiTest, DesignerStartsAMissingTemplateFromItsCatalogEntry)
{
    // No rktjb.fr3 exists in the folder, so the designer starts from the catalog entry's dataset
    // and variables.
    const QString path = reportFile(QStringLiteral("rktjb.fr3"));
    TReportDesigner d(path);
    EXPECT_EQ(d.loadStatus(), TRptLoadStatus::Missing);
    ASSERT_EQ(d.templ().dataSets.size(), 1);
    EXPECT_EQ(d.templ().dataSets.first().name, QStringLiteral("rktjb"));
    EXPECT_GE(d.templ().variableIndex(QStringLiteral("date1")), 0);
    EXPECT_GE(d.templ().variableIndex(QStringLiteral("date2")), 0);
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written before saving";
    // save writes the file, and loading it back gives an equal template.
    ASSERT_TRUE(d.save());
    TRptTemplate saved;
    EXPECT_EQ(loadTemplateFile(path, &saved, nullptr), TRptLoadStatus::Loaded);
    EXPECT_TRUE(saved == d.templ());
}

TEST_F(ReportUiTest, MalformedTemplateIsReportedAndNeverOverwritten)
{
    const QString path = reportFile(QStringLiteral("spxs.fr3"));
    // The Memo element carries no attributes.
    const QByteArray junk = "<Report version=\"1\"><Bands><PageHeader height=\"10\"><Memo/></PageHeader></Bands></Report>";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    TF_Bbsj w;
    // The button reports one message naming the file and Memo, does not open the designer, and
    // leaves the bytes unchanged.
    w.btnSpxsClick();
    EXPECT_TRUE(shown.isEmpty()) << "the designer does not open";
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("spxs.fr3")));
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("Memo")));
    EXPECT_EQ(fileBytes(path), junk);

    // Even a designer opened on it directly refuses to write it.
    TReportDesigner d(path);
    EXPECT_EQ(d.loadStatus(), TRptLoadStatus::Invalid);
    // Even after a change, save refuses an Invalid template, and closing writes nothing either.
    d.addBand(TRptBandType::Summary);
    EXPECT_FALSE(d.save());
    d.close();
    EXPECT_EQ(fileBytes(path), junk);
}

TEST_F(ReportUiTest, ClosingAModifiedDesignerAsksWhetherToSave)
{
    copyShipped(QStringLiteral("goodsprice.fr3"));
    const QString path = reportFile(QStringLiteral("goodsprice.fr3"));
    const QByteArray original = fileBytes(path);
    // Each call opens a new designer on the copied file with one text object added, so it starts
    // modified.
    auto modified = [&path] {
        auto d = std::make_unique<TReportDesigner>(path);
        d->show();
        d->addObject(TRptObjectType::Text, QStringLiteral("新文本"));
        return d;
    };
    {
        auto d = modified();
        // Answering false to the scripted question closes the designer without saving, and the
        // question names the file.
        prompt.answers = {false};
        d->reject();
        EXPECT_EQ(prompt.questions.size(), 1);
        EXPECT_TRUE(prompt.questions.first().contains(QStringLiteral("goodsprice.fr3")));
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(fileBytes(path), original) << "No leaves the file as it was";
    }
    {
        // 取消 goes back to editing, from Esc and from the close box alike
        auto d = modified();
        // YesNoCancelScope takes the three-way question in place of prompt and answers Cancel. The
        // designer stays open and still modified.
        YesNoCancelScope answers;
        answers.answers = {TAnswer::Cancel};
        d->reject();
        EXPECT_EQ(answers.questions.size(), 1);
        EXPECT_TRUE(d->isVisible()) << "取消 keeps the designer open";
        EXPECT_TRUE(d->isModified());
        // With its answers used up, the scope behaves as Cancel again.
        d->close(); // no answer left: 取消 again
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(fileBytes(path), original);
        // No closes the designer without writing.
        answers.answers = {TAnswer::No};
        d->close();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(fileBytes(path), original);
    }
    {
        auto d = modified();
        // Answering true saves. prompt now holds two questions, because the second block's
        // question went to YesNoCancelScope.
        prompt.answers = {true};
        d->reject();
        EXPECT_EQ(prompt.questions.size(), 2);
        TRptTemplate saved;
        ASSERT_EQ(loadTemplateFile(path, &saved, nullptr), TRptLoadStatus::Loaded);
        // addObject appended the text to the first band, so it is the last object there.
        EXPECT_EQ(saved.bands.first().objects.last().text, QStringLiteral("新文本"));
    }
}

// ---------------------------------------------------------------------------- designer window

TEST_F(ReportUiTest, DesignerWindowHasItsGroupsAndButtons)
{
    TF_Bbsj w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报表设计"));
    QStringList titles;
    const QList<QGroupBox*> boxes = w.findChildren<QGroupBox*>();
    // Titles are collected in the order findChildren returns the group boxes; counts below follows
    // the same order.
    for (QGroupBox* b : boxes)
        titles << b->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("表单类"), QStringLiteral("入库管理类"), QStringLiteral("往来账款类"),
                                   QStringLiteral("统计报表类"), QStringLiteral("库存管理类"), QStringLiteral("系统设置类"),
                                   QStringLiteral("出库管理类")}));
    // 12 + 18 + 12 + 8 + 6 + 4 + 19 = 79, the total number of buttons in the window.
    const int counts[] = {12, 18, 12, 8, 6, 4, 19};
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes.at(i)->findChildren<QPushButton*>().size(), counts[i]) << titles.at(i).toStdString();
    EXPECT_EQ(w.findChildren<QPushButton*>().size(), 79);

    // Buttons as the window names them, with their captions and files.
    struct Case
    {
        const char* button;
        const char16_t* caption;
        const char16_t* group;
        const char* file;
    };
    // Button names are used exactly as the window spells them.
    const Case cases[] = {
        {"btnCgjh", u"采购入库单", u"表单类", "cgjh.fr3"},
        {"btnScrk", u"生产入库单", u"表单类", "scrkd.fr3"},
        {"btnCpfg", u"次品返工单", u"表单类", "sctkd.fr3"},
        {"btnSpxs4", u"销售单(不含售价)", u"表单类", "spxs4.fr3"},
        {"btnXsth4", u"顾客退货单(不含售价)", u"表单类", "xsth4.fr3"},
        {"btnCgjh2", u"采购入库单(无进价)", u"表单类", "cgjh2.fr3"},
        {"btnCgth2", u"采购退货单(无进价)", u"表单类", "cgth2.fr3"},
        {"btnThtjb", u"退货统计表", u"入库管理类", "thtjb.fr3"},
        {"btnYsyfFkd", u"供货商付款单", u"往来账款类", "ysyffkd.fr3"},
        {"btnFhdzd", u"发货对账单", u"统计报表类", "fhdzd.fr3"},
        {"btnKcpd", u"库存盘点单", u"库存管理类", "kcpdd.fr3"},
        {"brnPrice", u"商品标价签", u"系统设置类", "goodsprice.fr3"},
        {"btnSpxsdjb", u"商品销售据表", u"出库管理类", "spxsdjb.fr3"},
        {"btnBmlyzhb", u"部门领用综合表", u"出库管理类", "bmlyzhb.fr3"},
    };
    QString opened;
    // A click opens the designer through execDialog, and this hook records the path it was opened
    // on.
    onDialog = [&](QDialog& d) {
        if (auto* designer = qobject_cast<TReportDesigner*>(&d))
            opened = designer->path();
        return int(QDialog::Rejected);
    };
    for (const Case& c : cases) {
        QPushButton* b = child<QPushButton>(&w, QString::fromLatin1(c.button));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf16(c.caption));
        // Each button's parent widget must be its group box.
        EXPECT_EQ(qobject_cast<QGroupBox*>(b->parentWidget())->title(), QString::fromUtf16(c.group));
        opened.clear();
        b->click();
        EXPECT_EQ(opened, reportFile(QString::fromLatin1(c.file))) << c.button;
    }
}

TEST_F(ReportUiTest, EveryButtonOpensItsTemplateEvenWhenTheFileIsMissing)
{
    // Only cgjh.fr3 is copied, so it alone loads; every other button's designer starts as Missing.
    copyShipped(QStringLiteral("cgjh.fr3"));
    TF_Bbsj w;
    QString opened;
    TRptTemplate tpl;
    TRptLoadStatus status = TRptLoadStatus::Invalid;
    onDialog = [&](QDialog& d) {
        auto* designer = qobject_cast<TReportDesigner*>(&d);
        EXPECT_NE(designer, nullptr);
        opened = designer->path();
        tpl = designer->templ();
        status = designer->loadStatus();
        return int(QDialog::Rejected);
    };
    int clicked = 0;
    // Catalog entries without a button are skipped; each remaining entry names a button in the
    // window.
    for (const TReportTemplateInfo& info : reportTemplateCatalog()) {
        if (info.button.isEmpty())
            continue;
        QPushButton* b = w.findChild<QPushButton*>(info.button);
        ASSERT_NE(b, nullptr) << info.button.toStdString();
        opened.clear();
        b->click();
        ++clicked;
        EXPECT_EQ(opened, reportFile(info.file)) << info.button.toStdString();
        EXPECT_EQ(status, info.file == QLatin1String("cgjh.fr3") ? TRptLoadStatus::Loaded : TRptLoadStatus::Missing);
        ASSERT_NE(tpl.dataBand(), nullptr);
        // Even a Missing template gets its data band, bound to the catalog's dataset, and all of
        // the catalog's variables.
        EXPECT_EQ(tpl.dataBand()->dataSet, info.dataSet) << info.button.toStdString();
        for (const QString& v : info.variables)
            EXPECT_GE(tpl.variableIndex(v), 0) << info.button.toStdString() << " " << v.toStdString();
    }
    // The catalog's buttons must match the 79 buttons counted in the window.
    EXPECT_EQ(clicked, 79);
    // Opening a file never writes it.
    EXPECT_EQ(QDir(programPath(QStringLiteral("report"))).entryList(QDir::Files), QStringList{QStringLiteral("cgjh.fr3")});
}

TEST_F(ReportUiTest, WindowsFitTheScreenAndA1366By768Laptop)
{
    copyShipped(QStringLiteral("spxs.fr3"));
    TF_Bbsj bbsj;
    TReportDesigner designer(reportFile(QStringLiteral("spxs.fr3")));
    TReport report;
    fillSale(report);
    TReportPreview preview(&report);
    // A 1366 x 768 screen less 16 pixels for the frame and 40 for the title bar leaves 1350 x 728.
    const QSize laptop(1366 - 16, 768 - 40);  // less the title bar and the window frame
    const QList<std::pair<const char*, QWidget*>> windows = {{"TF_Bbsj", &bbsj}, {"designer", &designer}, {"preview", &preview}};
    for (const auto& [name, w] : windows) {
        SCOPED_TRACE(name);
        const QSize room = w->screen()->availableGeometry().size();
        EXPECT_LE(w->width(), room.width());
        EXPECT_LE(w->height(), room.height());
        // The smallest size a window can take is the larger of its size hint and its set minimum;
        // this must fit the laptop.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(least.width(), laptop.width());
        EXPECT_LE(least.height(), laptop.height());
        // ORV_REPORT_SAMPLES=<folder> keeps a picture of each window for a look with the eyes.
        const QString keep = qEnvironmentVariable("ORV_REPORT_SAMPLES");
        if (!keep.isEmpty()) {
            // The window is shown and events are processed only when a picture is wanted, so that
            // grab captures a laid-out window.
            w->show();
            QCoreApplication::processEvents();
            w->grab().save(QDir(keep).filePath(QStringLiteral("window-%1.png").arg(QString::fromLatin1(name))));
        }
    }
}
