// Every administration window (each page of it) opened on a 1024x768 screen, in every skin: the
// window fits the screen and no visible label or button shows its text cut off (the text's width
// in the control's font against the room the control gives it). With ORV_SCREENSHOT_DIR set, a
// picture of each is written there (<skin>/<window>.png) to be looked at.
#include "adminb_fixture.h"

#include "core/admin/accountsets.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "platform/report/bbsj.h"
#include "platform/report/reportdesigner.h"
#include "shell/admin/admin.h"
#include "shell/admin/backup.h"
#include "shell/admin/bqjl.h"
#include "shell/admin/guide.h"
#include "shell/admin/nzjs.h"
#include "shell/admin/pwdmodi.h"
#include "shell/admin/rjbz.h"
#include "shell/admin/role.h"
#include "shell/admin/sjql.h"
#include "shell/admin/viewlog.h"
#include "shell/admin/xtcs.h"
#include "shell/admin/xtsd.h"
#include "shell/admin/ztgl.h"
#include "shell/login.h"
#include "shell/mryt.h"
#include "shell/skin.h"
#include "widgets/appsetup.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One look at a window: how to make it and, for a page of it, how to bring that page up.
struct TView
{
    QString name;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> page;
};

// Returns what a reader sees of the text. Rich text, or AutoText that Qt judges likely to be rich,
// goes through a QTextDocument so that tags are not measured, and "<b>名称</b>" is measured as "名称".
// Plain text is returned unchanged.
QString plainText(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    }
    return text;
}

// Drops mnemonic ampersands but keeps a doubled "&&" as one literal "&". The doubled pair first
// becomes U+E000, the lone ampersands are removed, and U+E000 then goes back to "&". So "Save &&
// &Quit" becomes "Save & Quit".
QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

// A multi-line text needs the width of its longest line, not of the whole string. "ab\nabcd"
// measures as "abcd". Empty text gives 0.
int widestLine(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// The room a button gives its text.
int textRoom(QAbstractButton* b)
{
    // The option mirrors the button's state, text and icon so that the style computes the same
    // contents rectangle it uses for painting.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (auto* push = qobject_cast<QPushButton*>(b)) {
        opt.features = push->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        // The contents rectangle of a push button still includes the icon, so the icon's width
        // plus a 4 px gap is taken off. The default-button feature is set because some styles draw
        // a wider frame for it.
        int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        if (!b->icon().isNull())
            room -= b->iconSize().width() + 4;
        return room;
    }
    if (qobject_cast<QCheckBox*>(b))
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width();
    if (qobject_cast<QRadioButton*>(b))
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
    if (auto* tool = qobject_cast<QToolButton*>(b)) {
        // A tool button has no style sub-element for its contents here, so 6 px of frame are taken
        // off its contents rectangle. The icon is subtracted only when it sits beside the text.
        int room = b->contentsRect().width() - 6;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
            room -= b->iconSize().width() + 4;
        return room;
    }
    // Any other button kind falls back to its whole contents rectangle.
    return b->contentsRect().width();
}

// The part of a control hidden beyond the right edge of something it sits in (a scroll area's
// viewport that is too narrow, a panel that the window cuts off): 0 when it shows whole.
int hiddenAtTheRight(QWidget* c, QWidget* window)
{
    // Walks from the control's parent up to the window itself, and stops there through the break
    // or the loop bound. Each ancestor clips the control independently, so the largest overhang
    // counts. A control at x=150 and 80 px wide, inside a viewport 200 px wide, has its right edge
    // at 230 and so is 30 px hidden.
    int hidden = 0;
    for (QWidget* a = c->parentWidget(); a && a != window->parentWidget(); a = a->parentWidget()) {
        const int right = c->mapTo(a, QPoint(c->width(), 0)).x();
        hidden = qMax(hidden, right - a->width());
        if (a == window)
            break;
    }
    return hidden;
}

