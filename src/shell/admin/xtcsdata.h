#pragma once
// The three single-row settings the parameters form edits: jxc_company, jxc_xtcs and jxc_email.
// The form fills a TXtcsValues from its controls; the rules that turn the controls into the
// stored rows (limits, conditional values, validation) live here.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct TXtcsFlag
{
    QString control; // objectName of the check box (or radio button)
    QString column;  // jxc_xtcs column
    QString caption;
};

struct TXtcsChoice
{
    QString control; // objectName of the drop-down list
    QString column;  // jxc_xtcs column holding the item number
    QString label;   // text before the list
    QString after;   // text after the list ("" for none)
    QStringList items;
};

// The flag and list parameters in the order the form shows them.
const QList<TXtcsFlag>& xtcsFlags();
const QList<TXtcsChoice>& xtcsChoices();

struct TXtcsValues
{
    // 公司信息
    QString c_name, c_jc, c_tele, c_lxr, c_address;

    // 系统参数: flags and list item numbers by column, number edits as their texts
    QMap<QString, bool> flags;
    QMap<QString, int> choices;
    QString zdzk;  // tzdzk
    QString xsdhs; // txsdhs
    QString cgdhs; // tcgdhs
    QString xsws;  // tXsws
    QString cbjs;  // tCbjs
    QString jews;  // tzjews
    QString hbfh;  // tXshbfh

    // carried through unchanged (the payment group is never shown)
    QString employDate;
    bool wxzf = false;
    QString mchid;
    QString key;
    QString gateway; // the payment gateway's base address

    // daily mail
    int mailKind = 0; // 0 none, 1 own server, 2 public mailbox
    QString smtp;
    QString code;     // authorisation code
    QString email;
    bool fj[4] = {false, false, false, false};
};

TXtcsValues loadXtcsValues();

// The first refusal in the form's order, "" when the values may be saved.
QString validateXtcs(const TXtcsValues& v);
// The mail part of the validation alone (also used by the test-mail button); kind 0 passes.
QString validateMailSettings(int kind, const QString& smtp, const QString& code, const QString& email);

// A decimals edit forced into 0..8 (text that is no number counts as 0).
int forceDecimals(const QString& text);

// Writes the three rows in one transaction (validation is the caller's). The decimals edits of v
// are replaced by their forced values, which the form then shows.
void saveXtcsValues(TXtcsValues& v);

// Re-creates the parameters row with its defaults. The schema date is kept, so that no upgrade
// step runs again over live data; company and mail settings are not touched.
void restoreDefaultParameters();

// "当前已用数据库空间为：" text of the open account database, "" when it cannot be told.
QString databaseSpaceText();
