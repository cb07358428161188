#pragma once
// The three single-row settings the parameters form edits: jxc_company, jxc_xtcs and jxc_email.
// The form's field table fills a record from its controls; the rules that turn it into the
// stored rows (limits, conditional values, validation) live here.
#include "core/db/sqlquery.h"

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

// The stored values the parameters window shows, by column: the company row (c_name, c_jc,
// c_tele, c_lxr, c_address), the parameters row (every flag and list column of the tables
// above, 1/0 and item numbers; cs_zdzk, cs_cs005, cs_cs006, cs_xsws, cs_cbjs, cs_jews, cs_hbfh as
// the edits show them; cs_wxzf, cs_mchid, cs_key, cs_gateway carried through unchanged) and the mail row
// (e_lx 0 none, 1 own server, 2 public mailbox; e_smtp, e_sqpwd the authorisation code, e_email,
// e_fj1..e_fj4).
TRecord loadXtcsValues();

// The first refusal in the form's order.
TOutcome validateXtcs(const TRecord& v);
// The mail part of the validation alone (also used by the test-mail button); kind 0 passes.
QString validateMailSettings(int kind, const QString& smtp, const QString& code, const QString& email);

// A decimals edit forced into 0..8 (text that is no number counts as 0).
int forceDecimals(const QString& text);

// Writes the three rows in one transaction (validation is the caller's). The decimals of v are
// replaced by their forced values, which the form then shows. The schema date of the stored
// parameters row is kept.
void saveXtcsValues(TRecord& v);

// Re-creates the parameters row with its defaults. The schema date is kept, so that no upgrade
// step runs again over live data; company and mail settings are not touched.
void restoreDefaultParameters();

// "当前已用数据库空间为：" text of the open account database, "" when it cannot be told.
QString databaseSpaceText();
