// The small widgets: typed-character filter, date edits, function keys, message boxes and file
// dialogs.
#include "core/ledger/bookscheck.h"
#include "core/common/text.h"
#include "widgets/appsetup.h"
#include "widgets/dateedit.h"
#include "qtprint.h"
#include "widgets/filedialogs.h"
#include "widgets/keys.h"
#include "widgets/longcheck.h"
#include "widgets/message.h"
#include "widgets/typedfilter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Types text key by key as a keyboard would (QTest::keyClicks knows only ASCII).
void typeText(QWidget* w, const QString& text)
{
    // Qt key codes for letters and digits equal their upper-case ASCII codes, so those characters
    // get a real key. Every other character, Chinese or punctuation, is sent as Key_unknown, and
    // the widget takes the event's text.
    for (QChar c : text) {
        const int key = c.unicode() < 128 && c.isLetterOrNumber() ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // Each character gets a press and a release sent directly to the widget, so no focus or
        // shown window is needed.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// ---------------------------------------------------------------------------------------------
// Typed-character filter

TEST(TypedCharFilter, TypedCharactersGoInAsSafeTextStoresThem)
{
    QLineEdit edit;
    installTypedCharFilter(&edit);
    installTypedCharFilter(&edit); // a second time changes nothing
    // Every intermediate text is recorded, so the check below sees each step of the typing and not
    // only the result.
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    typeText(&edit, QStringLiteral("a!b\"c%d&e'f,g=h?i@j[k\\l]m^n 苹果-_.()#$*+/~`"));
    EXPECT_EQ(edit.text(), QStringLiteral("a！b“c％d＆e‘f，g=h？i＠j[k\\l]mn 苹果-_.()#$*+/~`"));
    for (const auto& args : changes)
        EXPECT_EQ(args.at(0).toString(), typedCharForm(args.at(0).toString())); // never seen, not even for a moment
    // the program may still set any text
    edit.setText(QStringLiteral("50%"));
    EXPECT_EQ(edit.text(), QStringLiteral("50%"));
}

TEST(TypedCharFilter, PastedAndInputMethodTextIsConvertedToo)
{
    QLineEdit edit;
    installTypedCharFilter(&edit);
    QApplication::clipboard()->setText(QStringLiteral("O'Brien, 100%"));
    // Ctrl+V pastes the clipboard text through the key path.
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("O‘Brien， 100％"));
    edit.clear();
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("苹果'香蕉?"));
    // Text committed by an input method is converted the same way as typed text.
    QApplication::sendEvent(&edit, &ime);
    EXPECT_EQ(edit.text(), QStringLiteral("苹果‘香蕉？"));
    // the context menu's paste (and a drop) is the user's edit too
    edit.clear();
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("O‘Brien， 100％"));
}

