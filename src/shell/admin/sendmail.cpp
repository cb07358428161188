#include "shell/admin/sendmail.h"

#include "core/admin/dailymail.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "shell/admin/dailymail.h"

#include <QFile>
#include <QSettings>

namespace {

const QString kDateFmt = QStringLiteral("yyyy-MM-dd");

// How a column of a workbook is written.
enum class Num { Text, Money, Qty, Plain };

struct TMailColumn
{
    const char* field;
    const char* caption;
    Num kind;
};

struct TMailSheet
{
    int flag;          // 0..3 for e_fj1..e_fj4
    const char* file;  // file name in the program folder
    QList<TMailColumn> columns;
};

QList<TMailColumn> ledgerColumns(const char* dateCaption)
{
    return {{"gl_djh", "单据号", Num::Text},       {"gl_kdrq", dateCaption, Num::Text},  {"ghs_name", "相关单位", Num::Text},
            {"g_sn", "商品编号", Num::Text},       {"g_name", "商品名称", Num::Text},    {"gl_dj", "单价", Num::Money},
            {"gl_sl", "数量", Num::Qty},           {"gl_zje", "总金额", Num::Money},     {"dw_name", "单位", Num::Text},
            {"gg_name", "规格型号", Num::Text},    {"color_name", "颜色", Num::Text},    {"t_ph", "备注", Num::Text},
            {"gl_note", "单据备注", Num::Text}};
}

const QList<TMailSheet>& mailSheets()
{
    static const QList<TMailSheet> sheets = {
        {0,
         "商品销售汇总表.xls",
         {{"g_sn", "商品编号", Num::Text},
          {"g_name", "商品名称", Num::Text},
          {"dw_name", "单位", Num::Text},
          {"sl", "数量", Num::Qty},
          {"zje", "总金额", Num::Money},
          {"g_kc", "库存数量", Num::Qty},
          {"gg_name", "规格型号", Num::Text},
          {"color_name", "颜色", Num::Text},
          {"g_bz", "备注", Num::Text}}},
        {1, "出库统计表.xls", ledgerColumns("出库日期")},
        {2, "入库统计表 .xls", ledgerColumns("入库日期")},
        {3,
         "商品库存.xls",
         {{"g_sn", "商品编号", Num::Text},     {"g_name", "商品名称", Num::Text},  {"gc_name", "商品类别", Num::Text},
          {"dw_name", "单位", Num::Text},      {"gg_name", "产品规格", Num::Text}, {"g_kc", "当前库存", Num::Qty},
          {"g_pjjj", "成本价", Num::Money},    {"kcpjje", "库存金额", Num::Money}, {"g_jj", "核算价", Num::Money},
          {"hsje", "核算金额", Num::Money},    {"g_zdkc", "最低库存", Num::Qty},   {"color_name", "颜色", Num::Text},
          {"hj_name", "所在货架", Num::Text},  {"dw_name2", "单位2", Num::Text},   {"fzkc", "单位2库存", Num::Qty},
          {"g_zhxs", "转换系数", Num::Plain},  {"g_sccs", "产品产地", Num::Text},  {"g_bz", "备注", Num::Text}}},
    };
    return sheets;
}

QString numberFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

// The message text of a failure for the log: never the password, at most one line.
QString oneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

} // namespace

bool TPublicMailbox::configured() const
{
    return !server.trimmed().isEmpty() && !address.trimmed().isEmpty() && !code.trimmed().isEmpty();
}

QString settingsFilePath()
{
    return programPath(QStringLiteral("orvanta.ini"));
}

TPublicMailbox publicMailbox()
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("PublicMailbox"));
    TPublicMailbox m;
    m.server = s.value(QStringLiteral("server")).toString().trimmed();
    m.address = s.value(QStringLiteral("address")).toString().trimmed();
    m.code = s.value(QStringLiteral("code")).toString().trimmed();
    return m;
}

bool mailAccountFor(int kind, const QString& smtp, const QString& code, const QString& email, TSmtpAccount* account,
                    QString* sender, QString* error)
{
    QString server = smtp.trimmed();
    QString user = email.trimmed();
    QString password = code.trimmed();
    if (kind == MailPublic) {
        const TPublicMailbox m = publicMailbox();
        if (!m.configured()) {
            if (error)
                *error = kPublicMailboxMissing;
            return false;
        }
        server = m.server;
        user = m.address;
        password = m.code;
    }
    TSmtpAccount a;
    if (!parseSmtpServer(server, &a.host, &a.port)) {
        if (error)
            *error = QStringLiteral("SMTP邮件服务器不正确：") + server;
        return false;
    }
    a.user = user;
    a.password = password;
    *account = a;
    *sender = user;
    return true;
}

QList<TMailWorkbook> dailyMailWorkbooks(const bool flags[4], const QDate& today)
{
    QList<TMailWorkbook> books;
    for (const TMailSheet& sheet : mailSheets()) {
        if (!flags[sheet.flag])
            continue;
        TMailWorkbook book;
        book.fileName = QString::fromUtf8(sheet.file);
        for (const TMailColumn& c : sheet.columns)
            book.captions << QString::fromUtf8(c.caption);
        for (const TRecord& r : dailyMailSheetRows(sheet.flag, today)) {
            QVariantList row;
            for (int i = 0; i < sheet.columns.size(); ++i) {
                const QVariant v = r.value(QString::fromLatin1(sheet.columns[i].field));
                if (sheet.columns[i].kind == Num::Text || v.isNull())
                    row << (v.isNull() ? QVariant() : QVariant(variantText(v)));
                else
                    row << v.toDouble();
            }
            book.rows << row;
        }
        books << book;
    }
    return books;
}

