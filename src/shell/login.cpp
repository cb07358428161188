#include "shell/login.h"

#include "core/db/appstart.h"

#include "core/db/dbo.h"
#include "core/admin/login.h"
#include "core/common/paths.h"
#include "core/admin/password.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/admin/setplace.h"
#include "core/db/upgrade.h"
#include "shell/artwork.h"
#include "shell/skin.h"
#include "forms/formkit.h"

#include <QFile>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>

QString localIpAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

TF_Login::TF_Login(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(programIcon());

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedHeight(96);
    Image1->setScaledContents(true);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(shellIcon(QStringLiteral("operators")).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image2->setFixedWidth(64);

    comZt = new QComboBox(this);
    comZt->setObjectName(QStringLiteral("comZt"));
    comAdmin = new QComboBox(this);
    comAdmin->setObjectName(QStringLiteral("comAdmin"));
    tpwd = new QLineEdit(this);
    tpwd->setObjectName(QStringLiteral("tpwd"));
    tpwd->setEchoMode(QLineEdit::Password);
    lMsg = new QLabel(this);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setProperty("warning", true); // the skin's red
    for (QWidget* w : {static_cast<QWidget*>(comZt), static_cast<QWidget*>(comAdmin), static_cast<QWidget*>(tpwd)})
        w->setMinimumWidth(230);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("帐套名称："), this), 0, 0, Qt::AlignRight);
    form->addWidget(comZt, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("用户名称："), this), 1, 0, Qt::AlignRight);
    form->addWidget(comAdmin, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("用户密码："), this), 2, 0, Qt::AlignRight);
    form->addWidget(tpwd, 2, 1);
    form->addWidget(lMsg, 3, 1);
    form->setRowMinimumHeight(3, 18);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(20, 16, 28, 4);
    middle->setSpacing(14);
    middle->addWidget(Image2);
    middle->addLayout(form, 1);

    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    for (QPushButton* b : {btnOK, btnCancel})
        b->setMinimumWidth(96);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 28, 18);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    root->addWidget(Image1);
    root->addLayout(middle);
    root->addLayout(buttons);

    setFixedSize(QSize(470, sizeHint().height()));

    connect(comZt, &QComboBox::currentIndexChanged, this, &TF_Login::comZtChange);
    // The set chosen again (the same item) reads its operators again when none are listed: the
    // server may have been away at the first reading. A new choice reads them already (the
    // change comes first); the flag lasts until the event of that choice is over.
    connect(comZt, &QComboBox::activated, this, [this] {
        if (!m_justListed && comAdmin->count() == 0)
            setAdminValue();
    });
    connect(comAdmin, &QComboBox::currentIndexChanged, this, &TF_Login::setPwd);
    connect(btnOK, &QPushButton::clicked, this, &TF_Login::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Login::btnCancelClick);
}

bool TF_Login::isChangeOfOperator() const
{
    return m_changeMode;
}

void TF_Login::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
}

void TF_Login::formActivate()
{
    m_changeMode = gHandOff.mode == QLatin1String("hb");
    m_endsProgram = false;
    m_loggedIn = false;
    setWindowTitle(gProduct.shortBrand + QStringLiteral("Orvanta管理系统 ---- 操作员登录"));
    Image1->setPixmap(loginBanner(QSize(width(), Image1->height())));
    btnOK->setEnabled(true);

    loginFilling = QStringLiteral("1");
    comZt->clear();
    try {
        F_DataModule()->connectRegistryDb();
        // The default set first, then the others by code; disabled sets are not offered.
        m_sets = loginAccountSets();
        for (const TLoginSet& set : std::as_const(m_sets))
            comZt->addItem(set.name, set.dbFile);
    } catch (const DbError&) {
        F_DataModule()->closeRegistryDb();
        loginFilling = QStringLiteral("0");
        throw;
    }
    comZt->setCurrentIndex(comZt->count() > 0 ? 0 : -1);
    F_DataModule()->closeRegistryDb();

    setAdminValue();
    loginFilling = QStringLiteral("0");
    loginCloseOk.clear();
}