// The texts of visible labels and buttons that do not fit their control.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    // First pass: any visible control of the listed kinds that sticks out past an ancestor.
    // Widgets named with the "qt_" prefix are skipped.
    for (QWidget* c : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractSpinBox*>(c) ||
                             qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c);
        if (!c->isVisible() || !control || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // An overhang of a single pixel is tolerated. Only 2 px or more is reported.
        if (const int h = hiddenAtTheRight(c, window); h > 1)
            cut << QStringLiteral("%1 (%2) is cut %3 px at the right").arg(c->objectName(), QString::fromLatin1(c->metaObject()->className())).arg(h);
    }
    // Second pass: label text against label width. Word-wrapped labels are skipped, since they
    // break lines instead of cutting. Picture labels are skipped too.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            continue;
        if (l->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString text = withoutMnemonic(plainText(l->text(), l->textFormat()));
        const int need = widestLine(l->fontMetrics(), text);
        // The room is the contents width less the margin on both sides and the indent. A negative
        // indent counts as 0, so a 120 px label with margin 2 and indent -1 has 116 px.
        const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
        if (need > room)
            cut << QStringLiteral("%1 「%2」 needs %3, has %4").arg(l->objectName(), text).arg(need).arg(room);
    }
    // Third pass: button text against the room its style leaves (textRoom). A single control may
    // appear in several passes, so one widget can add more than one line.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString text = withoutMnemonic(b->text());
        const int need = widestLine(b->fontMetrics(), text);
        const int room = textRoom(b);
        if (need > room)
            cut << QStringLiteral("%1 「%2」 needs %3, has %4").arg(b->objectName(), text).arg(need).arg(room);
    }
    return cut;
}

// Contrast of two colours as the accessibility guidelines count it.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each sRGB channel is linearised, then the channels are weighted 0.2126,
    // 0.7152 and 0.0722.
    auto lum = [](const QColor& c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    // Adding 0.05 to both luminances keeps black from giving a zero divisor. The ratio always puts
    // the lighter colour on top, so it runs from 1 (equal colours) to 21 (white on black:
    // 1.05/0.05).
    double x = lum(a) + 0.05;
    double y = lum(b) + 0.05;
    return x > y ? x / y : y / x;
}

// The contrast of a control's text on its own background, as painted: the commonest colour of
// its picture is the background, the colour farthest from it the text (the text is made large
// so that its strokes are painted solid).
double paintedContrast(QWidget* w)
{
    // The widget keeps this 28 pt bold font and its new size after the call. Measure it only after
    // its layout checks are done, or on a widget made just for this.
    QFont f = w->font();
    f.setPointSize(28);
    f.setBold(true);
    w->setFont(f);
    w->adjustSize();
    // Lets the resize and repaint take effect before the picture is taken.
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    QHash<QRgb, int> counts;
    // Three pixels are left out on every side so that frames and borders neither count as
    // background nor as text.
    for (int y = 3; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x)
            ++counts[img.pixel(x, y)];
    // The colour with the highest pixel count is taken as the background. On a tie, whichever the
    // hash yields first wins.
    QRgb bg = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            bg = it.key();
        }
    }
    // Starting at 1 means a picture with a single colour reports contrast 1, which is below any
    // threshold checked here.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, contrast(QColor(it.key()), QColor(bg)));
    return best;
}

