#include "shell/skin.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "core/admin/skinsetting.h"
#include "shell/artwork.h"
#include "widgets/appsetup.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {
QString g_current;

bool loadStyleSheet(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The skins are drawn over one neutral style so that every platform looks alike.
        if (app->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        app->setStyleSheet(text);
    }
    return true;
}
} // namespace

const QStringList& skinNames()
{
    static const QStringList names = {
        QStringLiteral("Blueprint"),        QStringLiteral("GlassOceans"),     QStringLiteral("iMaginary"),
        QStringLiteral("Lilian"),           QStringLiteral("LiquidSky"),       QStringLiteral("McSkin"),
        QStringLiteral("Metropolis"),       QStringLiteral("Office2007Green"), QStringLiteral("Office2007Pink"),
        QStringLiteral("Office2010Silver"), QStringLiteral("Office2013White"), QStringLiteral("Pumpkin"),
        QStringLiteral("Sharp"),            QStringLiteral("SpringTime"),      QStringLiteral("Stardust"),
        QStringLiteral("Summer2008"),       QStringLiteral("TheAsphaltWorld"), QStringLiteral("Valentine"),
        QStringLiteral("Whiteprint"),       QStringLiteral("Xmas2008Blue"),
    };
    return names;
}

QString skinFilePath(const QString& name)
{
    return programPath(QStringLiteral("skinfiles/") + name + QStringLiteral(".qss"));
}

QString currentSkin()
{
    return g_current;
}

QString changeSkin(const QString& name)
{
    // Only a name of the list is a file name of ours; anything else counts as missing.
    const bool known = skinNames().contains(name);
    if (known && QFile::exists(skinFilePath(name)) && loadStyleSheet(skinFilePath(name))) {
        g_current = name;
        return name;
    }
    storeSkin(kDefaultSkin);
    loadStyleSheet(skinFilePath(kDefaultSkin));
    g_current = kDefaultSkin;
    return kDefaultSkin;
}

QString operatorSkin()
{
    return storedSkinOf(gSession.a_name, kDefaultSkin);
}

QString setAdminSkin()
{
    return changeSkin(operatorSkin());
}

QString startupSkin()
{
    return firstStoredSkin();
}

// ---------------------------------------------------------------------------------------------

TF_Skin::TF_Skin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Skin"));
    setWindowTitle(QStringLiteral("更换皮肤"));
    setWindowIcon(shellIcon(QStringLiteral("skins")));

    auto* picture = new QLabel(this);
    picture->setPixmap(shellIcon(QStringLiteral("skins")).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);

    auto* label = new QLabel(QStringLiteral("请选择皮肤："), this);
    comSkin = new QComboBox(this);
    comSkin->setObjectName(QStringLiteral("comSkin"));
    comSkin->setMaxVisibleItems(20);
    comSkin->addItems(skinNames());
    comSkin->setMinimumWidth(220);

    btnOK = new QPushButton(QStringLiteral("确定更换"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(110);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    fields->addWidget(label);
    fields->addWidget(comSkin);
    fields->addSpacing(6);
    auto* hint = new QLabel(QStringLiteral("选择后立即预览，“确定更换”后保存。"), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: gray;"));
    fields->addWidget(hint);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(picture);
    top->addLayout(fields, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 14);
    root->setSpacing(14);
    root->addLayout(top);
    root->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(400, 170)));

    connect(comSkin, &QComboBox::currentIndexChanged, this, &TF_Skin::comSkinChange);
    connect(btnOK, &QPushButton::clicked, this, &TF_Skin::btnOKClick);
}

void TF_Skin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window restored from the task bar is shown again by the window system: no new start.
    if (!e->spontaneous())
        formActivate();
}

void TF_Skin::formActivate()
{
    applyProgramFontSize(gParams.fontSize);
    const QString name = operatorSkin();
    m_filling = true;
    comSkin->setCurrentIndex(skinNames().indexOf(name));
    m_filling = false;
}

void TF_Skin::comSkinChange(int index)
{
    if (m_filling || index < 0)
        return;
    changeSkin(comSkin->itemText(index));
}

void TF_Skin::btnOKClick()
{
    if (comSkin->currentIndex() >= 0) {
        storeSkin(comSkin->currentText(), gSession.a_name);
    }
    accept();
}
