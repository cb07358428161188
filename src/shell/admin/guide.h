#pragma once
// The first-run wizard ("使用向导"): how the program will be used, the company's details, the
// clearing of the database, the basic data to set up, and the start of work.
#include "forms/fieldtable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TF_Guide : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Guide(QWidget* parent = nullptr);

    // Page 1 again with "使用软件自带的数据" ticked, titles and notes set.
    void formActivate();
    // 1..5
    int currentPage() const;
    void showPage(int page);

    void btnOK1Click();
    void btnNext2Click();
    void btnNext3Click();
    // The set-up buttons of page 4 open these module windows (by main-window button).
    static QString setupModule(const QString& buttonName);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildPage(int page, const QString& note, QWidget* body, const QList<QPushButton*>& buttons);
    void openSetup(const QString& buttonName, const QString& caption);

    QStackedWidget* m_pages = nullptr;
    QList<QLabel*> m_titles;
    QList<QLabel*> m_footNotes;
    QRadioButton* rData = nullptr;
    QRadioButton* rUse = nullptr;
    QPushButton* btnOK1 = nullptr;
    TFieldTable m_company; // the company page's edits and their columns
    QRadioButton* rClear1 = nullptr;
    QRadioButton* rClear2 = nullptr;
    QRadioButton* rClear3 = nullptr;
    QRadioButton* rClear4 = nullptr;
};
