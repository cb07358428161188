#pragma once
// "报表设计": one button per printed template, in seven groups; a button opens its template
// under report/ in the report designer.
#include <QDialog>
#include <QString>

// The designer window's buttons, in window order.
#define ORV_BBSJ_BUTTONS(X)                                                                                       \
    X(btnCgjh) X(btnCgth) X(btnScrk) X(btnCpfg) X(btnSpxs) X(btnXsth) X(btnBmly) X(btnBmth) X(btnSpxs4)            \
    X(btnXsth4) X(btnCgjh2) X(btnCgth2)                                                                           \
    X(btnCgjhdsh) X(btnCgjhdjb) X(btnCgjhhzb) X(btnCgjhmxb) X(btnCgthdsh) X(btnCgthdjb) X(btnCgthhzb)             \
    X(btnCgthmxb) X(btnScrkdsh) X(btnScrkdjb) X(btnScrkhzb) X(btnScrkmxb) X(btnSctkdsh) X(btnSctkdjb)             \
    X(btnSctkhzb) X(btnSctkmxb) X(btnRktjb) X(btnThtjb)                                                           \
    X(btnYskdjb) X(btnSkdjb) X(btnYshzb) X(btnYfkdjb) X(btnFkdjb) X(btnYfkhzb) X(btnYskmxb) X(btnYfkmxb)          \
    X(btnYsyfFkd) X(btnYsyfSkd) X(btnYsyfYfk) X(btnYsyfYsk)                                                       \
    X(btnJxcmxb) X(btnJxchzb) X(btnFhcbdjb) X(btnFhcbhzb) X(btnXsmldjb) X(btnXsmlhzb) X(btnShdzd) X(btnFhdzd)     \
    X(btnKcpddsh) X(btnKcpddjb) X(btnKcpdmxb) X(btnKcbjb) X(btnKccx) X(btnKcpd)                                   \
    X(btnSpxxb) X(btnGhsxxb) X(btnKhxxb) X(brnPrice)                                                              \
    X(btnSpxsdsh) X(btnSpxsdjb) X(btnSpxshzb) X(btnSpxsmxb) X(btnXsthdsh) X(btnXsthdjb) X(btnXsthhzb)             \
    X(btnXsthmxb) X(btnBmlydsh) X(btnBmlydjb) X(btnBmlyhzb) X(btnBmlymxb) X(btnBmthdsh) X(btnBmthdjb)             \
    X(btnBmthhzb) X(btnBmthmxb) X(btnCktjb) X(btnTktjb) X(btnBmlyzhb)

class TF_Bbsj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Bbsj(QWidget* parent = nullptr);

    // Opens report/<file> in the designer, modally. A malformed file is reported and left alone.
    void openTemplate(const QString& file);

    // One handler per button (btnCgjh -> btnCgjhClick ...).
#define ORV_BBSJ_DECLARE(name) void name##Click();
    ORV_BBSJ_BUTTONS(ORV_BBSJ_DECLARE)
#undef ORV_BBSJ_DECLARE

private:
    void openButton(const QString& button);
};

// Opens the designer on report/<file> as "条码设置" of the barcode window does; a malformed
// file is reported and left alone.
void designReportTemplate(const QString& file, QWidget* parent = nullptr);
