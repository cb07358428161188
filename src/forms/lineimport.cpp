/*
 * Runs a two-page wizard over a QStackedWidget. Page one explains the workbook layout, links the
 * kind's template and reads a chosen file. Open reads the first sheet, drops its title row and
 * hands the rest to the kind's stage(), which fills m_run and the staging rows; only a successful
 * stage enables Next. Next opens the kind's staging query into the grid. Import commits that same
 * m_run and closes on success. Prev and init empty the run and go back to page one, and the
 * destructor closes the shared staging query.
 */
#include "forms/lineimport.h"

#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "forms/sheetprogress.h"
#include "platform/spreadsheet/importbook.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The first step's instructions, with the columns of the kind's workbook in their order.
QString instructionsFor(const QString& columns)
{
    // A fixed head and tail go around the kind's column list, so setColumnsText can change the
    // columns and keep the rest of the instructions.
    return QStringLiteral("1、请按照软件提供的Excel模板整理要导入的数据，第一行为标题行，从第二行起每行一种商品；\n"
                          "2、各列依次为：")
           + columns
           + QStringLiteral("；\n"
                            "3、点击“打开文件”选择整理好的Excel文件，再点击“下一步”查看检查结果。");
}

} // namespace

// A kind's constructor calls this and then its own setters; Next starts enabled as a plain
// QPushButton, so init() has to run before the dialog is shown to disable it and open page one.
TLineImportDialog::TLineImportDialog(const QString& objectName, const QString& caption, const QString& templateFile,
                                     const QString& statusField, const QString& stagingQuery, QWidget* parent)
    : QDialog(parent), m_template(templateFile), m_stagingQuery(stagingQuery)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(780, 480);
    auto* root = new QVBoxLayout(this);
    m_steps = new QStackedWidget(this);
    root->addWidget(m_steps);

    auto* one = new QWidget;
    auto* v1 = new QVBoxLayout(one);
    auto* title = new QLabel(QStringLiteral("第一步：准备导入数据"), one);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    v1->addWidget(title);
    auto* notes = new QLabel(instructionsFor(QStringLiteral("商品编号、商品名称、单价、数量、备注，数量必须大于0")), one);
    notes->setObjectName(QStringLiteral("lblNotes"));
    notes->setWordWrap(true);
    m_notes = notes;
    v1->addWidget(notes);
    auto* link = new QLabel(QStringLiteral("<a href=\"t\" style=\"color:#0000ff\">软件提供的Excel模板</a>"), one);
    link->setObjectName(QStringLiteral("lblTemplate"));
    // The path is built only when the link is clicked, from m_template under the program's 模板文件
    // folder; the handler ignores the link's href.
    connect(link, &QLabel::linkActivated, this,
            [this] { openExternal(programPath(QStringLiteral("模板文件/") + m_template)); });
    link->setCursor(Qt::PointingHandCursor);
    v1->addWidget(link);
    v1->addStretch();
    auto* r1 = new QHBoxLayout;
    r1->addStretch();
    QPushButton* open = namedButton(one, QStringLiteral("btnOpen"), QStringLiteral("打开文件(F2)"));
    m_next = namedButton(one, QStringLiteral("btnNext"), QStringLiteral("下一步(&N)"));
    QPushButton* cancel1 = namedButton(one, QStringLiteral("btnCancel1"), QStringLiteral("取消(Esc)"));
    r1->addWidget(open);
    r1->addWidget(m_next);
    r1->addWidget(cancel1);
    v1->addLayout(r1);
    m_steps->addWidget(one);

    auto* two = new QWidget;
    auto* v2 = new QVBoxLayout(two);
    m_stepTwoTitle = new QLabel(QStringLiteral("选择要导入的 商品"), two);
    m_stepTwoTitle->setObjectName(QStringLiteral("lblStepTwo"));
    v2->addWidget(m_stepTwoTitle);
    m_grid = new TGrid(two);
    m_grid->setObjectName(QStringLiteral("cxGridImport"));
    m_grid->setReadOnly(true);
    m_grid->setAutoColumnWidths(true);
    // The status column shows no text and no caption, only the icon picked from the check code in
    // statusField.
    TGrid::Column status;
    status.field = statusField;
    status.caption = QString();
    status.width = 28;
    QStyle* st = QApplication::style();
    const QIcon ok = st->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon warn = st->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon bad = st->standardIcon(QStyle::SP_DialogCancelButton);
    // Code 0 shows the apply icon, 1 the warning icon, and any other code the cancel icon, in the
    // same order as the legend built below; a value toInt cannot read counts as 0.
    status.icon = [ok, warn, bad](const QVariant& v) { return v.toInt() == 0 ? ok : (v.toInt() == 1 ? warn : bad); };
    status.display = [](const QVariant&) { return QString(); };
    m_grid->addColumn(status);
    m_grid->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    m_grid->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    m_grid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    m_grid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    m_grid->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 70, TGrid::ColumnKind::Number);
    m_grid->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 70, TGrid::ColumnKind::Number);
    m_grid->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 150);
    // The footer counts the staged rows by g_sn.
    m_grid->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    v2->addWidget(m_grid, 1);
    auto* legend = new QHBoxLayout;
    m_legendCaption = new QLabel(two);
    m_legendCaption->setObjectName(QStringLiteral("lblLegend"));
    // The caption stays hidden until setStepTwoTexts gives it a non-empty text.
    m_legendCaption->hide();
    legend->addWidget(m_legendCaption);
    // It captures legend and two by reference, which holds because it is only called inside this
    // constructor.
    auto legendItem = [&](const QIcon& icon, const QString& text) {
        auto* i = new QLabel(two);
        i->setPixmap(icon.pixmap(16, 16));
        legend->addWidget(i);
        legend->addWidget(new QLabel(text, two));
    };
    legendItem(ok, QStringLiteral("表示数据正确"));
    legendItem(warn, QStringLiteral("表示数据存在问题，但可导入"));
    legendItem(bad, QStringLiteral("表示不可导入"));
    legend->addWidget(new QLabel(QStringLiteral("“提示信息”列有详细说明"), two));
    legend->addStretch();
    v2->addLayout(legend);
    auto* r2 = new QHBoxLayout;
    r2->addStretch();
    QPushButton* prev = namedButton(two, QStringLiteral("btnPrev"), QStringLiteral("上一步(&P)"));
    QPushButton* import = namedButton(two, QStringLiteral("btnImport"), QStringLiteral("导入(F5)"));
    QPushButton* cancel2 = namedButton(two, QStringLiteral("btnCancel2"), QStringLiteral("取消(Esc)"));
    r2->addWidget(prev);
    r2->addWidget(import);
    r2->addWidget(cancel2);
    v2->addLayout(r2);
    m_steps->addWidget(two);

    connect(open, &QPushButton::clicked, this, &TLineImportDialog::btnOpenClick);
    connect(m_next, &QPushButton::clicked, this, &TLineImportDialog::btnNextClick);
    connect(prev, &QPushButton::clicked, this, &TLineImportDialog::btnPrevClick);
    connect(import, &QPushButton::clicked, this, &TLineImportDialog::btnImportClick);
    connect(cancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel2, &QPushButton::clicked, this, &QDialog::reject);
    // F2 and F5 are bound on both pages; btnImportClick's page check makes F5 do nothing on page
    // one.
    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F2, open);
    keys->bind(Qt::Key_F5, import);
    bindEscClose(this);
    // Kept so that bindStepKeys can bind P to it later.
    m_prev = prev;
}

