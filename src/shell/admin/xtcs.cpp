/*
 * Builds and runs the three-tab settings dialog: company details, system parameters (plain flags,
 * a radio pair, number edits and drop-down lists) and a mail group. The constructor builds the
 * tabs first, then binds a TFieldTable made from xtcsFields to the dialog, tying each control to
 * its column. On every non-spontaneous show, formActivate loads the stored record into the
 * controls through setValues. saveValue reads them back with values(), validates, writes and
 * accepts. The test mail is sent on a thread-pool worker that fills a shared job, and a 50 ms
 * timer on the GUI thread polls the job's atomic flag and restores the button when it is set.
 */
#include "shell/admin/xtcs.h"

#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"
#include "core/ui/screenfit.h"
#include "shell/admin/sendmail.h"

#include <QShowEvent>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

namespace {

// Each control of the window and the stored column it shows (the window lays them out).
QList<TField> xtcsFields()
{
    // Builds a Text field from two Latin-1 literals, leaving the third member as an empty string;
    // check below does the same for Check fields from QStrings.
    const auto text = [](const char* name, const char* column) {
        return TField{QString::fromLatin1(name), QString::fromLatin1(column), QString(), TFieldKind::Text};
    };
    const auto check = [](const QString& name, const QString& column) {
        return TField{name, column, QString(), TFieldKind::Check};
    };
    // These names are the ones the tab builders pass to namedEdit, numberEdit and setObjectName,
    // so each field here has a control of that name in the dialog.
    QList<TField> f = {text("tname", "c_name"), text("tjc", "c_jc"), text("ttele", "c_tele"), text("tlxr", "c_lxr"),
                       text("taddress", "c_address")};
    // Every flag becomes a Check field, the six compound columns included; cs_spbh and cs_pyjm are
    // shown as radio buttons but are still listed here as Check.
    for (const TXtcsFlag& flag : xtcsFlags())
        f << check(flag.control, flag.column);
    // Each choice's control name matches the combo that buildParameterTab creates for it with the
    // same c.control.
    for (const TXtcsChoice& c : xtcsChoices())
        f << TField{c.control, c.column, QString(), TFieldKind::Choice};
    // The number edits are Text fields, so their values travel as the texts typed, not as numbers.
    f << text("tzdzk", "cs_zdzk") << text("txsdhs", "cs_cs005") << text("tcgdhs", "cs_cs006") << text("tXsws", "cs_xsws")
      << text("tCbjs", "cs_cbjs") << text("tzjews", "cs_jews") << text("tXshbfh", "cs_hbfh");
    f << check(QStringLiteral("chkWxzf"), QStringLiteral("cs_wxzf")) << text("tmchid", "cs_mchid") << text("tkey", "cs_key")
      << text("tgateway", "cs_gateway");
    // comLx is a Choice field although it is not one of xtcsChoices; buildOtherTab creates it by
    // hand.
    f << TField{QStringLiteral("comLx"), QStringLiteral("e_lx"), QString(), TFieldKind::Choice} << text("tsmtp", "e_smtp")
      << text("tsqpwd", "e_sqpwd") << text("temail", "e_email");
    // Yields chkFj1..chkFj4 for e_fj1..e_fj4, the same 1-based names the loop in buildOtherTab
    // gives chkFj[0..3].
    for (int i = 1; i <= 4; ++i)
        f << check(QStringLiteral("chkFj%1").arg(i), QStringLiteral("e_fj%1").arg(i));
    return f;
}

// Flags that sit in a row of their own with an edit beside them.
bool isCompoundFlag(const QString& column)
{
    // Built once, on the first call. buildParameterTab skips these columns in its three-per-row
    // grid: cs_spbh and cs_pyjm become radio buttons, and the other four are made by makeCheck in
    // a row with an edit.
    static const QStringList cols{QStringLiteral("cs_spbh"), QStringLiteral("cs_pyjm"), QStringLiteral("cs_jhzk"),
                                  QStringLiteral("cs_cs015"), QStringLiteral("cs_cs019"), QStringLiteral("cs_zjews")};
    return cols.contains(column);
}

// The validator refuses keystrokes that would leave text not matching the pattern. For example,
// "^[0-9]{0,2}$" allows "" up to "99". The validator is parented to the edit, so it goes with it.
QLineEdit* numberEdit(QWidget* parent, const QString& name, int maxLength, const QString& pattern, int width)
{
    QLineEdit* e = namedEdit(parent, name, maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLabel* plain(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

} // namespace

// Shared through shared_ptr by the worker and the dialog, so it lives until both have let go. The
// worker writes result before setting done, and done is a seq_cst atomic, so once the GUI thread
// reads true, result is complete.
struct TF_Xtcs::TMailJob
{
    std::atomic<bool> done{false};
    TSmtpResult result;
};

TF_Xtcs::TF_Xtcs(QWidget* parent) : QDialog(parent)
{
    // Started only by btnEmailClick and stopped by testMailPoll once the job is done.
    m_mailPoll = new QTimer(this);
    m_mailPoll->setInterval(50);
    connect(m_mailPoll, &QTimer::timeout, this, &TF_Xtcs::testMailPoll);
    setObjectName(QStringLiteral("F_Xtcs"));
    setWindowTitle(QStringLiteral("系统设置"));
    // The parameters tab is tall; it scrolls when the screen is smaller.
    fitWindowToScreen(*this, 920, 760);

    // Tab indexes follow the addTab order: 0 company, 1 parameters, 2 other. formActivate and
    // btnDefaultClick select tabs by these numbers.
    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    cxPage->addTab(buildCompanyTab(), QStringLiteral("公司信息"));
    cxPage->addTab(buildParameterTab(), QStringLiteral("系统参数"));
    cxPage->addTab(buildOtherTab(), QStringLiteral("其他参数"));

    btnDefault = namedButton(this, QStringLiteral("btnDefault"), QStringLiteral("恢复默认系统设置"));
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // Only OK and Cancel get the minimum width; the defaults button keeps its text width.
    for (QPushButton* b : {btnOK, btnCancel})
        b->setMinimumWidth(90);

    auto* root = new QVBoxLayout(this);
    root->addWidget(cxPage, 1);
    root->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TF_Xtcs::btnOKClick);
    // Cancel closes without writing anything.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefault, &QPushButton::clicked, this, &TF_Xtcs::btnDefaultClick);
    // F5 saves as the button does, but without the immediate reload of the parameters
    TKeyPreview::of(this)->bind(Qt::Key_F5, [this] { saveValue(); });
    bindEscClose(this);
    setEnterKey(this, TEnterKey::Ignore);
    // Made after the three tabs are built, so every control named in xtcsFields already exists
    // under the dialog when bind(this) runs.
    m_fields = TFieldTable(xtcsFields());
    m_fields.bind(this);
}

QWidget* TF_Xtcs::buildCompanyTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTab1"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(12);
    // The third argument caps the length of the text, e.g. 64 characters for the full company
    // name.
    tname = namedEdit(tab, QStringLiteral("tname"), 64);
    tjc = namedEdit(tab, QStringLiteral("tjc"), 32);
    ttele = namedEdit(tab, QStringLiteral("ttele"), 32);
    tlxr = namedEdit(tab, QStringLiteral("tlxr"), 32);
    taddress = namedEdit(tab, QStringLiteral("taddress"), 100);
    tname->setMinimumWidth(420);
    form->addRow(QStringLiteral("公司全名："), tname);
    form->addRow(QStringLiteral("公司简名："), tjc);
    form->addRow(QStringLiteral("联系电话："), ttele);
    form->addRow(QStringLiteral("联系人："), tlxr);
    form->addRow(QStringLiteral("联系地址："), taddress);

    // Clicking fills lDbSize; the label starts empty.
    btnDbSize = namedButton(tab, QStringLiteral("btnDbSize"), QStringLiteral("数据库已用空间检测(单机版无效)"));
    lDbSize = namedLabel(tab, QStringLiteral("lDbSize"), QString());
    auto* size = new QHBoxLayout;
    size->addWidget(btnDbSize);
    size->addWidget(lDbSize, 1);
    connect(btnDbSize, &QPushButton::clicked, this, &TF_Xtcs::btnDbSizeClick);

    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(40, 30, 40, 20);
    l->addLayout(form);
    l->addSpacing(20);
    l->addLayout(size);
    l->addStretch();
    return tab;
}

QWidget* TF_Xtcs::buildParameterTab()
{
    // The tab is the scroll area itself and page is its inner widget. widgetResizable lets page
    // follow the area's width, so only the height scrolls.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cxTab2"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the parameters in it, never to the area itself (which shows no focus); it
    // still scrolls to the one that has the focus
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget;
    scroll->setWidget(page);

    // plain flags, three to a row
    auto* flags = new QGridLayout;
    flags->setHorizontalSpacing(18);
    flags->setVerticalSpacing(6);
    // n counts only the plain flags placed, giving row n/3 and column n%3. For example, the
    // seventh plain flag (n = 6) goes to row 2, column 0.
    int n = 0;
    for (const TXtcsFlag& f : xtcsFlags()) {
        if (isCompoundFlag(f.column))
            continue;
        auto* c = new QCheckBox(f.caption, page);
        c->setObjectName(f.control);
        m_flags.insert(f.column, c);
        flags->addWidget(c, n / 3, n % 3);
        ++n;
    }

    // Linear search over xtcsFlags. A column not listed gives a default TXtcsFlag, whose caption
    // and control are empty strings.
    auto flagOf = [this](const QString& column) {
        for (const TXtcsFlag& f : xtcsFlags()) {
            if (f.column == column)
                return f;
        }
        return TXtcsFlag();
    };
    // Captures page and flagOf by reference; that is valid only because it is called within this
    // function.
    auto makeCheck = [&](const QString& column) {
        const TXtcsFlag f = flagOf(column);
        auto* c = new QCheckBox(f.caption, page);
        c->setObjectName(f.control);
        m_flags.insert(column, c);
        return c;
    };

    // numbering of new goods: one or the other
    auto* spbh = new QRadioButton(flagOf(QStringLiteral("cs_spbh")).caption, page);
    spbh->setObjectName(flagOf(QStringLiteral("cs_spbh")).control);
    auto* pyjm = new QRadioButton(flagOf(QStringLiteral("cs_pyjm")).caption, page);
    pyjm->setObjectName(flagOf(QStringLiteral("cs_pyjm")).control);
    m_flags.insert(QStringLiteral("cs_spbh"), spbh);
    m_flags.insert(QStringLiteral("cs_pyjm"), pyjm);
    // A QButtonGroup is exclusive by default, so only one of the two radios can be checked;
    // setValues relaxes this while loading.
    m_numbering = new QButtonGroup(this);
    m_numbering->addButton(spbh);
    m_numbering->addButton(pyjm);
    auto* numbering = new QHBoxLayout;
    numbering->addWidget(spbh);
    numbering->addSpacing(24);
    numbering->addWidget(pyjm);
    numbering->addStretch();

    // flags with an edit, and the number edits
    tzdzk = numberEdit(page, QStringLiteral("tzdzk"), 9, QStringLiteral("^-?[0-9]*\\.?[0-9]*$"), 80);
    tzdzk->setToolTip(QStringLiteral("1为不打折,0.8为打8折"));
    // Row counts for printing take at most two digits, 0 to 99, or empty.
    txsdhs = numberEdit(page, QStringLiteral("txsdhs"), 2, QStringLiteral("^[0-9]{0,2}$"), 40);
    tcgdhs = numberEdit(page, QStringLiteral("tcgdhs"), 2, QStringLiteral("^[0-9]{0,2}$"), 40);
    // An optional minus and at most one digit, e.g. "-1" or "4"; the same pattern is used for
    // tCbjs and tzjews.
    tXsws = numberEdit(page, QStringLiteral("tXsws"), 2, QStringLiteral("^-?[0-9]?$"), 40);
    tCbjs = numberEdit(page, QStringLiteral("tCbjs"), 2, QStringLiteral("^-?[0-9]?$"), 40);
    tzjews = numberEdit(page, QStringLiteral("tzjews"), 2, QStringLiteral("^-?[0-9]?$"), 40);
    // The currency symbol has no validator, only the 3-character cap.
    tXshbfh = namedEdit(page, QStringLiteral("tXshbfh"), 3);
    tXshbfh->setFixedWidth(60);

    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(18);
    numbers->setVerticalSpacing(6);
    // Each call makes a new horizontal row, with a trailing stretch that keeps the widgets packed
    // to the left of their grid cell.
    auto row = [](std::initializer_list<QWidget*> ws) {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        for (QWidget* w : ws)
            h->addWidget(w);
        h->addStretch();
        return h;
    };
    // A two-column grid with four rows; row 3 has only its left cell.
    numbers->addLayout(row({makeCheck(QStringLiteral("cs_jhzk")), plain(page, QStringLiteral("最低销售折扣：")), tzdzk}), 0, 0);
    numbers->addLayout(row({makeCheck(QStringLiteral("cs_zjews")), tzjews, plain(page, QStringLiteral("位小数，单价位数不变"))}), 0, 1);
    numbers->addLayout(row({makeCheck(QStringLiteral("cs_cs015")), txsdhs, plain(page, QStringLiteral("行打印"))}), 1, 0);
    numbers->addLayout(row({makeCheck(QStringLiteral("cs_cs019")), tcgdhs, plain(page, QStringLiteral("行打印"))}), 1, 1);
    numbers->addLayout(row({plain(page, QStringLiteral("系统金额小数位数：")), tXsws}), 2, 0);
    numbers->addLayout(row({plain(page, QStringLiteral("系统数量小数位数：")), tCbjs}), 2, 1);
    numbers->addLayout(row({plain(page, QStringLiteral("金额前面货币符号：")), tXshbfh}), 3, 0);

    // lists
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(18);
    lists->setVerticalSpacing(6);
    int li = 0;
    // Two lists per row, at row li/2 and column li%2. For example, li = 3 goes to row 1, column 1.
    for (const TXtcsChoice& c : xtcsChoices()) {
        auto* combo = new QComboBox(page);
        combo->setObjectName(c.control);
        combo->addItems(c.items);
        m_choices.insert(c.column, combo);
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        h->addWidget(plain(page, c.label));
        h->addWidget(combo);
        // The trailing text is added only when the choice has one.
        if (!c.after.isEmpty())
            h->addWidget(plain(page, c.after));
        h->addStretch();
        lists->addLayout(h, li / 2, li % 2);
        ++li;
    }

    // Makes a bold copy of the label's own font for the section headings.
    auto section = [page](const QString& title) {
        auto* l = new QLabel(title, page);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(16, 12, 16, 12);
    l->addWidget(section(QStringLiteral("功能选项")));
    l->addLayout(flags);
    l->addSpacing(6);
    l->addLayout(numbering);
    l->addSpacing(10);
    l->addWidget(section(QStringLiteral("数量、金额与打印")));
    l->addLayout(numbers);
    l->addSpacing(10);
    l->addWidget(section(QStringLiteral("默认值")));
    l->addLayout(lists);
    l->addStretch();
    return scroll;
}

QWidget* TF_Xtcs::buildOtherTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTab3"));

    // payment parameters: kept as they are, never shown
    RzGroupBox_Wx = new QGroupBox(QStringLiteral("微信支付宝参数"), tab);
    RzGroupBox_Wx->setObjectName(QStringLiteral("RzGroupBox_Wx"));
    chkWxzf = new QCheckBox(QStringLiteral("启用微信支付宝收款"), RzGroupBox_Wx);
    chkWxzf->setObjectName(QStringLiteral("chkWxzf"));
    tmchid = namedEdit(RzGroupBox_Wx, QStringLiteral("tmchid"), 64);
    // The mail and payment edits take a fifth argument only for the key and the authorisation
    // code.
    tkey = namedEdit(RzGroupBox_Wx, QStringLiteral("tkey"), 64, true);
    tgateway = namedEdit(RzGroupBox_Wx, QStringLiteral("tgateway"), 255);
    auto* wx = new QFormLayout(RzGroupBox_Wx);
    wx->addRow(QString(), chkWxzf);
    wx->addRow(QStringLiteral("商户号："), tmchid);
    wx->addRow(QStringLiteral("商户密钥："), tkey);
    wx->addRow(QStringLiteral("支付网关地址："), tgateway);
    RzGroupBox_Wx->hide();

    // Whether this group is visible is decided anew in formActivate.
    RzGroupBox_EMail = new QGroupBox(QStringLiteral("邮件自动发送    只有系统管理员可以使用"), tab);
    RzGroupBox_EMail->setObjectName(QStringLiteral("RzGroupBox_EMail"));
    QWidget* g = RzGroupBox_EMail;
    comLx = new QComboBox(g);
    comLx->setObjectName(QStringLiteral("comLx"));
    // comLxChange and btnEmailClick compare the index with MailPublic and MailNone, so this item
    // order must stay in step with those constants.
    comLx->addItems({QStringLiteral("无"), QStringLiteral("我有邮箱授权密码"), QStringLiteral("使用公共邮箱发送")});
    lsmtp = namedLabel(g, QStringLiteral("lsmtp"), QStringLiteral("SMTP邮件服务器："));
    tsmtp = namedEdit(g, QStringLiteral("tsmtp"), 64);
    btnMenu = namedButton(g, QStringLiteral("btnMenu"), QString::fromUtf8(kMenuSign));
    makeSmallButton(btnMenu);
    btnMenu->setToolTip(QStringLiteral("常用邮箱的SMTP服务器"));
    lsqpwd = namedLabel(g, QStringLiteral("lsqpwd"), QStringLiteral("邮箱授权密码："));
    tsqpwd = namedEdit(g, QStringLiteral("tsqpwd"), 32, true);
    temail = namedEdit(g, QStringLiteral("temail"), 64);
    const QStringList fj{QStringLiteral("商品销售汇总表"), QStringLiteral("出库统计表"), QStringLiteral("入库统计表"),
                         QStringLiteral("商品库存")};
    // Named chkFj1..chkFj4 (i + 1) to match the fields in xtcsFields.
    for (int i = 0; i < 4; ++i) {
        chkFj[i] = new QCheckBox(fj[i], g);
        chkFj[i]->setObjectName(QStringLiteral("chkFj%1").arg(i + 1));
    }
    // The href itself is not used: the linkActivated handler below ignores the link text and opens
    // readme3.htm from the program path.
    lyxsqmm = namedLabel(g, QStringLiteral("lyxsqmm"), QStringLiteral("<a href=\"readme3.htm\">如何申请邮箱授权密码</a>"));
    lyxsqmm->setTextFormat(Qt::RichText);
    lyxsqmm->setCursor(Qt::PointingHandCursor);
    btnEmail = namedButton(g, QStringLiteral("btnEmail"), QStringLiteral("发送测试邮件(仅测试,不含附件)"));

    auto* grid = new QGridLayout(g);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(18, 18, 18, 14);
    grid->addWidget(plain(g, QStringLiteral("邮箱类型：")), 0, 0, Qt::AlignRight);
    grid->addWidget(comLx, 0, 1);
    grid->addWidget(lsmtp, 1, 0, Qt::AlignRight);
    auto* smtpRow = new QHBoxLayout;
    smtpRow->setSpacing(2);
    smtpRow->addWidget(tsmtp, 1);
    smtpRow->addWidget(btnMenu);
    grid->addLayout(smtpRow, 1, 1);
    grid->addWidget(lsqpwd, 2, 0, Qt::AlignRight);
    grid->addWidget(tsqpwd, 2, 1);
    grid->addWidget(plain(g, QStringLiteral("邮箱完整地址：")), 3, 0, Qt::AlignRight);
    grid->addWidget(temail, 3, 1);
    grid->addWidget(plain(g, QStringLiteral("自动发送数据方式：")), 4, 0, Qt::AlignRight);
    grid->addWidget(plain(g, QStringLiteral("每天第一次登录系统后发送前一天")), 4, 1);
    auto* fjRow = new QHBoxLayout;
    for (QCheckBox* c : chkFj)
        fjRow->addWidget(c);
    fjRow->addWidget(plain(g, QStringLiteral("的数据到指定的邮箱。")));
    fjRow->addStretch();
    grid->addLayout(fjRow, 5, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(lyxsqmm);
    actions->addStretch();
    actions->addWidget(btnEmail);
    grid->addLayout(actions, 6, 1);
    grid->setColumnStretch(1, 1);
    tsmtp->setMinimumWidth(320);

    // Parented to the dialog and handed out through mailMenu().
    PopupMenu_EMail = new QMenu(this);
    PopupMenu_EMail->setObjectName(QStringLiteral("PopupMenu_EMail"));
    const QList<QPair<QString, QString>> presets = {{QStringLiteral("163邮箱SMTP(&X)"), QStringLiteral("smtp.163.com")},
                                                    {QStringLiteral("QQ邮箱SMTP(&Y)"), QStringLiteral("smtp.qq.com")},
                                                    {QStringLiteral("新浪邮箱SMTP(&Z)"), QStringLiteral("smtp.sina.com")}};
    const QStringList presetNames{QStringLiteral("btnT1"), QStringLiteral("btnU1"), QStringLiteral("btnV1")};
    // Each action captures its own host by value, so each one writes its own server into tsmtp;
    // presetNames runs parallel to presets.
    for (int i = 0; i < presets.size(); ++i) {
        const QString host = presets[i].second;
        QAction* a = PopupMenu_EMail->addAction(presets[i].first, this, [this, host] { tsmtp->setText(host); });
        a->setObjectName(presetNames[i]);
    }
    // Pops up just below the button's bottom-left corner, in global coordinates.
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopupMenu_EMail->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    // Runs only when the index actually changes, which is why setValues calls comLxChange itself.
    connect(comLx, &QComboBox::currentIndexChanged, this, &TF_Xtcs::comLxChange);
    connect(btnEmail, &QPushButton::clicked, this, &TF_Xtcs::btnEmailClick);
    connect(lyxsqmm, &QLabel::linkActivated, this, [] { openExternal(programPath(QStringLiteral("readme3.htm"))); });

    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(16, 16, 16, 16);
    l->addWidget(RzGroupBox_Wx);
    l->addWidget(RzGroupBox_EMail);
    l->addStretch();
    return tab;
}

// Spontaneous shows, such as a restore from minimised, keep any unsaved edits; only a programmatic
// show reloads the values.
void TF_Xtcs::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TF_Xtcs::formActivate()
{
    // The payment group is hidden again on every activation.
    RzGroupBox_Wx->hide();
    // The mail group is shown only when the session's r_sn equals this literal.
    RzGroupBox_EMail->setVisible(gSession.r_sn == QLatin1String("100001"));
    // Each activation starts again on the company tab.
    cxPage->setCurrentIndex(0);
    // The cs_xsjgts list is enabled again on every activation.
    m_choices.value(QStringLiteral("cs_xsjgts"))->setEnabled(true);
    setValues(loadXtcsValues());
}

void TF_Xtcs::setValues(const TRecord& v)
{
    // the two numbering buttons may both be off in an old database
    m_numbering->setExclusive(false);
    // In an exclusive group, a checked button cannot be set back to unchecked, so exclusivity is
    // lifted while loading. Turning it back on does not change the states, so both radios can stay
    // off until the user picks one.
    m_fields.load(v);
    m_numbering->setExclusive(true);
    // Called directly so the SMTP rows match the loaded type even when the combo index did not
    // change and no signal fired.
    comLxChange();
}

void TF_Xtcs::comLxChange()
{
    // own is also true for MailNone, so the server and code rows are hidden only for the public
    // mailbox.
    const bool own = comLx->currentIndex() != MailPublic;
    for (QWidget* w : {static_cast<QWidget*>(lsmtp), static_cast<QWidget*>(tsmtp), static_cast<QWidget*>(btnMenu),
                       static_cast<QWidget*>(lsqpwd), static_cast<QWidget*>(tsqpwd)})
        w->setVisible(own);
}

bool TF_Xtcs::saveValue()
{
    TRecord v = values();
    const TOutcome valid = validateXtcs(v);
    // The dialog stays open. The same reason text is shown and passed to focusFieldNamedIn to move
    // the focus.
    if (!valid) {
        showMsg(valid.reason());
        focusFieldNamedIn(this, valid.reason());
        return false;
    }
    // Written only after validation has passed; v is read again afterwards for the decimals.
    saveXtcsValues(v);
    // the edits show the decimals as they were stored
    m_fields.setValue(QStringLiteral("tXsws"), v.value(QStringLiteral("cs_xsws")));
    m_fields.setValue(QStringLiteral("tCbjs"), v.value(QStringLiteral("cs_cbjs")));
    m_fields.setValue(QStringLiteral("tzjews"), v.value(QStringLiteral("cs_jews")));
    // Closes the dialog as accepted; this is the only place in this file that accepts it.
    accept();
    return true;
}

// Only a successful save reloads the system parameters; F5 calls saveValue alone.
void TF_Xtcs::btnOKClick()
{
    if (saveValue())
        loadSystemParameters();
}

// The dialog stays open afterwards, with no accept.
void TF_Xtcs::btnDefaultClick()
{
    if (!askYesNo(QStringLiteral("您的操作要恢复系统默认设置，确认吗？")))
        return;
    // formActivate must run before setCurrentIndex(1) because it switches to tab 0 itself.
    // Reversing the two would leave the company tab showing.
    restoreDefaultParameters();
    formActivate();
    cxPage->setCurrentIndex(1);
    loadSystemParameters();
    showMsg(QStringLiteral("默认系统设置已恢复！"));
}

void TF_Xtcs::btnEmailClick()
{
    // The combo index is the mail type; "none" returns without any message.
    const int kind = comLx->currentIndex();
    if (kind == MailNone)
        return;
    // Checked before the busy test, so a bad setting is reported even while a send is running.
    const QString refusal = validateMailSettings(kind, tsmtp->text(), tsqpwd->text(), temail->text());
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        return;
    }
    // m_mailJob is non-null exactly while a send is running, which is also what testMailBusy
    // reports.
    if (m_mailJob)
        return; // one test mail at a time
    TSmtpAccount account;
    TMailMessage message;
    QString error;
    // testMailFor fills account and message, or fills error. kPublicMailboxMissing is shown as it
    // is; any other error gets the failure heading.
    if (!testMailFor(kind, tsmtp->text(), tsqpwd->text(), temail->text(), &account, &message, &error)) {
        showMsg(error == kPublicMailboxMissing ? error : QStringLiteral("邮件发送失败！\r\n\r\n") + error);
        return;
    }
    // The exchange with the server can take many seconds: it runs beside the window, which
    // stays usable; the button says what is going on.
    auto job = std::make_shared<TMailJob>();
    m_mailJob = job;
    // Kept so testMailPoll can put the caption back.
    m_emailCaption = btnEmail->text();
    btnEmail->setText(QStringLiteral("正在发送测试邮件，请稍候…"));
    btnEmail->setEnabled(false);
    btnEmail->setCursor(Qt::BusyCursor);
    // The task holds its own shared_ptr to job and copies of account and message, so it never
    // touches the dialog's members.
    QThreadPool::globalInstance()->start([job, account, message] {
        job->result = sendSmtpMail(account, message);
        job->done = true;
    });
    // Started after the task is queued; each tick checks done.
    m_mailPoll->start();
}

void TF_Xtcs::testMailPoll()
{
    // Ticks before the worker finishes do nothing.
    if (!m_mailJob || !m_mailJob->done)
        return;
    m_mailPoll->stop();
    const TSmtpResult r = m_mailJob->result;
    // Clearing the job makes testMailBusy false and lets the next test start.
    m_mailJob.reset();
    btnEmail->setText(m_emailCaption);
    btnEmail->setEnabled(true);
    btnEmail->unsetCursor();
    // The message comes after the button is restored, so the button is back to normal while the
    // message is showing.
    showMsg(r.ok() ? QStringLiteral("邮件发送成功！") : mailFailureText(r));
}

// Computed on each click; the text may be empty when the space cannot be determined.
void TF_Xtcs::btnDbSizeClick()
{
    lDbSize->setText(databaseSpaceText());
}
