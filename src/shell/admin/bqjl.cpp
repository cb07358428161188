#include "shell/admin/bqjl.h"

#include "forms/formkit.h"
#include "widgets/keys.h"

#include <QShowEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* styleButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setFixedSize(28, 26);
    return b;
}

QIcon swatch(const QColor& c)
{
    QPixmap pm(16, 12);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}
} // namespace

TF_Bqjl::TF_Bqjl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Bqjl"));
    setWindowTitle(QStringLiteral("便签记录"));
    resize(760, 540);

    btnClock = namedButton(this, QStringLiteral("btnClock"), QStringLiteral("插入时间"));
    fontName = new QFontComboBox(this);
    fontName->setObjectName(QStringLiteral("fontName"));
    fontSize = new QSpinBox(this);
    fontSize->setObjectName(QStringLiteral("fontSize"));
    fontSize->setRange(8, 36);
    btnJc = styleButton(this, QStringLiteral("btnJc"), QStringLiteral("B"));
    btnXt = styleButton(this, QStringLiteral("btnXt"), QStringLiteral("I"));
    btnXhx = styleButton(this, QStringLiteral("btnXhx"), QStringLiteral("U"));
    QFont f = btnJc->font();
    f.setBold(true);
    btnJc->setFont(f);
    f.setBold(false);
    f.setItalic(true);
    btnXt->setFont(f);
    f.setItalic(false);
    f.setUnderline(true);
    btnXhx->setFont(f);
    fontColor = new QComboBox(this);
    fontColor->setObjectName(QStringLiteral("fontColor"));
    const QList<QPair<QString, QColor>> colors = {
        {QStringLiteral("黑色"), Qt::black},        {QStringLiteral("褐红"), QColor(0x80, 0, 0)},
        {QStringLiteral("绿色"), QColor(0, 0x80, 0)}, {QStringLiteral("橄榄"), QColor(0x80, 0x80, 0)},
        {QStringLiteral("藏青"), QColor(0, 0, 0x80)}, {QStringLiteral("紫色"), QColor(0x80, 0, 0x80)},
        {QStringLiteral("蓝绿"), QColor(0, 0x80, 0x80)}, {QStringLiteral("灰色"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("红色"), Qt::red},          {QStringLiteral("亮绿"), QColor(0, 0xff, 0)},
        {QStringLiteral("黄色"), Qt::yellow},       {QStringLiteral("蓝色"), Qt::blue},
        {QStringLiteral("紫红"), Qt::magenta},      {QStringLiteral("青色"), Qt::cyan},
    };
    for (const auto& c : colors)
        fontColor->addItem(swatch(c.second), c.first, c.second);
    tword = namedEdit(this, QStringLiteral("tword"), 64);
    btnSearch = namedButton(this, QStringLiteral("btnSearch"), QStringLiteral("查找(F5)"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(btnClock);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("字体"), this));
    bar->addWidget(fontName);
    bar->addWidget(new QLabel(QStringLiteral("大小"), this));
    bar->addWidget(fontSize);
    bar->addWidget(btnJc);
    bar->addWidget(btnXt);
    bar->addWidget(btnXhx);
    bar->addWidget(fontColor);
    bar->addStretch();
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("请输入要查找的文字信息："), this));
    find->addWidget(tword, 1);
    find->addWidget(btnSearch);

    bqNote = new QTextEdit(this);
    bqNote->setObjectName(QStringLiteral("bqNote"));
    bqNote->setAcceptRichText(true);

    auto* root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addLayout(find);
    root->addWidget(bqNote, 1);

    connect(btnClock, &QPushButton::clicked, this, &TF_Bqjl::btnClockClick);
    connect(btnJc, &QToolButton::clicked, this, &TF_Bqjl::toggleBold);
    connect(btnXt, &QToolButton::clicked, this, &TF_Bqjl::toggleItalic);
    connect(btnXhx, &QToolButton::clicked, this, &TF_Bqjl::toggleUnderline);
    connect(btnSearch, &QPushButton::clicked, this, &TF_Bqjl::btnSearchClick);
    connect(fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({font.family()});
        mergeFormat(fmt);
    });
    connect(fontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat fmt;
        fmt.setFontPointSize(size);
        mergeFormat(fmt);
    });
    TKeyPreview::of(this)->bind(Qt::Key_F5, btnSearch);
    bindEscClose(this);
    connect(fontColor, &QComboBox::activated, this, [this](int i) {
        QTextCharFormat fmt;
        fmt.setForeground(fontColor->itemData(i).value<QColor>());
        mergeFormat(fmt);
    });
}

