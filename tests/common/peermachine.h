#pragma once
// Another machine on the test's books (the program orv_peermachine of tests/peermachine): its own
// process and connection, on the same file or the same server database, logged in as admin. Each
// call waits for the machine's answer: when it returns, what the machine did is committed.
#include "core/db/dbo.h"

#include <QProcess>
#include <QString>
#include <memory>
#include <optional>

class PeerMachine
{
public:
    // On the books of the file (as the data module names it: in data/ of the program folder), or of
    // the server set when one is given.
    PeerMachine(const QString& programFolder, const QString& dbFile, const std::optional<TServerSet>& server);
    ~PeerMachine();
    PeerMachine(const PeerMachine&) = delete;
    PeerMachine& operator=(const PeerMachine&) = delete;

    // Whether it connected; why not.
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    // The document audited through its kind's core audit; "ok" or "fail <why>".
    QString audit(const QString& number);
    // The pending document deleted as 删除单据 deletes it; "ok" or "fail <why>".
    QString deletePending(const QString& number);

private:
    QString ask(const QString& command);
    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
    QString m_error;
};