TEST(TypedCharFilter, EditableComboBoxes)
{
    QComboBox combo;
    combo.setEditable(true);
    // Installed on the combo itself, the filter still converts text typed into the combo's line
    // edit.
    installTypedCharFilter(static_cast<QWidget*>(&combo));
    typeText(combo.lineEdit(), QStringLiteral("供货商'A%^"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("供货商‘A％"));
}

TEST(TypedCharFilter, ConversionTable)
{
    EXPECT_EQ(kFilteredChars.size(), 9);
    for (QChar c : QStringLiteral("!\"%&',?@^"))
        EXPECT_TRUE(isFilteredChar(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("aZ09 -_.()#$*+/~`；，‘=[\\]"))
        EXPECT_FALSE(isFilteredChar(c)) << QString(c).toStdString();
    // each as safeText and safeTextLite store it
    for (QChar c : kFilteredChars) {
        EXPECT_EQ(typedCharForm(QString(c)), safeText(QString(c))) << QString(c).toStdString();
        EXPECT_EQ(typedCharForm(QString(c)), safeTextLite(QString(c))) << QString(c).toStdString();
    }
    // Only filtered characters are removed, so the semicolons and dashes stay and only the
    // apostrophe goes.
    EXPECT_EQ(stripFilteredChars(QStringLiteral("'; drop table x; --")), QStringLiteral("; drop table x; --"));
}

// ---------------------------------------------------------------------------------------------
// Date edits

TEST(DateEdit, ShowsAndReadsYearMonthDay)
{
    // The edit shows and returns dates as yyyy-MM-dd and opens a calendar popup.
    TDateEdit edit(QDate(2024, 3, 5));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(edit.dateText(), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(edit.calendarPopup());
    struct Case
    {
        const char* text;
        bool ok;
        const char* after;
    };
    // A refused text returns false and leaves the last accepted date in place. Refused texts are
    // 29 February outside a leap year, a day-first text, an empty text and a date in 1899. A date
    // with a time is accepted and keeps only its date.
    const QList<Case> cases = {
        {"2024-02-29", true, "2024-02-29"},
        {"2023-02-29", false, "2024-02-29"},
        {"2024-12-31 23:59:59", true, "2024-12-31"},
        {"31/12/2024", false, "2024-12-31"},
        {"", false, "2024-12-31"},
        {"1899-12-31", false, "2024-12-31"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit.setDateText(QString::fromUtf8(c.text)), c.ok) << c.text;
        EXPECT_EQ(edit.dateText(), QString::fromUtf8(c.after)) << c.text;
    }
    // todayText uses the same yyyy-MM-dd form for the current date.
    EXPECT_EQ(todayText(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(DateEdit, OnlyDigitsCanBeTyped)
{
    TDateEdit edit(QDate(2024, 3, 5));
    // The edit is shown and focused so key clicks reach it, and the day section is selected so
    // typed digits replace the day.
    edit.show();
    edit.setFocus();
    edit.setSelectedSection(QDateTimeEdit::DaySection);
    // A typed letter changes nothing, and typing 17 then sets the day to 17.
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.dateText(), QStringLiteral("2024-03-05"));
    QTest::keyClicks(&edit, QStringLiteral("17"));
    EXPECT_EQ(edit.dateText(), QStringLiteral("2024-03-17"));
}

// ---------------------------------------------------------------------------------------------
// Function keys

struct KeyWindow
{
    // A shown window with a focused edit and a save button. bindSaveKey ties F5 to the button, F8
    // goes to a counter through the window's TKeyPreview, and Esc closes the window.
    KeyWindow()
    {
        auto* lay = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        save = new QPushButton(QStringLiteral("保存(F5)"), &window);
        lay->addWidget(edit);
        lay->addWidget(save);
        // Only the button's clicks count as saves, so F5 can be seen working only through the
        // button.
        QObject::connect(save, &QPushButton::clicked, [this]() { ++saves; });
        bindSaveKey(&window, save);
        TKeyPreview::of(&window)->bind(Qt::Key_F8, [this]() { ++adds; });
        bindEscClose(&window);
        window.show();
        edit->setFocus();
    }
    QWidget window;
    QLineEdit* edit;
    QPushButton* save;
    int saves = 0;
    int adds = 0;
};

TEST(FunctionKeys, TheWindowSeesThemBeforeItsControls)
{
    KeyWindow w;
    // Keys pressed in a child control reach the window's bindings. F5 in the edit clicks save
    // once, and F8 counts whether pressed in the edit or on the button.
    QTest::keyClick(w.edit, Qt::Key_F5);
    QTest::keyClick(w.edit, Qt::Key_F8);
    QTest::keyClick(w.save, Qt::Key_F8);
    EXPECT_EQ(w.saves, 1);
    EXPECT_EQ(w.adds, 2);
    // modified keys are not ours
    QTest::keyClick(w.edit, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(w.saves, 1);
    // a disabled or hidden button does nothing, as a click would not
    w.save->setEnabled(false);
    QTest::keyClick(w.edit, Qt::Key_F5);
    w.save->setEnabled(true);
    w.save->hide();
    QTest::keyClick(w.edit, Qt::Key_F5);
    EXPECT_EQ(w.saves, 1);
    // press reports whether a binding acted. It returns false for F5 while its button is hidden,
    // and for F9, which has no binding.
    EXPECT_FALSE(TKeyPreview::of(&w.window)->press(Qt::Key_F5));
    EXPECT_FALSE(TKeyPreview::of(&w.window)->press(Qt::Key_F9));
    // Esc closes the window
    QTest::keyClick(w.edit, Qt::Key_Escape);
    EXPECT_FALSE(w.window.isVisible());
}

TEST(FunctionKeys, APageInsideAWindowHasItsOwnKeys)
{
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* pageA = new QWidget(&window);
    auto* pageB = new QWidget(&window);
    lay->addWidget(pageA);
    lay->addWidget(pageB);
    auto* editA = new QLineEdit(pageA);
    auto* editB = new QLineEdit(pageB);
    int a = 0;
    int b = 0;
    // Each page has its own preview, and a key pressed in a page's edit reaches only that page's
    // binding.
    TKeyPreview::of(pageA)->bind(Qt::Key_F9, [&]() { ++a; });
    TKeyPreview::of(pageB)->bind(Qt::Key_F9, [&]() { ++b; });
    window.show();
    QTest::keyClick(editA, Qt::Key_F9);
    QTest::keyClick(editB, Qt::Key_F9);
    QTest::keyClick(editB, Qt::Key_F9);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // A hidden page's bindings no longer act, even for a key sent straight to its edit.
    pageB->hide();
    QTest::keyClick(editB, Qt::Key_F9);
    EXPECT_EQ(b, 2);
}

TEST(FunctionKeys, ADialogOpenedFromTheWindowKeepsItsOwnKeys)
{
    KeyWindow w;
    QDialog dlg(&w.window);
    auto* dlgEdit = new QLineEdit(&dlg);
    int dialogSaves = 0;
    // The dialog's own F5 binding handles F5 pressed inside it. Neither F5 nor F8 reaches the
    // parent window's bindings, even though F8 has no binding in the dialog.
    TKeyPreview::of(&dlg)->bind(Qt::Key_F5, [&]() { ++dialogSaves; });
    dlg.show();
    QTest::keyClick(dlgEdit, Qt::Key_F5);
    QTest::keyClick(dlgEdit, Qt::Key_F8);
    EXPECT_EQ(dialogSaves, 1);
    EXPECT_EQ(w.saves, 0);
    EXPECT_EQ(w.adds, 0);
    // the dialog closes on Esc through its own close handling
    bindEscClose(&dlg);
    QTest::keyClick(dlgEdit, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    // Closing the dialog leaves its parent window open.
    EXPECT_TRUE(w.window.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Message boxes

// Answers the message box that opens next by clicking the button with the given text, and
// remembers what the box showed.
struct BoxAnswer
{
    // The zero-delay timer fires once an event loop runs, which happens inside the message box's
    // own loop. So this object must be created before the call that opens the box, and it must
    // outlive that call because the timer keeps a pointer to it.
    explicit BoxAnswer(const QString& button) : button(button)
    {
        QTimer::singleShot(0, [this]() { answer(); });
    }
    // Polls every 10 ms until a message box is the active modal widget. It then records the box's
    // title, text, icon and button texts, and clicks the button whose text matches, or rejects the
    // box if none does.
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The box may not be active yet when a timer fires, so the check is retried rather
            // than relying on a fixed delay.
            QTimer::singleShot(10, [this]() { answer(); });
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        box->reject();
    }
    QString button;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

TEST(MessageBoxes, MessagesAndQuestionsWithTheProgramsTitles)
{
    // The current prompt is saved and restored at the end, so real message boxes are used only
    // inside this case.
    IPrompt* before = &prompt();
    installMessageBoxPrompt();
    {
        BoxAnswer a(QStringLiteral("确定"));
        // The \r\n line ends are shown as \n in the box.
        showMsg(QStringLiteral("导入完毕\r\n\r\n共3条记录"));
        EXPECT_EQ(a.title, QStringLiteral("系统提示"));
        EXPECT_EQ(a.text, QStringLiteral("导入完毕\n\n共3条记录"));
        EXPECT_EQ(a.icon, QMessageBox::Information);
        EXPECT_EQ(a.buttons, QStringList{QStringLiteral("确定")});
    }
    {
        // Yes and No buttons carry accelerators, so their texts include (&Y) and (&N).
        BoxAnswer a(QStringLiteral("是(&Y)"));
        EXPECT_TRUE(askYesNo(QStringLiteral("是否要退出系统？")));
        EXPECT_EQ(a.title, QStringLiteral("信息提醒"));
        EXPECT_EQ(a.buttons.size(), 2);
    }
    {
        BoxAnswer a(QStringLiteral("否(&N)"));
        EXPECT_FALSE(askYesNo(QStringLiteral("您确定要删除当前类别吗?")));
    }
    {
        BoxAnswer a(QStringLiteral("取消"));
        EXPECT_EQ(askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？")), TAnswer::Cancel);
        EXPECT_EQ(a.title, QStringLiteral("信息提醒"));
        EXPECT_EQ(a.buttons.size(), 3);
    }
    {
        BoxAnswer a(QStringLiteral("否(&N)"));
        EXPECT_EQ(askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？")), TAnswer::No);
    }
    setPrompt(before);
}

TEST(MessageBoxes, QuestionsThatDestroyDataAnswerNoToEnter)
{
    IPrompt* before = &prompt();
    installMessageBoxPrompt();
    QString defaultButton;
    // The Enter press is queued before the blocking question so that it lands in the box. Before
    // pressing, it records the default button's text.
    auto pressEnter = [&defaultButton] {
        QTimer::singleShot(0, [&defaultButton] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    // A destructive question defaults to No, so Enter refuses. An ordinary question defaults to
    // Yes.
    EXPECT_FALSE(askYesNoDestructive(QStringLiteral("是否要删除所有营业数据？")));
    EXPECT_EQ(defaultButton, QStringLiteral("否(&N)"));
    pressEnter();
    EXPECT_TRUE(askYesNo(QStringLiteral("是否要退出系统？")));
    EXPECT_EQ(defaultButton, QStringLiteral("是(&Y)"));
    setPrompt(before);
}

TEST(MessageBoxes, AShortMessageStillShowsItsWholeTitle)
{
    IPrompt* before = &prompt();
    installMessageBoxPrompt();
    int width = 0;
    int titleWidth = 0;
    // The queued check measures the box's width and the width of its title text, then closes the
    // box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->accept();
    });
    showMsg(QStringLiteral("完成"));
    // the title bar holds the title, its icon and three buttons of the window manager
    EXPECT_GE(width, titleWidth + 150);
    EXPECT_GE(width, 300);
    setPrompt(before);
}

TEST(MessageBoxes, TestsAnswerYesNoCancelWithoutABox)
{
    {
        ScriptedPrompt scripted;
        // Without a three-way script in place, the scripted yes/no answers serve askYesNoCancel as
        // Yes and No.
        scripted.answers = {true, false};
        PromptScope scope(&scripted);
        EXPECT_EQ(askYesNoCancel(QStringLiteral("甲")), TAnswer::Yes);
        EXPECT_EQ(askYesNoCancel(QStringLiteral("乙")), TAnswer::No);
        EXPECT_EQ(scripted.questions, (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        // Once a YesNoCancelScope exists it takes the questions, and its empty queue answers
        // Cancel. The yes/no script is not asked again, so its question count stays at 2.
        YesNoCancelScope three;
        three.answers = {TAnswer::Cancel, TAnswer::Yes};
        EXPECT_EQ(askYesNoCancel(QStringLiteral("丙")), TAnswer::Cancel);
        EXPECT_EQ(askYesNoCancel(QStringLiteral("丁")), TAnswer::Yes);
        EXPECT_EQ(askYesNoCancel(QStringLiteral("戊")), TAnswer::Cancel); // the default
        EXPECT_EQ(three.questions.size(), 3);
        EXPECT_EQ(scripted.questions.size(), 2);
    }
    // Every line-end form (CRLF, a lone CR, LF) becomes LF.
    EXPECT_EQ(messageBoxText(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
}

// ---------------------------------------------------------------------------------------------
// File dialogs

TEST(FileDialogs, FilterNotation)
{
    // The pipe notation pairs a description with its patterns. An empty description leaves only
    // the bracketed pattern, and ';' between patterns becomes a space.
    EXPECT_EQ(qtFilters(kExcelFilter), (QStringList{QStringLiteral("(*.xlsx)"), QStringLiteral("(*.xls)")}));
    EXPECT_EQ(qtFilters(QStringLiteral("文本文件|*.txt|图片|*.jpg;*.bmp")),
              (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("图片 (*.jpg *.bmp)")}));
    // The index is 1-based. An index past the end of the list, or a wildcard extension, gives an
    // empty string.
    EXPECT_EQ(filterExtension(kExcelFilter, 1), QStringLiteral("xlsx"));
    EXPECT_EQ(filterExtension(kExcelFilter, 2), QStringLiteral("xls"));
    EXPECT_EQ(filterExtension(kExcelFilter, 3), QString());
    EXPECT_EQ(filterExtension(QStringLiteral("全部|*.*"), 1), QString());
}

TEST(FileDialogs, ScriptedAnswers)
{
    // Each choose call takes the next queued answer and adds one to asked. An empty queue answers
    // as cancelled and still counts, which makes 5 calls.
    FileDialogScope scope;
    scope.answers = {{true, QStringLiteral("/tmp/out"), 2}, {true, QStringLiteral("/tmp/out.xlsx"), 2}, {false, QString(), 1},
                     {true, QStringLiteral("/tmp/in.xls"), 1}};
    TFileChoice c = chooseSaveFile(nullptr, kExcelFilter);
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ(c.path, QStringLiteral("/tmp/out.xls")); // the chosen filter's extension
    EXPECT_EQ(c.filterIndex, 2);
    c = chooseSaveFile(nullptr, kExcelFilter);
    EXPECT_EQ(c.path, QStringLiteral("/tmp/out.xlsx")); // an extension of its own stays
    EXPECT_FALSE(chooseSaveFile(nullptr, kExcelFilter).accepted);
    c = chooseOpenFile(nullptr, kExcelFilter);
    EXPECT_EQ(c.path, QStringLiteral("/tmp/in.xls"));
    EXPECT_FALSE(chooseOpenFile(nullptr, kExcelFilter).accepted); // queue empty: cancelled
    EXPECT_EQ(scope.asked, 5);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Qt's own texts: the start-up routine (run by this test's main as by the program's) loads the
// Chinese translations, so standard buttons and dialogs speak Chinese.

TEST(StandardDialogs, ButtonsAndDialogsOfQtAreInChinese)
{
    // Without Qt's translations loaded every later check would fail, so the case stops here.
    ASSERT_TRUE(qtTranslationsLoaded()) << "qt6-translations-l10n is missing";
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
        const QString text = box.button(b)->text();
        // Any run of two Latin letters counts as untranslated text. Accelerator letters appear
        // singly and pass.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << text.toStdString();
    }

    QFileDialog dlg(nullptr, QStringLiteral("打开"));
    // Qt's own dialog is used instead of the platform's so that its child widgets can be
    // inspected.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setNameFilter(QString());
    dlg.show();
    // Processing events lets the dialog fill its labels, combo items and list header before they
    // are collected.
    QApplication::processEvents();
    auto english = QRegularExpression(QStringLiteral("Look in|File name|Files of type|All Files|Cancel|Open|Name|Size|Type|Date Modified"));
    QStringList seen;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        seen << l->text();
    for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
        seen << b->text();
    for (QComboBox* c : dlg.findChildren<QComboBox*>()) {
        for (int i = 0; i < c->count(); ++i)
            seen << c->itemText(i);
    }
    // Header labels come from the model's horizontal header data, with a guard for a header that
    // has no model.
    for (QHeaderView* h : dlg.findChildren<QHeaderView*>()) {
        for (int i = 0; h->model() && i < h->model()->columnCount(); ++i)
            seen << h->model()->headerData(i, Qt::Horizontal).toString();
    }
    dlg.close();
    for (const QString& s : seen)
        EXPECT_FALSE(english.match(s).hasMatch()) << s.toStdString();
    // At least one collected text must include 文件名, so an empty collection cannot pass.
    EXPECT_TRUE(seen.join(QString()).contains(QStringLiteral("文件名"))) << seen.join(QLatin1Char('|')).toStdString();

    // the colour and font dialogs (the notes pad's) too
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    QFontDialog fonts;
    fonts.setOption(QFontDialog::DontUseNativeDialog);
    const auto words = QRegularExpression(QStringLiteral("Basic colors|Custom colors|Pick Screen Color|Add to Custom|Cancel|Font|Size|Effects|Sample"));
    // Each dialog is shown, its labels, buttons and group titles are searched for English words,
    // and then it is closed.
    for (QDialog* d : {static_cast<QDialog*>(&colours), static_cast<QDialog*>(&fonts)}) {
        d->show();
        QApplication::processEvents();
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            texts << b->text();
        for (QGroupBox* g : d->findChildren<QGroupBox*>())
            texts << g->title();
        d->close();
        for (const QString& t : texts)
            EXPECT_FALSE(words.match(t).hasMatch()) << d->metaObject()->className() << ": " << t.toStdString();
    }
}

TEST(StandardDialogs, FileDialogsShowSizesInKB)
{
    // One byte already shows as 1 KB, thousands are grouped as 5,000 KB, and 24.5 MiB is shown in
    // MB with one decimal.
    EXPECT_EQ(fileSizeText(0), QStringLiteral("0 KB"));
    EXPECT_EQ(fileSizeText(1), QStringLiteral("1 KB"));
    EXPECT_EQ(fileSizeText(20480), QStringLiteral("20 KB"));
    EXPECT_EQ(fileSizeText(5000 * 1024), QStringLiteral("5,000 KB"));
    EXPECT_EQ(fileSizeText(qint64(24.5 * 1024 * 1024)), QStringLiteral("24.5 MB"));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("备份.DAT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 20480 bytes is exactly 20 KB, so the listing should read 20 KB.
    f.write(QByteArray(20480, 'x'));
    f.close();
    QString sizeShown;
    QString dateShown;
    QString title;
    // chooseOpenFile blocks while its dialog is open, so a timer reads the dialog every 10 ms from
    // outside. It finds the row for 备份.DAT in the view named listView and takes column 1 as the
    // size and column 3 as the date.
    auto* poll = new QTimer;
    int tries = 0;
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dlg) {
            title = dlg->windowTitle();
            if (auto* view = dlg->findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
                QAbstractItemModel* m = view->model();
                for (int r = 0; m && r < m->rowCount(view->rootIndex()); ++r) {
                    if (m->index(r, 0, view->rootIndex()).data().toString() == QStringLiteral("备份.DAT")) {
                        sizeShown = m->index(r, 1, view->rootIndex()).data().toString();
                        dateShown = m->index(r, 3, view->rootIndex()).data().toString();
                    }
                }
            }
        }
        // The timer stops once the size has been read or after 300 ticks, about three seconds. It
        // then rejects the dialog so chooseOpenFile returns as cancelled.
        if ((dlg && !sizeShown.isEmpty()) || ++tries > 300) {
            poll->stop();
            if (dlg)
                dlg->reject();
        }
    });
    poll->start(10);
    const TFileChoice c = chooseOpenFile(nullptr, QString(), QStringLiteral("选择恢复文件"), dir.path());
    // The timer has no parent and captures locals by reference, so it is deleted here, while they
    // still exist.
    delete poll;
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ(title, QStringLiteral("选择恢复文件"));
    EXPECT_EQ(sizeShown, QStringLiteral("20 KB"));
    // The date column shows the file's modification time to the minute.
    EXPECT_EQ(dateShown, QFileInfo(f.fileName()).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// ---------------------------------------------------------------------------------------------
// Dialog frames: a dialog without a list keeps the size its contents need (no resize handle of
// the window manager along its bottom edge); a dialog with a list stays resizable.

namespace {
// A dialog made only of a label, a line edit, a combo and a button.
class TEditDialog : public QDialog
{
public:
    TEditDialog()
    {
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QLabel(QStringLiteral("帐套名称：")));
        v->addWidget(new QLineEdit);
        auto* days = new QComboBox; // its drop-down list is no list of the dialog
        days->addItems({QStringLiteral("5"), QStringLiteral("7")});
        v->addWidget(days);
        v->addWidget(new QPushButton(QStringLiteral("确定(F5)")));
    }
};
// A dialog whose only content is a table view.
class TListDialog : public QDialog
{
public:
    TListDialog()
    {
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QTableView);
    }
};
} // namespace

TEST(DialogFrames, EditDialogsKeepTheirSizeListsStayResizable)
{
    TEditDialog edit;
    edit.show();
    QApplication::processEvents();
    // Once shown, an edit dialog's minimum and maximum sizes are equal, so it cannot be resized,
    // and it is at least as wide as its contents ask for.
    EXPECT_EQ(edit.minimumSize(), edit.maximumSize()) << "not resizable";
    EXPECT_GE(edit.width(), edit.sizeHint().width());
    // a larger font later: the dialog grows with its contents
    const QSize before = edit.size();
    // The font grows while the dialog is hidden. On the next show the fixed size is worked out
    // again: larger, and still fixed.
    edit.hide();
    QFont f = edit.font();
    f.setPointSize(f.pointSize() + 6);
    edit.setFont(f);
    edit.show();
    QApplication::processEvents();
    EXPECT_GT(edit.width() * edit.height(), before.width() * before.height());
    EXPECT_EQ(edit.minimumSize(), edit.maximumSize());

    TListDialog list;
    list.show();
    QApplication::processEvents();
    EXPECT_NE(list.minimumSize(), list.maximumSize()) << "a list can be made larger";
}

namespace {

// The window of a long check of the books: it appears once the check takes more than a moment,
// shows the check's text and how far it is, its 停止检查 stops the check, and it goes at the end.
TEST(LongCheckWindow, ShowsTheCheckAndItsStopButtonStopsIt)
{
    // setLongCheckView returns the view it replaces. Setting an empty view and then putting the
    // returned one back reads the view that installLongCheckProgress installed.
    installLongCheckProgress();
    const TLongCheckView view = setLongCheckView({});
    setLongCheckView(view);
    ASSERT_TRUE(view);
    const QString text = QStringLiteral("正在检查帐套数据（数据库文件和帐目），请稍候……");
    // The view takes the text and a percentage and returns whether the check may continue. The 600
    // ms wait lets the window appear before the value 40 is reported.
    EXPECT_TRUE(view(text, 0));
    QTest::qWait(600);
    EXPECT_TRUE(view(text, 40));
    // The window is looked up by object name and, failing that, as the first top-level progress
    // dialog.
    auto* dialog = qApp->findChild<QProgressDialog*>(QStringLiteral("ProgressBooksCheck"));
    if (!dialog) {
        for (QWidget* w : QApplication::topLevelWidgets())
            dialog = dialog ? dialog : qobject_cast<QProgressDialog*>(w);
    }
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("系统提示"));
    EXPECT_EQ(dialog->labelText(), text);
    EXPECT_EQ(dialog->value(), 40);
    // A picture of the window is saved only when the environment variable names a folder.
    if (const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR"); !shots.isEmpty())
        dialog->grab().save(shots + QStringLiteral("/books_check.png"));
    QPushButton* stop = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        stop = b->text() == QStringLiteral("停止检查") ? b : stop;
    ASSERT_TRUE(stop);
    // After a click on 停止检查, the next report returns false.
    stop->click();
    EXPECT_FALSE(view(text, 50)) << "the check is told to stop";
    const QPointer<QProgressDialog> gone(dialog);
    // A value of -1 ends the check. The call returns true and the window is deleted, which the
    // guarded pointer shows by turning null.
    EXPECT_TRUE(view(text, -1));
    EXPECT_TRUE(gone.isNull());
    // The empty view is put back so later cases get no window.
    setLongCheckView({});
}

} // namespace
