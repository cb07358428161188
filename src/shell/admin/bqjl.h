#pragma once
// 便签记录: one shared rich-text note of the account set, kept in the first row of jxc_bqjl.
#include "core/admin/notepad.h"

#include <QDialog>

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

class TF_Bqjl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Bqjl(QWidget* parent = nullptr);

    void formShow();
    // Stores the note when it was changed (an empty note becomes "无内容").
    void formClose();
    void btnClockClick();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void btnSearchClick();

protected:
    void showEvent(QShowEvent* e) override;

public slots:
    void done(int r) override;

private:
    void mergeFormat(const QTextCharFormat& f);

    QTextEdit* bqNote = nullptr;
    QPushButton* btnClock = nullptr;
    QFontComboBox* fontName = nullptr;
    QSpinBox* fontSize = nullptr;
    QToolButton* btnJc = nullptr;
    QToolButton* btnXt = nullptr;
    QToolButton* btnXhx = nullptr;
    QComboBox* fontColor = nullptr;
    QLineEdit* tword = nullptr;
    QPushButton* btnSearch = nullptr;
};
