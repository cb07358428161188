#include "shell/admin/guide.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/admin/company.h"
#include "forms/formkit.h"
#include "shell/admin/backup.h"
#include "shell/mainbuttons.h"
#include "shell/modules.h"

#include <QShowEvent>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QStringList kSteps = {QStringLiteral("第一步：使用方式"), QStringLiteral("第二步：单位信息"),
                            QStringLiteral("第三步：清理数据"), QStringLiteral("第四步：基本信息"),
                            QStringLiteral("第五步：建立库存")};

// Widths of the jxc_company columns the page fills, so that nothing typed is refused later.
constexpr int kCompanyNameMax = 64;
constexpr int kCompanyShortMax = 32;
constexpr int kCompanyTeleMax = 32;
constexpr int kCompanyAddressMax = 128;

QRadioButton* radio(QWidget* parent, const QString& name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

QPushButton* pageButton(QWidget* parent, const QString& name, const QString& text)
{
    QPushButton* b = namedButton(parent, name, text);
    b->setMinimumSize(90, 30);
    return b;
}

QLabel* wrapped(QWidget* parent, const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

TF_Guide::TF_Guide(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Guide"));
    setWindowTitle(QStringLiteral("使用向导"));
    resize(760, 480);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("guidePages"));

    // Page 1: how the program will be used.
    {
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        rData = radio(body, QStringLiteral("rData"), QStringLiteral("我要使用软件自带的数据来熟悉它的功能"));
        rUse = radio(body, QStringLiteral("rUse"), QStringLiteral("我要正式使用本系统，并进行系统初始化"));
        auto* group = new QButtonGroup(body);
        group->addButton(rData);
        group->addButton(rUse);
        v->addWidget(rData);
        v->addWidget(rUse);
        v->addStretch();
        btnOK1 = pageButton(body, QStringLiteral("btnOK1"), QStringLiteral("确定"));
        connect(rData, &QRadioButton::toggled, this, [this](bool on) {
            btnOK1->setText(on ? QStringLiteral("确定") : QStringLiteral("下一步"));
        });
        connect(btnOK1, &QPushButton::clicked, this, &TF_Guide::btnOK1Click);
        m_pages->addWidget(buildPage(1, QStringLiteral("注：第一步，选择使用方式"), body, {btnOK1}));
    }

    // Page 2: the company.
    {
        auto* body = new QWidget;
        auto* g = new QGridLayout(body);
        m_company = TFieldTable({
            {QStringLiteral("tname"), QStringLiteral("c_name"), QStringLiteral("公司全名："), TFieldKind::Text, kCompanyNameMax,
             false, true},
            {QStringLiteral("tjc"), QStringLiteral("c_jc"), QStringLiteral("公司简称："), TFieldKind::Text, kCompanyShortMax},
            {QStringLiteral("ttele"), QStringLiteral("c_tele"), QStringLiteral("联系电话："), TFieldKind::Text, kCompanyTeleMax},
            {QStringLiteral("taddress"), QStringLiteral("c_address"), QStringLiteral("联系地址："), TFieldKind::Text,
             kCompanyAddressMax},
        });
        m_company.build(body);
        int row = 0;
        for (const TField& f : m_company.fields()) {
            g->addWidget(new QLabel(f.caption, body), row, 0);
            g->addWidget(m_company.control(f.name), row++, 1);
        }
        g->setRowStretch(row, 1);
        QPushButton* prev = pageButton(body, QStringLiteral("btnPrev2"), QStringLiteral("上一步"));
        QPushButton* next = pageButton(body, QStringLiteral("btnNext2"), QStringLiteral("下一步"));
        connect(prev, &QPushButton::clicked, this, [this] { showPage(1); });
        connect(next, &QPushButton::clicked, this, &TF_Guide::btnNext2Click);
        m_pages->addWidget(buildPage(2, QStringLiteral("注：第二步，填写用户信息(用户可以不填写)！"), body, {prev, next}));
    }

    // Page 3: clearing.
    {
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        auto* warn = new QHBoxLayout;
        auto* lead = wrapped(body, QStringLiteral("提醒：此操作是危险操作，将会删除数据库中您所选中项对应的数据信息。\r建议您在清理数据库之前，先"));
        lead->setStyleSheet(QStringLiteral("color:#b00000;"));
        auto* btnUrl = new QPushButton(QStringLiteral("对数据库进行备份"), body);
        btnUrl->setObjectName(QStringLiteral("btnUrl"));
        btnUrl->setFlat(true);
        btnUrl->setCursor(Qt::PointingHandCursor);
        btnUrl->setStyleSheet(QStringLiteral("QPushButton{color:#0645ad;text-decoration:underline;border:none;padding:0;}"));
        auto* tail = new QLabel(QStringLiteral("操作。"), body);
        tail->setStyleSheet(QStringLiteral("color:#b00000;"));
        warn->addWidget(lead, 1);
        auto* linkRow = new QHBoxLayout;
        linkRow->addWidget(btnUrl);
        linkRow->addWidget(tail);
        linkRow->addStretch();
        v->addLayout(warn);
        v->addLayout(linkRow);
        v->addSpacing(8);
        rClear1 = radio(body, QStringLiteral("rClear1"), QStringLiteral("我要清除所有数据，然后重新录入。仅保留admin用户，且密码设置为空。"));
        rClear2 = radio(body, QStringLiteral("rClear2"), QStringLiteral("我准备保留商品基本信息(不包括库存信息)和操作员信息，其它的都清除。"));
        rClear3 = radio(body, QStringLiteral("rClear3"), QStringLiteral("我需要保留供货商、客户、操作员信息，其它的都清除。"));
        rClear4 = radio(body, QStringLiteral("rClear4"), QStringLiteral("跳出该步骤，不清除任何数据。"));
        auto* group = new QButtonGroup(body);
        for (QRadioButton* r : {rClear1, rClear2, rClear3, rClear4}) {
            group->addButton(r);
            v->addWidget(r);
        }
        rClear1->setChecked(true);
        v->addStretch();
        connect(btnUrl, &QPushButton::clicked, this, [this] {
            TF_Backup2 dlg(this);
            execDialog(&dlg);
        });
        QPushButton* prev = pageButton(body, QStringLiteral("btnPrev3"), QStringLiteral("上一步"));
        QPushButton* next = pageButton(body, QStringLiteral("btnNext3"), QStringLiteral("下一步"));
        connect(prev, &QPushButton::clicked, this, [this] { showPage(2); });
        connect(next, &QPushButton::clicked, this, &TF_Guide::btnNext3Click);
        m_pages->addWidget(buildPage(3, QStringLiteral("注：第三步，清除当前数据库中的数据！"), body, {prev, next}));
    }

    // Page 4: basic data.
    {
        auto* body = new QWidget;
        auto* g = new QGridLayout(body);
        const QList<QPair<QString, QString>> setups = {{QStringLiteral("btnSet1"), QStringLiteral("（1）设置操作员")},
                                                       {QStringLiteral("btnSet2"), QStringLiteral("（2）设置供货商信息")},
                                                       {QStringLiteral("btnSet3"), QStringLiteral("（3）设置客户信息")},
                                                       {QStringLiteral("btnSet6"), QStringLiteral("（4）设置商品信息")},
                                                       {QStringLiteral("btnSet7"), QStringLiteral("（5）系统参数设置")}};
        for (int i = 0; i < setups.size(); ++i) {
            QPushButton* b = namedButton(body, setups[i].first, setups[i].second);
            b->setMinimumSize(190, 40);
            g->addWidget(b, i / 2, i % 2);
            const QString name = setups[i].first;
            QString caption = setups[i].second;
            caption.remove(0, 3); // "（1）"
            connect(b, &QPushButton::clicked, this, [this, name, caption] { openSetup(name, caption); });
        }
        g->setRowStretch(3, 1);
        QPushButton* prev = pageButton(body, QStringLiteral("btnPrev4"), QStringLiteral("上一步"));
        QPushButton* next = pageButton(body, QStringLiteral("btnNext4"), QStringLiteral("下一步"));
        connect(prev, &QPushButton::clicked, this, [this] { showPage(3); });
        connect(next, &QPushButton::clicked, this, [this] { showPage(5); });
        m_pages->addWidget(
            buildPage(4, QStringLiteral("注：第四步，设置基础数据(请根据按钮上面的数字序号进行设置)！"), body, {prev, next}));
    }

    // Page 5: start of work.
    {
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        v->addStretch();
        QPushButton* prev = pageButton(body, QStringLiteral("btnPrev5"), QStringLiteral("上一步"));
        QPushButton* done = pageButton(body, QStringLiteral("btnOK5"), QStringLiteral("完成"));
        connect(prev, &QPushButton::clicked, this, [this] { showPage(4); });
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        m_pages->addWidget(
            buildPage(5, QStringLiteral("注：第四步，设置基础数据(请根据按钮上面的数字序号进行设置)！"), body, {prev, done}));
    }

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_pages);
}