class LayoutTest : public AdminBTest
{
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, so the program paths used below are in place.
        AdminBTest::SetUp();
        // Copies every .qss skin file from the source tree into the program's "skinfiles" folder,
        // so the skins can be found under the program path.
        const QString from = QStringLiteral(ORV_SOURCE_DIR) + QStringLiteral("/resources/skinfiles");
        const QString to = programPath(QStringLiteral("skinfiles"));
        QDir().mkpath(to);
        for (const QString& f : QDir(from).entryList({QStringLiteral("*.qss")}, QDir::Files))
            QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
        {
            // Writes a small readme.htm page into the program path. The braces close the file
            // before the test goes on.
            QFile page(programPath(QStringLiteral("readme.htm")));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.write("<html><body><h2>使用帮助</h2><p>按F1随时打开本页。</p></body></html>");
        }
        // Adds a second account set with serial 100002. otherSet() looks it up, and the
        // account-set windows below need it.
        addSet(QStringLiteral("100002"), QStringLiteral("二号店"), QStringLiteral("jxc_100002.mdb"));
        // Five log entries, CJ240510001 to CJ240510005 (10001+i for i from 0 to 4), so the log
        // viewer has rows to lay out.
        for (int i = 0; i < 5; ++i)
            writeLog(QStringLiteral("审核单据 CJ2405%1").arg(10001 + i));
        // The font-rule test later expects point size 8 everywhere, and that matches this value.
        gParams.fontSize = 8; // the default of the parameter, 8号(最佳), as the main window applies it at login
        applyProgramFontSize(gParams.fontSize);
    }
    void TearDown() override
    {
        // Puts the program font back, so the next test does not start at this file's size.
        applyProgramFontSize(kDefaultFontSize);
        AdminBTest::TearDown();
    }

    static TAccountSet otherSet()
    {
        // The registry connection is opened only when it is closed, and then closed again. The
        // caller's connection state is kept either way.
        const bool was = F_DataModule()->registryConnected();
        if (!was)
            F_DataModule()->connectRegistryDb();
        // Dereferences the lookup without a check. This relies on SetUp having added the set with
        // serial 100002.
        const TAccountSet set =
            *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
        if (!was)
            F_DataModule()->closeRegistryDb();
        return set;
    }

    // Builds a new list on each call. Each make() creates a new top-level window, and the caller
    // owns and deletes it. A page function, when present, runs after show() to bring a particular
    // page up.
    static QList<TView> views()
    {
        QList<TView> v;
        // tab(i) gives a page function that selects tab i of the window's QTabWidget named
        // "cxPage". The window must have that child.
        auto tab = [](int i) { return [i](QWidget* w) { w->findChild<QTabWidget*>(QStringLiteral("cxPage"))->setCurrentIndex(i); }; };
        v << TView{QStringLiteral("xtcs_company"), [] { return new TF_Xtcs; }, tab(0)};
        v << TView{QStringLiteral("xtcs_parameters"), [] { return new TF_Xtcs; }, tab(1)};
        v << TView{QStringLiteral("xtcs_other"), [] { return new TF_Xtcs; }, tab(2)};
        v << TView{QStringLiteral("admin"), [] { return new TF_Admin; }, {}};
        v << TView{QStringLiteral("admin_add"), [] { return new TF_Admin_Add; }, {}};
        v << TView{QStringLiteral("admin_modi"), [] { return new TF_Admin_Modi(1); }, {}};
        v << TView{QStringLiteral("role"), [] { return new TF_Role; }, {}};
        v << TView{QStringLiteral("role_add"), [] { return new TF_Role_Add; }, {}};
        v << TView{QStringLiteral("ztgl"), [] { return new TF_Ztgl; }, {}};
        v << TView{QStringLiteral("ztgl_add"), [] { return new TF_Ztgl_Add; }, {}};
        v << TView{QStringLiteral("ztgl_modi"), [] { return new TF_Ztgl_Modi(otherSet()); }, {}};
        v << TView{QStringLiteral("ztgl_backup"), [] { return new TF_Ztgl_BackUp(otherSet()); }, {}};
        v << TView{QStringLiteral("ztgl_restore"), [] { return new TF_Ztgl_Restore(otherSet()); }, {}};
        v << TView{QStringLiteral("ztgl_register"), [] { return new TF_Ztgl_Register; }, {}};
        v << TView{QStringLiteral("ztgl_serveradd"), [] { return new TF_Ztgl_ServerAdd; }, {}};
        v << TView{QStringLiteral("ztgl_toserver"), [] { return new TF_Ztgl_ToServer(otherSet(), {}); }, {}};
        v << TView{QStringLiteral("backup_backup"), [] { return new TF_Backup; }, tab(0)};
        v << TView{QStringLiteral("backup_restore"), [] { return new TF_Backup; }, tab(1)};
        v << TView{QStringLiteral("backup_note"), [] { return new TF_Backup; },
                   [](QWidget* w) { static_cast<TF_Backup*>(w)->showNotePanel(true); }};
        v << TView{QStringLiteral("backup2"), [] { return new TF_Backup2; }, {}};
        // One view per guide page, 1 to 5. p is captured by value so each view keeps its own page.
        for (int p = 1; p <= 5; ++p)
            v << TView{QStringLiteral("guide_%1").arg(p), [] { return new TF_Guide; },
                       [p](QWidget* w) { static_cast<TF_Guide*>(w)->showPage(p); }};
        v << TView{QStringLiteral("sjql_1"), [] { return new TF_Sjql; }, {}};
        // The second step of this window: choose the rSele11 option, then press OK.
        v << TView{QStringLiteral("sjql_2"), [] { return new TF_Sjql; },
                   [](QWidget* w) {
                       w->findChild<QRadioButton*>(QStringLiteral("rSele11"))->setChecked(true);
                       static_cast<TF_Sjql*>(w)->btnOkClick();
                   }};
        v << TView{QStringLiteral("nzjs"), [] { return new TF_Nzjs; }, {}};
        v << TView{QStringLiteral("viewlog"), [] { return new TF_ViewLog; }, {}};
        v << TView{QStringLiteral("pwdmodi"), [] { return new TF_PwdModi; }, {}};
        v << TView{QStringLiteral("xtsd"), [] { return new TF_Xtsd; }, {}};
        v << TView{QStringLiteral("bqjl"), [] { return new TF_Bqjl; }, {}};
        v << TView{QStringLiteral("rjbz"), [] { return new TF_Rjbz; }, {}};
        v << TView{QStringLiteral("about"), [] { return new TF_About; }, {}};
        v << TView{QStringLiteral("skin"), [] { return new TF_Skin; }, {}};
        v << TView{QStringLiteral("mryt"), [] { return new TF_Mryt; }, {}};
        v << TView{QStringLiteral("login"), [] { return new TF_Login; }, {}};
        v << TView{QStringLiteral("bbsj"), [] { return new TF_Bbsj; }, {}};
        v << TView{QStringLiteral("designer"),
                   [] {
                       // Copies the report file from the source tree before opening it.
                       // QFile::copy leaves an existing target alone, so only the first copy
                       // writes it.
                       const QString file = programPath(QStringLiteral("report/spxs.fr3"));
                       QDir().mkpath(QFileInfo(file).path());
                       QFile::copy(QStringLiteral(ORV_SOURCE_DIR) + QStringLiteral("/resources/report/spxs.fr3"), file);
                       return new TReportDesigner(file);
                   },
                   [](QWidget* w) { static_cast<TReportDesigner*>(w)->addObject(TRptObjectType::Text, QStringLiteral("文本")); }};
        return v;
    }
};