namespace {

// Writes the workbooks into the program folder; returns the files written. Throws DbError (with
// the reason) when one cannot be written, after removing what was written.
QStringList writeMailWorkbooks(const QList<TMailWorkbook>& books)
{
    QStringList files;
    for (const TMailWorkbook& book : books) {
        TSheetData data;
        const TMailSheet* sheet = nullptr;
        for (const TMailSheet& s : mailSheets()) {
            if (QString::fromUtf8(s.file) == book.fileName)
                sheet = &s;
        }
        for (int i = 0; i < book.captions.size(); ++i) {
            TSheetColumn col;
            col.caption = book.captions[i];
            const Num kind = sheet ? sheet->columns[i].kind : Num::Text;
            if (kind == Num::Money)
                col.numberFormat = numberFormat(gParams.cs_xsws);
            else if (kind == Num::Qty)
                col.numberFormat = numberFormat(gParams.cs_cbjs);
            col.width = kind == Num::Text ? 16 : 12;
            data.columns << col;
        }
        data.rows = book.rows;
        const QString path = programPath(book.fileName);
        QString error;
        if (!writeWorkbook(path, TWorkbookKind::Xls, data, &error)) {
            for (const QString& f : files)
                QFile::remove(f);
            QFile::remove(path);
            throw DbError(DbFault::General, error);
        }
        files << path;
    }
    return files;
}

} // namespace

void TF_SendMail::sendmail(const QDate& today)
{
    m_last = TSmtpResult();
    const QString todayText = today.toString(kDateFmt);
    const std::optional<TDailyMailSettings> settings = dailyMailSettings();
    if (!settings) {
        gParams.mailDue = QStringLiteral("0");
        return;
    }
    const QString email = settings->email;
    if (settings->sentOn == todayText) {
        gParams.mailDue = QStringLiteral("0");
        return;
    }

    TSmtpAccount account;
    QString sender;
    QString error;
    if (!mailAccountFor(settings->kind, settings->smtp, settings->code, email, &account, &sender, &error)) {
        m_last.kind = TSmtpResult::BadInput;
        m_last.error = error;
        writeLog(QStringLiteral("每日数据报表邮件未发送：") + oneLine(error));
        gParams.mailDue = QStringLiteral("0");
        return;
    }

    QStringList files;
    try {
        files = writeMailWorkbooks(dailyMailWorkbooks(settings->sheets, today));
    } catch (const DbError& e) {
        m_last.kind = TSmtpResult::BadInput;
        m_last.error = e.message();
        writeLog(QStringLiteral("每日数据报表邮件未发送：") + oneLine(e.message()));
        gParams.mailDue = QStringLiteral("0");
        return;
    }

    TMailMessage m;
    m.from = sender;
    m.to = {email};
    m.subject = today.addDays(-1).toString(kDateFmt) + QStringLiteral(" 日数据报表");
    m.body = m.subject + QStringLiteral("，详见附件。");
    m.attachments = files;
    m_last = sendSmtpMail(account, m);
    for (const QString& f : files)
        QFile::remove(f);

    if (m_last.ok()) {
        // counted as sent only now: a failed mail stays due and is tried again next time
        markDailyMailSent(todayText);
        gHandOff.mode = QStringLiteral("ok");
    } else {
        writeLog(QStringLiteral("每日数据报表邮件发送失败：") + oneLine(m_last.error));
    }
    gParams.mailDue = QStringLiteral("0");
}

bool testMailFor(int kind, const QString& smtp, const QString& code, const QString& email, TSmtpAccount* account,
                 TMailMessage* message, QString* error)
{
    QString sender;
    if (!mailAccountFor(kind, smtp, code, email, account, &sender, error))
        return false;
    TMailMessage m;
    m.from = sender;
    m.to = {email.trimmed()};
    m.subject = QStringLiteral("测试邮件");
    m.body = QStringLiteral("测试邮件，没有其他信息了。");
    *message = m;
    return true;
}

QString mailFailureText(const TSmtpResult& r)
{
    QString why;
    switch (r.kind) {
    case TSmtpResult::Ok:
        return {};
    case TSmtpResult::BadInput:
        return QStringLiteral("邮件发送失败！\r\n\r\n") + r.error;
    case TSmtpResult::ConnectFailed:
        why = QStringLiteral("无法连接邮件服务器，请检查SMTP邮件服务器的地址和本机的网络连接。");
        break;
    case TSmtpResult::AuthFailed:
        why = QStringLiteral("邮件服务器拒绝登录，请检查邮箱完整地址和邮箱授权密码。");
        break;
    case TSmtpResult::SendFailed:
        why = QStringLiteral("邮件服务器没有接受这封邮件。");
        break;
    }
    QString text = QStringLiteral("邮件发送失败！\r\n\r\n") + why;
    if (!r.error.isEmpty())
        text += QStringLiteral("\r\n\r\n详细信息：") + r.error;
    return text;
}

bool TF_SendMail::testmail(int kind, const QString& smtp, const QString& code, const QString& email, QString* error)
{
    TSmtpAccount account;
    TMailMessage m;
    QString why;
    m_last = TSmtpResult();
    if (!testMailFor(kind, smtp, code, email, &account, &m, &why)) {
        m_last.kind = TSmtpResult::BadInput;
        m_last.error = why;
        if (error)
            *error = why;
        return false;
    }
    m_last = sendSmtpMail(account, m);
    if (!m_last.ok()) {
        if (error)
            *error = m_last.error;
        return false;
    }
    gHandOff.mode = QStringLiteral("ok");
    return true;
}

void sendDailyMail()
{
    TF_SendMail mail;
    mail.sendmail();
}