QWidget* TF_Guide::buildPage(int page, const QString& note, QWidget* body, const QList<QPushButton*>& buttons)
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("RzPanel%1").arg(page));

    auto* steps = new QFrame(panel);
    steps->setObjectName(QStringLiteral("guideSteps%1").arg(page));
    steps->setStyleSheet(QStringLiteral("#guideSteps%1{background:#2f5d8a;}").arg(page));
    steps->setFixedWidth(170);
    auto* sv = new QVBoxLayout(steps);
    sv->setContentsMargins(12, 24, 12, 24);
    sv->setSpacing(14);
    for (int i = 0; i < kSteps.size(); ++i) {
        auto* l = new QLabel(kSteps.at(i), steps);
        l->setStyleSheet(i + 1 == page ? QStringLiteral("color:#ffd54a;font-weight:bold;")
                                       : QStringLiteral("color:#e6eef6;"));
        sv->addWidget(l);
    }
    sv->addStretch();

    auto* title = new QLabel(panel);
    title->setObjectName(QStringLiteral("ltitle%1").arg(page));
    title->setStyleSheet(QStringLiteral("font-size:16pt;font-weight:bold;color:#2f5d8a;"));
    m_titles << title;
    auto* noteLabel = new QLabel(note, panel);
    noteLabel->setObjectName(QStringLiteral("lnote%1").arg(page));
    noteLabel->setStyleSheet(QStringLiteral("color:#1d4e89;font-weight:bold;"));
    auto* foot = new QLabel(panel);
    foot->setObjectName(QStringLiteral("lfoot%1").arg(page));
    foot->setWordWrap(true);
    foot->setStyleSheet(QStringLiteral("color:#666666;"));
    m_footNotes << foot;

    QPushButton* cancel = pageButton(panel, QStringLiteral("btnCancel%1").arg(page), QStringLiteral("取消(Esc)"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (QPushButton* b : buttons) {
        b->setParent(panel);
        buttonRow->addWidget(b);
    }
    buttonRow->addWidget(cancel);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(20, 16, 20, 16);
    right->addWidget(title);
    right->addSpacing(6);
    right->addWidget(noteLabel);
    right->addSpacing(10);
    right->addWidget(body, 1);
    right->addWidget(foot);
    right->addSpacing(6);
    right->addLayout(buttonRow);

    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(steps);
    h->addLayout(right, 1);
    return panel;
}

void TF_Guide::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
}