TEST_F(LayoutTest, EveryAdministrationWindowFitsA1024x768ScreenWithNoTextCutInEverySkin)
{
    // The check only means something on a screen no bigger than 1024x768, so a larger screen stops
    // the test here.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LE(screen.width(), 1024);
    ASSERT_LE(screen.height(), 768);
    const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
    QStringList skins = skinNames();
    // ORV_LAYOUT_SKINS, as a comma-separated list, narrows the run to the skins named.
    if (qEnvironmentVariableIsSet("ORV_LAYOUT_SKINS"))
        skins = qEnvironmentVariable("ORV_LAYOUT_SKINS").split(QLatin1Char(','));
    for (const QString& skin : skins) {
        // changeSkin returns the name of the skin it applied. A mismatch aborts the test, since
        // every later check would run in the wrong skin.
        ASSERT_EQ(changeSkin(skin), skin);
        // SCOPED_TRACE adds "skin/view" to every failure raised in this iteration.
        for (const TView& view : views()) {
            SCOPED_TRACE(qPrintable(skin + QLatin1Char('/') + view.name));
            std::unique_ptr<QWidget> w(view.make());
            w->show();
            if (view.page)
                view.page(w.get());
            // Two rounds of events: layout and resize events posted during the first round are
            // handled in the second, before anything is measured.
            QApplication::processEvents();
            QApplication::processEvents();
            // The frame geometry includes the window decoration, so the title bar counts against
            // the screen height.
            EXPECT_LE(w->frameGeometry().width(), screen.width());
            EXPECT_LE(w->frameGeometry().height(), screen.height());
            const QStringList cut = cutTexts(w.get());
            EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QStringLiteral("\n")));
            if (!shots.isEmpty()) {
                QDir().mkpath(shots + QLatin1Char('/') + skin);
                w->grab().save(shots + QLatin1Char('/') + skin + QLatin1Char('/') + view.name + QStringLiteral(".png"));
            }
            // a window whose close asks or refuses (the screen lock) goes without a word
            w->hide();
        }
    }
}

