// The main window as the program opens it, over the whole of the screen the test runs on
// (screen_main.cpp): every panel shows whole across, in every skin, at 8号 and 10号 - no sideways
// scroll bar, and the shortcuts' strip (快捷方式) and every tile inside the width the panels are
// shown in.
#include "common/accountdb.h"
#include "shelltest.h"

#include "core/admin/session.h"
#include "core/common/prompt.h"
#include "shell/mainform.h"
#include "shell/skin.h"
#include "widgets/appsetup.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <cstdio>

namespace {

class MainFormFitTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        copySkinFiles();
        makeRegistry();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        applyProgramFontSize(kDefaultFontSize);
        AccountDbTest::TearDown();
    }
    ScriptedPrompt prompt;
    PromptScope scope{&prompt};
};

// Where w lies across the viewport of the panels ("" when inside it).
QString outside(QWidget* w, QWidget* viewport)
{
    const int left = w->mapTo(viewport, QPoint(0, 0)).x();
    const int right = left + w->width();
    if (left >= 0 && right <= viewport->width())
        return {};
    return QStringLiteral("%1 「%2」 %3..%4 of %5")
        .arg(w->objectName(), w->property("text").toString())
        .arg(left)
        .arg(right)
        .arg(viewport->width());
}

} // namespace

TEST_F(MainFormFitTest, EveryPanelFitsTheScreenAcrossInEverySkin)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::printf("screen %d×%d\n", screen.width(), screen.height());
    for (const QString& skin : skinNames()) {
        // 8号 (the parameters' default) and 10号 (the size before the login, and the largest
        // the parameters offer without advising against it)
        for (int size : {8, 10}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2号").arg(skin).arg(size)));
            ASSERT_EQ(changeSkin(skin), skin);
            applyProgramFontSize(size);
            // as main() shows it: over the whole screen
            TF_MainForm form;
            form.setGeometry(screen);
            form.show();
            QApplication::processEvents();
            auto* scroll = form.findChild<QScrollArea*>(QStringLiteral("mainScroll"));
            ASSERT_NE(scroll, nullptr);
            for (int panel = 1; panel <= 6; ++panel) {
                SCOPED_TRACE(panel);
                form.showPanel(panel);
                QApplication::processEvents();
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
                    << "the panels scroll sideways: " << scroll->widget()->width() << " in " << scroll->viewport()->width();
                QStringList cut;
                auto* strip = form.findChild<QWidget*>(QStringLiteral("RzPanel_Menu%1_Right").arg(panel));
                ASSERT_NE(strip, nullptr);
                ASSERT_TRUE(strip->isVisible());
                if (const QString o = outside(strip, scroll->viewport()); !o.isEmpty())
                    cut << QStringLiteral("快捷方式 ") + o;
                auto* frame = form.findChild<QWidget*>(QStringLiteral("RzPanel_Menu%1").arg(panel));
                for (QToolButton* b : frame->findChildren<QToolButton*>()) {
                    if (b->isVisible())
                        if (const QString o = outside(b, scroll->viewport()); !o.isEmpty())
                            cut << o;
                }
                EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QLatin1Char('\n')));
            }
        }
    }
}