void TF_Login::comZtChange(int)
{
    if (loginFilling == QLatin1String("1"))
        return;
    m_justListed = true;
    setAdminValue();
    // Armed only now: a message or the password dialog of the reading ran an event loop of its
    // own, which would have let the flag go before the activation of this same choice.
    QTimer::singleShot(0, this, [this] { m_justListed = false; });
}

void TF_Login::setAdminValue()
{
    const int index = comZt->currentIndex();
    comAdmin->blockSignals(true);
    comAdmin->clear();
    comAdmin->blockSignals(false);
    m_operatorsOf = TSetPlace();
    if (index < 0 || index >= m_sets.size() || m_sets[index].place.isEmpty()) {
        setPwd();
        return;
    }
    const TLoginSet& set = m_sets[index];
    if (set.place.onServer()) {
        // The set already open stays open unless the chosen one opens: a server that is down, a
        // refused password or a database that is not ours changes nothing.
        if (!F_DataModule()->accountConnected() || !connectedPlace().sameAs(set.place)) {
            const TServerOpen opened = openServerSet(set.place.server, serverPasswordAsker(this));
            if (!opened.ok()) {
                if (!opened.message.isEmpty())
                    showMsg(opened.message);
                loginFilling = QStringLiteral("0");
                setPwd();
                return;
            }
        }
    } else {
        const QString file = set.place.file;
        // A registered set whose file has gone is reported, never replaced by a new empty database.
        if (!QFile::exists(dataPath(file))) {
            showMsg(QStringLiteral("帐套“%1”的数据库文件 data/%2 不存在，\r\n\r\n请选择其他帐套，或在帐套管理中恢复该帐套！")
                        .arg(comZt->currentText(), file));
            loginFilling = QStringLiteral("0");
            setPwd();
            return;
        }
        try {
            // Reconnecting the set already open would close the shared queries of open windows.
            // A file whose last writer did not close it is checked whole, as jxc.mdb at start.
            if (!F_DataModule()->accountConnected() || !connectedPlace().sameAs(set.place))
                F_DataModule()->connectAccountDb(file, startupCheckOf(dataPath(file)));
        } catch (const DbError& e) {
            // A set whose database cannot be opened offers no operators; the OK button then refuses.
            // The user is told why (busy, damaged, not an account database ...), naming the file.
            showMsg(e.message());
            loginFilling = QStringLiteral("0");
            setPwd();
            return;
        }
    }
    QList<TLoginOperator> operators;
    try {
        operators = loginOperators();
    } catch (const DbError& e) {
        // no operators offered; choosing the set again, or OK, reads them again
        showMsg(e.message());
        loginFilling = QStringLiteral("0");
        setPwd();
        return;
    }
    m_operatorsOf = set.place;
    comAdmin->blockSignals(true);
    for (const TLoginOperator& op : operators)
        comAdmin->addItem(op.name, op.sn);
    comAdmin->setCurrentIndex(comAdmin->count() > 0 ? 0 : -1);
    comAdmin->blockSignals(false);
    setPwd();
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Login::setPwd()
{
    lMsg->clear();
    if (comAdmin->currentIndex() < 0 || !F_DataModule()->accountConnected())
        return;
    try {
        if (hasEmptyPassword(comAdmin->currentText()))
            lMsg->setText(QStringLiteral("初始密码为空"));
    } catch (const DbError&) {
        // the hint is only a hint
    }
}

void TF_Login::btnOKClick()
{
    if (comAdmin->count() == 0) {
        // No operator listed (the set could not be read when it was chosen): its operators are
        // read again, for the clerk to choose one; when they still cannot be, the reading said why.
        const QString typed = tpwd->text();
        setAdminValue();
        if (comAdmin->count() > 0) {
            tpwd->setText(typed);
            comAdmin->setFocus();
        }
        return;
    }
    const QString name = comAdmin->currentText();
    const int index = comZt->currentIndex();
    // The operators listed must be those of the chosen set, on the connection now.
    const bool onChosenSet = index >= 0 && index < m_sets.size() && m_sets[index].place.sameAs(m_operatorsOf) &&
                             F_DataModule()->accountConnected() && connectedPlace().sameAs(m_operatorsOf);
    const TResult<QString> role = comAdmin->currentIndex() >= 0 && onChosenSet ? checkLogin(name, tpwd->text())
                                                                               : TResult<QString>::refused(kLoginBadPassword);
    if (!role) {
        showMsg(role.reason());
        tpwd->clear();
        tpwd->setFocus();
        return;
    }
    const QString roleSn = *role;

    gSession.localIp = localIpAddress();
    gSession.a_name = name;
    gSession.r_sn = roleSn;
    setSessionPlace(m_sets[index].place);
    gSession.zt_name = comZt->currentText();
    gSession.loggedIn = QStringLiteral("1");
    loginCloseOk = QStringLiteral("1");
    m_loggedIn = true;

    writeLog(QStringLiteral("登录系统"));
    try {
        loadSystemParameters();
    } catch (const DbError&) {
        // the main window loads them again when it is activated
    }
    // A step that fails stays pending and is shown once; the operator still gets in.
    upgradeDatabaseAtLogin();
    setAdminSkin();
    accept();
}

void TF_Login::btnCancelClick()
{
    if (isChangeOfOperator())
        loginCloseOk = QStringLiteral("1");
    reject();
}

void TF_Login::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (btnOK->isEnabled())
            btnOK->click();
        return;
    case Qt::Key_Escape:
        btnCancel->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_Login::done(int r)
{
    // The dialog of the change of operator is kept: the typed password must not stay in it.
    tpwd->clear();
    m_endsProgram = loginCloseOk != QLatin1String("1");
    // A change of operator that did not log in must leave the connection on the session's own
    // books: the list may have connected another set meanwhile.
    if (!m_loggedIn && isChangeOfOperator()) {
        try {
            reconnectSessionSet();
        } catch (const DbError& e) {
            handleApplicationException(e);
        }
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------------------------------------

TF_ServerPassword::TF_ServerPassword(const TServerSet& set, const QString& why, QWidget* parent)
    : TEditDialog({QStringLiteral("F_ServerPassword"), QStringLiteral("数据库服务器密码"), QStringLiteral("帐套所在的数据库服务器"),
                   {{QStringLiteral("tserver"), QString(), QStringLiteral("服务器："), TFieldKind::Text},
                    {QStringLiteral("tuser"), QString(), QStringLiteral("用户："), TFieldKind::Text},
                    {QStringLiteral("tpwd"), QString(), QStringLiteral("密码："), TFieldKind::Password, 128}}},
                  parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_fields.setValue(QStringLiteral("tserver"), set.display());
    m_fields.setValue(QStringLiteral("tuser"), set.user);
    for (const char* name : {"tserver", "tuser"}) {
        if (auto* e = m_fields.control<QLineEdit>(QString::fromLatin1(name)))
            e->setReadOnly(true);
    }
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("lNote"));
    note->setWordWrap(true);
    const bool refused = why.contains(QStringLiteral("password authentication failed"), Qt::CaseInsensitive);
    note->setText((refused ? QStringLiteral("密码文件中的密码不对，请输入密码。") : QStringLiteral("服务器要求输入密码。")) +
                  QStringLiteral("密码只在本次运行中保存在内存里，不会写入任何文件。"));
    m_form->insertRow(0, note);
    setMinimumWidth(420);
    if (QWidget* pwd = m_fields.control(QStringLiteral("tpwd")))
        pwd->setFocus();
}

TOutcome TF_ServerPassword::save(const TRecord&)
{
    m_password = m_fields.value(QStringLiteral("tpwd")).toString();
    return TOutcome::ok();
}

TPasswordAsk serverPasswordAsker(QWidget* parent)
{
    return [parent](const TServerSet& set, const QString& why) -> std::optional<QString> {
        TF_ServerPassword dlg(set, why, parent);
        if (execDialog(&dlg) != QDialog::Accepted)
            return std::nullopt;
        return dlg.password();
    };
}
