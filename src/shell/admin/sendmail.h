#pragma once
// The daily report mail and the test mail. The mail is made from the data module's own queries
// (the four workbooks of yesterday's sales summary, issues, receipts and the current stock) and
// sent through the SMTP client of platform/mail; no window is involved.
#include "platform/mail/smtpmail.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Mailbox kinds of jxc_email.e_lx.
enum TMailKind { MailNone = 0, MailOwn = 1, MailPublic = 2 };

// The built-in public mailbox: its server, address and authorisation code come from the program
// folder's settings file (group [PublicMailbox] of "orvanta.ini"); a program cannot carry them.
struct TPublicMailbox
{
    QString server;
    QString address;
    QString code;
    bool configured() const;
};
TPublicMailbox publicMailbox();
QString settingsFilePath();
inline const QString kPublicMailboxMissing = QStringLiteral("公共邮箱尚未配置，不能使用公共邮箱发送邮件！\r\n\r\n"
                                                            "请选择“我有邮箱授权密码”并填写自己的邮箱。");

// Account and sender for a mailbox kind; false with the reason in *error when it cannot be
// used (public mailbox not configured, server text not a host name).
bool mailAccountFor(int kind, const QString& smtp, const QString& code, const QString& email, TSmtpAccount* account,
                    QString* sender, QString* error);

// One attachment of the daily mail: file name in the program folder and its rows.
struct TMailWorkbook
{
    QString fileName;
    QStringList captions;
    QList<QVariantList> rows;
};
// The flagged workbooks' contents for the day before today (flags e_fj1..e_fj4).
QList<TMailWorkbook> dailyMailWorkbooks(const bool flags[4], const QDate& today);

// The test mail of a mailbox (the values typed in the parameters form): account and message;
// false with the reason in *error when the mailbox cannot be used.
bool testMailFor(int kind, const QString& smtp, const QString& code, const QString& email, TSmtpAccount* account,
                 TMailMessage* message, QString* error);
// What the user is told about a mail that did not go out: "邮件发送失败！", what went wrong in
// words of the user's language, and the server's own text as the detail.
QString mailFailureText(const TSmtpResult& r);

class TF_SendMail
{
public:
    // Sends the daily mail when it is due (see sendDailyMail in dailymail.h).
    void sendmail(const QDate& today = QDate::currentDate());
    // Sends the test mail with the values typed in the parameters form; true when it went out.
    // gHandOff.mode is "ok" afterwards on success.
    bool testmail(int kind, const QString& smtp, const QString& code, const QString& email, QString* error = nullptr);
    // What the last sendmail did, for the caller and the tests.
    TSmtpResult lastResult() const { return m_last; }

private:
    TSmtpResult m_last;
};