TEST_F(LayoutTest, WarningsAndDisabledTextsReadInEverySkin)
{
    for (const QString& skin : skinNames()) {
        SCOPED_TRACE(qPrintable(skin));
        ASSERT_EQ(changeSkin(skin), skin);
        {
            // The label "ldate" holds the warning whose painted contrast is checked.
            TF_Nzjs w; // its red warning on the top panel
            w.show();
            EXPECT_GE(paintedContrast(w.findChild<QLabel*>(QStringLiteral("ldate"))), 4.5);
        }
        {
            TF_Sjql w;
            w.show();
            w.findChild<QRadioButton*>(QStringLiteral("rSele11"))->setChecked(true);
            w.btnOkClick();
            QLabel* warning = nullptr;
            // Looks for the visible label carrying the dynamic property "warning". If there are
            // several, the last one found is used. None found stops this skin's checks.
            for (QLabel* l : w.findChildren<QLabel*>()) {
                if (l->property("warning").toBool() && l->isVisible())
                    warning = l;
            }
            ASSERT_NE(warning, nullptr);
            EXPECT_GE(paintedContrast(warning), 4.5);
        }
        // A throwaway dialog with a disabled button, a read-only edit and a disabled check box, so
        // the skin's colours for these states are measured.
        QDialog d;
        auto* lay = new QVBoxLayout(&d);
        auto* button = new QPushButton(QStringLiteral("确定(F5)"), &d);
        button->setEnabled(false);
        auto* path = new QLineEdit(QStringLiteral("/home/备份"), &d);
        path->setReadOnly(true);
        auto* box = new QCheckBox(QStringLiteral("自动备份"), &d);
        box->setEnabled(false);
        lay->addWidget(button);
        lay->addWidget(path);
        lay->addWidget(box);
        d.show();
        EXPECT_GE(paintedContrast(button), 4.5) << "disabled button";
        EXPECT_GE(paintedContrast(path), 4.5) << "read-only edit";
        EXPECT_GE(paintedContrast(box), 4.5) << "disabled check box";
    }
}

