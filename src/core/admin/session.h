#pragma once
// The program's shared state: product constants, the login session, the company row, the
// loaded system parameters, the report template names and the hand-off slots between a
// window and its dialogs. One instance of each; nothing else is global.
#include "core/db/dbo.h"

#include <QMap>
#include <QString>

struct TProductInfo
{
    QString webSite;
    QString telephone;
    QString companyName;
    QString brandName;
    QString shortBrand;
    QString version;
};

struct TSessionInfo
{
    QString a_name;
    QString r_sn;
    QString zt_dbname;    // the database file of a file set under data/ ("" for a server set)
    TServerSet zt_server; // the database of a server set (database "" for a file set)
    QString zt_name;
    QString loggedIn;
    QString localIp;
    bool canSeeJj = false;
    bool canSeeSj = false;
};

struct TCompanyInfo
{
    QString c_name;
    QString c_tele;
    QString c_lxr;
    QString c_address;
    QString c_jc;
};

// The one jxc_xtcs row held as text under its column names, with the derived values.
struct TSystemParameters
{
    QMap<QString, QString> values;
    int cs_xsws = 2;          // money decimals
    int cs_cbjs = 2;          // quantity decimals
    QString cs_jews = QStringLiteral("2"); // totals decimals as text
    int fontSize = 8;
    QString mailDue = QStringLiteral("0");

    QString value(const QString& column) const;
    bool on(const QString& column) const;
    int moneyDecimals() const { return cs_xsws; }
    int qtyDecimals() const { return cs_cbjs; }
    int totalDecimals() const { return cs_jews.toInt(); }
};

struct TReportTemplates
{
    QString spxsTemplate = QStringLiteral("spxs.fr3");
    QString xsthTemplate = QStringLiteral("xsth.fr3");
};

// Session copy of the jxc_backup row.
struct TBackupSettings
{
    int back_sj = 0;
    QString back_auto;
    QString back_exit;
};

// Text slots through which a window and the dialog it opens exchange requests and results.
struct TFormHandOff
{
    QString mode;
    QString g_sn;
    QString kh_sn;
    QString ghs_sn;
    QString de_sn;
    QString returnDjh;
    QString dialogResult;
    QString menuOpen;
    QString listMode;
    QString newGoods;
    QString context;
    QString callerForm;
    QString picFile;
    QString unpostResult;
    QString payDjh;
    QString mxGoods;    // goods handed from the stock query to its movement detail
    QString dateMode;   // which window opened a change-of-date dialog ("spxs" for the payment)
    QString layoutMode; // "1" while the user arranges a grid's columns

    void clear() { *this = TFormHandOff(); }
};

extern TProductInfo gProduct;
extern TSessionInfo gSession;
extern TCompanyInfo gCompany;
extern TSystemParameters gParams;
extern TReportTemplates gTemplates;
extern TBackupSettings gBackup;
extern TFormHandOff gHandOff;

// Fills gProduct (once, at start).
void setProductInfo();
// Reloads company, parameters, price-visibility rights, template names, backup copy and the
// mail state from the open account database.
void loadSystemParameters();
// A flag parameter is on when its text is non-empty and neither "0" nor "False".
bool isParamOn(const QString& text);