void TLineImportDialog::bindStepKeys()
{
    // the dialog has nothing to type into: plain letters are free for the steps
    TKeyPreview* keys = TKeyPreview::of(this);
    // N may fire while Next is disabled, so btnNextClick checks the button's state itself.
    keys->bind(Qt::Key_N, m_next);
    keys->bind(Qt::Key_P, m_prev);
}

TLineImportDialog::~TLineImportDialog()
{
    // The query is found by name through the data module, so it is closed even when Next was never
    // pressed.
    F_DataModule()->query(m_stagingQuery)->close();
}

void TLineImportDialog::clearStaging()
{
    // The default for every kind that does not override clearStaging.
    clearTempspxf();
}

void TLineImportDialog::init()
{
    applyFormFont(this);
    // It reuses btnPrevClick, so the first show and a return from page two start alike: empty run,
    // page one, Next disabled.
    btnPrevClick();
}

void TLineImportDialog::btnPrevClick()
{
    // Emptying the run keeps Import from committing an earlier run; the staging rows stay until
    // the next Open clears them.
    m_run = {};
    m_steps->setCurrentIndex(0);
    m_next->setEnabled(false);
}

void TLineImportDialog::setInstructions(const QString& text)
{
    m_notes->setText(text);
}

void TLineImportDialog::setColumnsText(const QString& columns)
{
    m_notes->setText(instructionsFor(columns));
}

