// orv_peermachine <program folder> file <database file>
// orv_peermachine <program folder> server <host> <port> <database> <user>
//
// Another machine working on the same books, logged in as admin. It prints "ready" once connected,
// then reads one command a line and answers each with one line, "ok" or "fail <why>":
//
//   audit <number>    audits the document through the core audit of its kind
//   delete <number>   deletes the pending document (删除单据, its question answered Yes)
//   quit              ends
#include "core/admin/session.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/dbo.h"
#include "core/documents/deptissue.h"
#include "core/documents/deptreturn.h"
#include "core/documents/docentry.h"
#include "core/documents/production.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/posting.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QString lastShown(const ScriptedPrompt& prompt)
{
    return prompt.messages.isEmpty() ? QStringLiteral("not done") : prompt.messages.last();
}

QString auditDocument(const QString& number, const ScriptedPrompt& prompt)
{
    const QString prefix = number.left(2).toUpper();
    TAuditOutcome r;
    if (prefix == QLatin1String("LT"))
        r = {auditDeptReturn(number), {}};
    else if (prefix == QLatin1String("PD"))
        r = auditStocktaking(number);
    else
        r = docKindOf(number).audit(number);
    if (r.result == AuditResult::Posted)
        return QStringLiteral("ok");
    return QStringLiteral("fail ") + (r.reason.isEmpty() ? lastShown(prompt) : r.reason);
}

QString deleteDocument(const QString& number)
{
    const TDocOutcome r = deletePendingDocument(docKindOf(number), number);
    return r.ok ? QStringLiteral("ok") : QStringLiteral("fail ") + r.message;
}

void answer(const QString& line)
{
    std::printf("%s\n", line.simplified().toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || (args[2] == QLatin1String("server") && args.size() < 7)) {
        std::fprintf(stderr, "usage: orv_peermachine <folder> file <db> | <folder> server <host> <port> <db> <user>\n");
        return 2;
    }
    setProductInfo();
    createDataModule();
    setProgramFolder(args[1]);
    ScriptedPrompt prompt;
    prompt.defaultAnswer = true;
    PromptScope scope(&prompt);
    int rc = 0;
    try {
        if (args[2] == QLatin1String("server")) {
            TServerSet set;
            set.host = args[3];
            set.port = args[4].toInt();
            set.database = args[5];
            set.user = args[6];
            F_DataModule()->connectAccountServer(set);
        } else {
            F_DataModule()->connectAccountDb(args[3]);
        }
        gSession.a_name = QStringLiteral("admin");
        gSession.r_sn = QStringLiteral("100001");
        gSession.loggedIn = QStringLiteral("1");
        loadSystemParameters();
        answer(QStringLiteral("ready"));
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line)) {
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString number = line.section(QLatin1Char(' '), 1).trimmed();
            if (command == QLatin1String("quit"))
                break;
            prompt.messages.clear();
            try {
                if (command == QLatin1String("audit"))
                    answer(auditDocument(number, prompt));
                else if (command == QLatin1String("delete"))
                    answer(deleteDocument(number));
                else
                    answer(QStringLiteral("fail unknown command ") + command);
            } catch (const DbError& e) {
                answer(QStringLiteral("fail ") + e.message());
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        rc = 2;
    }
    destroyDataModule();
    return rc;
}