TEST_F(LayoutTest, EveryListCountsItsRowsWithTheSameWordsAndEveryWindowHasTheProgramsFont)
{
    // One skin is enough here, since both checks concern words and font size rather than colours.
    ASSERT_EQ(changeSkin(QStringLiteral("iMaginary")), QStringLiteral("iMaginary"));
    // the lists whose own words count their rows: the operators' "数量：2", the account sets'
    // "合计:" under the code (with the count under the name)
    const QHash<QString, QString> ownWords{{QStringLiteral("F_Admin"), QStringLiteral("数量：")},
                                           {QStringLiteral("F_Ztgl"), QStringLiteral("合计:")}};
    for (const TView& view : views()) {
        SCOPED_TRACE(qPrintable(view.name));
        std::unique_ptr<QWidget> w(view.make());
        w->show();
        if (view.page)
            view.page(w.get());
        // Windows listed in ownWords must use their own caption. Every other window's grids must
        // use kRowCountCaption. The key is the window's object name.
        const QString words = ownWords.value(w->objectName(), kRowCountCaption);
        for (TGrid* g : w->findChildren<TGrid*>()) {
            QStringList footers;
            for (const QString& f : g->fields())
                footers << g->footerText(f);
            // It is enough that one field's footer starts with the words. The failure message
            // lists all footers, separated by "|".
            EXPECT_TRUE(std::any_of(footers.cbegin(), footers.cend(), [&words](const QString& t) { return t.startsWith(words); }))
                << qPrintable(footers.join(QLatin1Char('|')));
        }
        // one font rule: every text of the window in the program's size (titles that are
        // pictures of their own aside)
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Widgets given a font of their own (WA_SetFont) or a font-size in their style sheet
            // are exempt from the size rule.
            if (!c->isVisible() || c->testAttribute(Qt::WA_SetFont) || c->styleSheet().contains(QLatin1String("font-size")))
                continue;
            EXPECT_EQ(c->font().pointSize(), 8) << qPrintable(c->objectName() + QLatin1Char(' ') + c->metaObject()->className());
        }
        w->hide();
    }
}

TEST_F(LayoutTest, TheDesignersPropertyPanelShowsWholeAndTheDrawingAreaKeepsItsRoom)
{
    ASSERT_EQ(changeSkin(QStringLiteral("iMaginary")), QStringLiteral("iMaginary"));
    const QString file = programPath(QStringLiteral("report/spxs.fr3"));
    QDir().mkpath(QFileInfo(file).path());
    QFile::copy(QStringLiteral(ORV_SOURCE_DIR) + QStringLiteral("/resources/report/spxs.fr3"), file);
    TReportDesigner d(file);
    d.show();
    // Adding a text object fills the property panel with its longest list. Two event rounds
    // follow, so its layout has settled before it is measured.
    d.addObject(TRptObjectType::Text, QStringLiteral("文本")); // the longest property list
    QApplication::processEvents();
    QApplication::processEvents();
    auto* props = d.findChild<QScrollArea*>(QStringLiteral("propertyScroll"));
    ASSERT_NE(props, nullptr);
    EXPECT_FALSE(props->horizontalScrollBar()->isVisible()) << "nothing of the panel is beyond its right edge";
    // The panel's content must fit the viewport and must not be squeezed below its minimum size
    // hint. Together these mean it is shown whole without being cramped.
    EXPECT_LE(props->widget()->width(), props->viewport()->width());
    EXPECT_GE(props->widget()->width(), props->widget()->minimumSizeHint().width());
    // at 1024x768 the drawing area is still the widest part
    auto* drawing = d.findChild<QScrollArea*>(QStringLiteral("designScroll"));
    // The drawing area must be at least as wide as both the property panel and the field tree.
    EXPECT_GE(drawing->width(), props->width());
    EXPECT_GE(drawing->width(), d.findChild<QWidget*>(QStringLiteral("treeFields"))->width());
}

TEST_F(LayoutTest, TheCheckSeesACutText)
{
    ASSERT_EQ(changeSkin(QStringLiteral("iMaginary")), QStringLiteral("iMaginary"));
    QDialog d;
    // The button is fixed at 32 px and the label at 30 px, both narrower than their texts. Both
    // sit well inside the 200x100 dialog, so nothing is hidden at the right.
    auto* browse = new QPushButton(QStringLiteral("..."), &d); // as the browse buttons were
    browse->setFixedWidth(32);
    auto* label = new QLabel(QStringLiteral("备份路径很长很长："), &d);
    label->setGeometry(0, 40, 30, 20);
    browse->move(0, 0);
    d.resize(200, 100);
    d.show();
    QApplication::processEvents();
    // Exactly two reports are expected: the label from the label pass and the browse button from
    // the button pass. More or fewer would mean the check misses or over-reports.
    EXPECT_EQ(cutTexts(&d).size(), 2) << qPrintable(cutTexts(&d).join(QLatin1Char('\n')));
}

} // namespace