void TLineImportDialog::setStepTwoTexts(const QString& title, const QString& legendCaption)
{
    m_stepTwoTitle->setText(title);
    m_legendCaption->setText(legendCaption);
    // With an empty caption the label is hidden, so the legend starts with its first icon.
    m_legendCaption->setVisible(!legendCaption.isEmpty());
}

void TLineImportDialog::btnOpenClick()
{
    // The staging is emptied before the file chooser opens, so cancelling the chooser or the read
    // also leaves no rows from an earlier file.
    clearStaging();
    const TFileChoice file = chooseOpenFile(this, kExcelFilter);
    if (!file.accepted)
        return;
    QList<QStringList> rows;
    QString sheet, error;
    // The reader fills rows, sheet and error through references; Cancelled and Refused end the
    // step, and any other outcome goes on to staging.
    const TSheetReadOutcome read = readSheetWithProgress(this, [&](const TSheetReadProgress& progress) {
        return readFirstSheetRows(file.path, rows, &sheet, &error, progress);
    });
    if (read == TSheetReadOutcome::Cancelled)
        return;
    if (read == TSheetReadOutcome::Refused) {
        // the reader's reason below the line: too large to read is not the same as no workbook
        showMsg(sheetRefusalText(error));
        return;
    }
    // It is cleared again after the read, and the run reset, so stage() always starts on an empty
    // table and an empty run.
    clearStaging();
    m_run = {};
    // the first row holds the titles
    if (!rows.isEmpty())
        rows.removeFirst();
    // Only the title row is dropped: a sheet with a title and three goods hands three rows to
    // stage(), and an empty sheet hands none.
    const TDocOutcome r = stage(rows, &m_run);
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        return;
    }
    // Only reached after stage() gave no refusal with a message.
    m_next->setEnabled(true);
}

void TLineImportDialog::btnNextClick()
{
    // Keeps a bound key from opening page two before a successful stage.
    if (!m_next->isEnabled())
        return;
    // The grid is bound to the shared query again on each Next, after openStaging, so it shows the
    // rows of the latest Open.
    TSharedQuery* q = F_DataModule()->query(m_stagingQuery);
    openStaging(q);
    m_grid->setModel(q);
    m_grid->applyFormat(QStringLiteral("ts_dj"), setMoneyColumnFormat);
    m_grid->applyFormat(QStringLiteral("ts_sl"), setQtyColumnFormat);
    // The price column is shown only when gSession.canSeeJj is set.
    m_grid->setColumnVisible(QStringLiteral("ts_dj"), gSession.canSeeJj);
    m_steps->setCurrentIndex(1);
}

void TLineImportDialog::btnImportClick()
{
    // The page check turns F5 on page one into a no-op.
    if (m_steps->currentIndex() != 1)
        return;
    // commit gets the run that stage() filled; on success its value is the text to show, and an
    // empty value shows nothing.
    const TDocOutcome r = commit(m_run);
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        return;
    }
    if (!r.value.isEmpty())
        showMsg(r.value);
    // The run is emptied before accept, so run() returns an empty run after the dialog closes.
    m_run = {};
    accept();
}