void TF_Guide::formActivate()
{
    applyFormFont(this);
    rData->setChecked(true);
    btnOK1->setText(QStringLiteral("确定"));
    showPage(1);
    const QString title = QStringLiteral("欢迎使用") + gProduct.shortBrand + QStringLiteral("进销存管理系统");
    const QString foot = QStringLiteral("注：本向导适用于刚接触") + gProduct.shortBrand +
                         QStringLiteral("软件的用户。目的在于为用户展现软件的设置及使用顺序。");
    for (QLabel* l : std::as_const(m_titles))
        l->setText(title);
    for (QLabel* l : std::as_const(m_footNotes))
        l->setText(foot);
}

int TF_Guide::currentPage() const
{
    return m_pages->currentIndex() + 1;
}

void TF_Guide::showPage(int page)
{
    m_pages->setCurrentIndex(qBound(1, page, 5) - 1);
}

void TF_Guide::btnOK1Click()
{
    if (rData->isChecked()) {
        accept();
        return;
    }
    m_company.load(loadCompany());
    showPage(2);
}

void TF_Guide::btnNext2Click()
{
    if (!m_company.checkRequired()) // without a name the page stays, as it did
        return;
    saveCompany(m_company.store());
    showPage(3);
}

void TF_Guide::btnNext3Click()
{
    if (rClear4->isChecked()) {
        if (!askYesNo(QStringLiteral("您确定不清除任何数据，准备进行下一步吗？")))
            return;
        showPage(4);
        return;
    }
    const TClearMode mode = rClear1->isChecked()   ? TClearMode::DeleteAll
                            : rClear2->isChecked() ? TClearMode::ResetStock
                                                   : TClearMode::KeepBasicData;
    if (!askYesNoDestructive(QStringLiteral("您确定要进行数据清理操做吗？")))
        return;
    // What is cleared here can be had back: a checked copy is taken first, and without it
    // nothing is cleared.
    const TBackupResult copy = backupIntoProgramFolder();
    if (!copy.ok()) {
        showMsg(QStringLiteral("数据没有清理：清理前的备份没有成功。\r\n\r\n") + copy.error);
        return;
    }
    try {
        clearAccountData(mode);
    } catch (const DbError& e) {
        showMsg(failedWorkText(QStringLiteral("数据清理失败，数据没有改动！\r\n\r\n"), e));
        return;
    }
    showPage(4);
}

QString TF_Guide::setupModule(const QString& buttonName)
{
    if (buttonName == QLatin1String("btnSet1"))
        return QStringLiteral("btn_Menu6_Btn6"); // operators
    if (buttonName == QLatin1String("btnSet2"))
        return QStringLiteral("btn_Menu6_Btn2"); // suppliers
    if (buttonName == QLatin1String("btnSet3"))
        return QStringLiteral("btn_Menu6_Btn3"); // customers
    if (buttonName == QLatin1String("btnSet6"))
        return QStringLiteral("btn_Menu6_Btn1"); // goods
    if (buttonName == QLatin1String("btnSet7"))
        return QStringLiteral("btn_Menu6_Btn5"); // system parameters
    return {};
}

void TF_Guide::openSetup(const QString& buttonName, const QString& caption)
{
    const QString key = setupModule(buttonName);
    const TModuleEntry* entry = findModule(key);
    if (!entry || !entry->create) {
        showMsg(notAvailableText(caption));
        return;
    }
    // The wizard is no way round the rights: each window asks what its main-window button asks.
    const TMainButton* button = findMainButton(key);
    if ((button && !buttonAllowed(*button)) || (entry->allowed && !entry->allowed())) {
        showMsg(refusalText(button && !button->refusal.isEmpty() ? button->refusal : entry->name + QStringLiteral("！")));
        return;
    }
    // Each opened for this one use.
    QWidget* w = entry->create(this);
    if (!w)
        return;
    try {
        runModalWindow(w);
    } catch (...) {
        delete w;
        throw;
    }
    delete w;
}
