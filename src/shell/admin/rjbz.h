#pragma once
// 软件帮助: the local help page in a browser pane, with the product page, the tip of the day and
// the about box; TF_About shows the product picture and its web address.
#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

class TF_Rjbz : public QDialog
{
    Q_OBJECT
public:
    // page: the help page of the program folder shown in the pane.
    explicit TF_Rjbz(QWidget* parent = nullptr, const QString& page = QStringLiteral("readme.htm"));
    void formShow();
    void btnJszcClick();
    void btnMrytClick();
    void btnAboutClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPushButton* btn_Jszc = nullptr;
    QPushButton* btn_Mryt = nullptr;
    QPushButton* btn_About = nullptr;
    QPushButton* btn_Exit1 = nullptr;
    QTabWidget* cxPage = nullptr;
    QTextBrowser* Web1 = nullptr;
    QString m_page;
};

class TF_About : public QDialog
{
    Q_OBJECT
public:
    explicit TF_About(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showLink(const QString& color);

    QLabel* Image1 = nullptr;
    QLabel* homeUrl = nullptr;
};
