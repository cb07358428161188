#include "shell/admin/sendmail.h"

#include "core/dbo.h"
#include "core/paths.h"
#include "core/rights.h"
#include "core/session.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "shell/admin/dailymail.h"

#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>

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

QString sheetSql(int flag)
{
    switch (flag) {
    case 0:
        // audited sales of known customers, per goods item, with the goods' current stock
        return QStringLiteral(
            "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
            "(select d.g_sn,sum(d.ls_sl) as sl,sum(d.ls_zje) as zje from jxc_lsxssp d,jxc_lsxsd f,jxc_khxx e "
            "where f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and f.ls_status=1 and f.ls_xsrq>=? and f.ls_xsrq<=? "
            "group by d.g_sn) b where a.g_sn=b.g_sn order by a.id");
    case 1:
        return QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=? and "
                              "(gl_flag='xs' or gl_flag='ly') order by id desc");
    case 2:
        return QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=? and "
                              "(gl_flag='cj' or gl_flag='sc') order by id desc");
    default:
        // every enabled goods item but the pseudo goods; the second-unit stock cut toward zero
        return QStringLiteral(
            "select a.*,b.gc_name,a.g_kc*a.g_jj as hsje,a.g_kc*a.g_pjjj as kcpjje,"
            "cast(a.g_kc/a.g_zhxs as integer) as fzkc from jxc_goods a,jxc_goodsclass b "
            "where a.gc_sn=b.gc_sn and a.g_sn<>'00000000' and a.g_jy=0 order by a.g_sn");
    }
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
    const QString yesterday = today.addDays(-1).toString(kDateFmt);
    const QString limit = yesterday + QStringLiteral(" 23:59:59");
    QList<TMailWorkbook> books;
    for (const TMailSheet& sheet : mailSheets()) {
        if (!flags[sheet.flag])
            continue;
        TMailWorkbook book;
        book.fileName = QString::fromUtf8(sheet.file);
        for (const TMailColumn& c : sheet.columns)
            book.captions << QString::fromUtf8(c.caption);
        const SqlArgs args = sheet.flag == 3 ? SqlArgs{} : SqlArgs{yesterday, limit};
        QSqlQuery q = selectRows(sheetSql(sheet.flag), args);
        const QSqlRecord rec = q.record();
        QList<int> cols;
        for (const TMailColumn& c : sheet.columns)
            cols << rec.indexOf(QString::fromLatin1(c.field));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = cols[i] < 0 ? QVariant() : q.value(cols[i]);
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
            throw DbError(error);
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
    QString kind;
    QString email;
    QString smtp;
    QString code;
    QString date;
    bool flags[4] = {false, false, false, false};
    {
        QSqlQuery q = selectRows(QStringLiteral("select * from jxc_email order by id limit 1"));
        if (!q.next()) {
            gParams.mailDue = QStringLiteral("0");
            return;
        }
        const QSqlRecord r = q.record();
        kind = variantText(r.value(QStringLiteral("e_lx")));
        email = variantText(r.value(QStringLiteral("e_email"))).trimmed();
        smtp = variantText(r.value(QStringLiteral("e_smtp")));
        code = variantText(r.value(QStringLiteral("e_sqpwd")));
        date = variantText(r.value(QStringLiteral("e_date")));
        for (int i = 0; i < 4; ++i)
            flags[i] = isParamOn(variantText(r.value(QStringLiteral("e_fj%1").arg(i + 1))));
    }
    if (date == todayText) {
        gParams.mailDue = QStringLiteral("0");
        return;
    }

    TSmtpAccount account;
    QString sender;
    QString error;
    if (!mailAccountFor(kind.toInt(), smtp, code, email, &account, &sender, &error)) {
        m_last.kind = TSmtpResult::BadInput;
        m_last.error = error;
        writeLog(QStringLiteral("每日数据报表邮件未发送：") + oneLine(error));
        gParams.mailDue = QStringLiteral("0");
        return;
    }

    QStringList files;
    try {
        files = writeMailWorkbooks(dailyMailWorkbooks(flags, today));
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
        execSql(QStringLiteral("update jxc_email set e_date=?"), {todayText});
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