void TF_Bqjl::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formShow();
    QDialog::showEvent(e);
}

void TF_Bqjl::formShow()
{
    applyFormFont(this);
    const QString text = loadNoteText();
    if (Qt::mightBeRichText(text))
        bqNote->setHtml(text);
    else
        bqNote->setPlainText(text);
    bqNote->document()->setModified(false);
    // the controls are set without touching the note
    for (QWidget* w : {static_cast<QWidget*>(fontSize), static_cast<QWidget*>(fontName), static_cast<QWidget*>(fontColor)})
        w->blockSignals(true);
    fontSize->setValue(12);
    // 宋体 where the system has it, else the Chinese font every installation here carries
    const QStringList families = QFontDatabase::families();
    fontName->setCurrentFont(QFont(families.contains(QStringLiteral("宋体")) ? QStringLiteral("宋体")
                                   : families.contains(QStringLiteral("WenQuanYi Micro Hei")) ? QStringLiteral("WenQuanYi Micro Hei")
                                                                                                : QStringLiteral("宋体")));
    fontColor->setCurrentIndex(0);
    for (QWidget* w : {static_cast<QWidget*>(fontSize), static_cast<QWidget*>(fontName), static_cast<QWidget*>(fontColor)})
        w->blockSignals(false);
    QTextCharFormat black;
    black.setForeground(Qt::black);
    bqNote->mergeCurrentCharFormat(black);
    bqNote->document()->setModified(false);
    tword->clear();
}

void TF_Bqjl::mergeFormat(const QTextCharFormat& f)
{
    // the selection takes it; without one, the text typed next
    bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::btnClockClick()
{
    bqNote->textCursor().insertText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TF_Bqjl::toggleBold()
{
    QTextCharFormat f;
    f.setFontWeight(bqNote->textCursor().charFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    mergeFormat(f);
}

void TF_Bqjl::toggleItalic()
{
    QTextCharFormat f;
    f.setFontItalic(!bqNote->textCursor().charFormat().fontItalic());
    mergeFormat(f);
}

void TF_Bqjl::toggleUnderline()
{
    QTextCharFormat f;
    f.setFontUnderline(!bqNote->textCursor().charFormat().fontUnderline());
    mergeFormat(f);
}

void TF_Bqjl::btnSearchClick()
{
    const QString word = tword->text().trimmed();
    if (word.isEmpty())
        return;
    const QTextCursor found = bqNote->document()->find(word, 0);
    QTextCursor c(bqNote->document());
    if (found.isNull()) {
        c.setPosition(bqNote->textCursor().position());
        bqNote->setTextCursor(c);
        return;
    }
    // the caret goes to the match with its first character selected
    c.setPosition(found.selectionStart());
    c.setPosition(found.selectionStart() + 1, QTextCursor::KeepAnchor);
    bqNote->setTextCursor(c);
    bqNote->setFocus();
}

void TF_Bqjl::formClose()
{
    if (bqNote->toPlainText().trimmed().isEmpty()) {
        bqNote->setPlainText(QStringLiteral("无内容"));
        bqNote->document()->setModified(true);
    }
    if (bqNote->document()->isModified()) {
        const QString plain = bqNote->toPlainText();
        saveNoteText(plain == QStringLiteral("无内容") ? plain : bqNote->toHtml());
        bqNote->document()->setModified(false);
    }
}

void TF_Bqjl::done(int r)
{
    formClose();
    QDialog::done(r);
}
