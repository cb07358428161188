/*
 * Keeps the session's server passwords in a process-local hash and moves a TSetPlace between the
 * session, the account connection and the registry's notion of a place. Passwords are keyed by
 * host, port and user, not by database. openWithServerPassword calls open at most twice: once with
 * the typed, kept or empty password, and once more after a single ask. connectPlace and
 * reconnectSessionSet draw on the kept password.
 */
#include "core/admin/setplace.h"

#include "core/admin/session.h"

#include <QHash>

namespace {

QHash<QString, QString>& passwords()
{
    // A function-local static, created on first use and living for the process.
    static QHash<QString, QString> kept;
    return kept;
}

QString passwordKey(const TServerSet& set)
{
    // The database is left out, so two databases on one host:port opened as the same user share
    // one entry.
    return QStringLiteral("%1\n%2\n%3").arg(set.host).arg(set.port).arg(set.user);
}

} // namespace

TSetPlace TSetPlace::ofFile(const QString& file)
{
    TSetPlace p;
    p.file = file;
    return p;
}

TSetPlace TSetPlace::ofServer(const TServerSet& set)
{
    TSetPlace p;
    p.server = set;
    return p;
}

bool sameServerDatabase(const TServerSet& a, const TServerSet& b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database;
}

bool TSetPlace::sameAs(const TSetPlace& other) const
{
    // A file place and a server place are never the same.
    if (onServer() != other.onServer())
        return false;
    if (onServer())
        return sameServerDatabase(server, other.server);
    // Two empty file places are not the same.
    return !file.isEmpty() && file.compare(other.file, Qt::CaseInsensitive) == 0;
}

QString TSetPlace::display() const
{
    if (onServer())
        return server.display();
    // An empty file gives "", not "data/".
    return file.isEmpty() ? QString() : QStringLiteral("data/") + file;
}

TSetPlace sessionPlace()
{
    // A non-empty server database wins over any file name still held.
    if (!gSession.zt_server.database.isEmpty())
        return TSetPlace::ofServer(gSession.zt_server);
    return TSetPlace::ofFile(gSession.zt_dbname);
}

void setSessionPlace(const TSetPlace& place)
{
    // Clears the other kind's field so onServer and sessionPlace agree afterwards.
    gSession.zt_dbname = place.onServer() ? QString() : place.file;
    gSession.zt_server = place.onServer() ? place.server : TServerSet();
}

TSetPlace connectedPlace()
{
    TF_DataModule* dm = F_DataModule();
    // No data module, or a closed connection, gives an empty place.
    if (!dm || !dm->accountConnected())
        return {};
    if (!dm->accountServer().database.isEmpty())
        return TSetPlace::ofServer(dm->accountServer());
    return TSetPlace::ofFile(dm->accountFile());
}

void rememberServerPassword(const TServerSet& set, const QString& password)
{
    // An empty password, meaning the password file or none, never overwrites one already kept.
    if (password.isEmpty())
        return;
    passwords().insert(passwordKey(set), password);
}

QString serverPassword(const TServerSet& set)
{
    return passwords().value(passwordKey(set));
}

void forgetServerPasswords()
{
    passwords().clear();
}

void connectPlace(const TSetPlace& place)
{
    if (place.onServer())
        F_DataModule()->connectAccountServer(place.server, serverPassword(place.server));
    else
        F_DataModule()->connectAccountDb(place.file);
}

void reconnectSessionSet()
{
    const TSetPlace session = sessionPlace();
    if (session.isEmpty() || !F_DataModule())
        return;
    // No reconnect when the connection is already on the session's set.
    if (F_DataModule()->accountConnected() && connectedPlace().sameAs(session))
        return;
    connectPlace(session);
}

bool serverWantsPassword(const DbError& error)
{
    // Only a Refused fault is looked at, and its lowercased message is matched on the server's own
    // phrases.
    if (error.fault() != DbFault::Refused)
        return false;
    const QString t = error.message().toLower();
    return t.contains(QLatin1String("no password supplied")) || t.contains(QLatin1String("password authentication failed"));
}

TServerOpen openWithServerPassword(const TServerSet& set, const QString& typed, const TPasswordAsk& ask,
                                   const std::function<void(const QString&)>& open)
{
    TServerOpen r;
    // A typed password takes precedence over the kept one.
    QString password = typed.isEmpty() ? serverPassword(set) : typed;
    bool asked = false;
    for (;;) {
        try {
            open(password);
            // A password is kept only after open succeeds.
            rememberServerPassword(set, password);
            r.status = TServerOpen::Status::Open;
            // This is "" when the password file or no password opened the set.
            r.password = password;
            return r;
        } catch (const DbError& e) {
            // A password typed here (or kept from this session) that the server refuses is not
            // asked again: the message says so. One that the password file gave, or none, is.
            const bool mayAsk = ask && !asked && typed.isEmpty() && serverWantsPassword(e);
            if (!mayAsk) {
                r.status = TServerOpen::Status::Failed;
                r.fault = e.fault();
                r.message = e.message();
                return r;
            }
            asked = true;
            const std::optional<QString> answer = ask(set, e.message());
            if (!answer) {
                // A cancel carries no message or fault.
                r.status = TServerOpen::Status::Cancelled;
                return r;
            }
            password = *answer;
        }
    }
}

TServerOpen openServerSet(const TServerSet& set, const TPasswordAsk& ask)
{
    return openWithServerPassword(set, QString(), ask,
                                  [&set](const QString& password) { F_DataModule()->connectAccountServer(set, password); });
}
