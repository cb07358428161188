#include "core/admin/backup.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "core/admin/setplace.h"
#include "core/common/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kStampFormat = QStringLiteral("yy_MM_dd_HH_mm_ss");
const QString kExtension = QStringLiteral(".DAT");

std::function<void(int)>& timerArmer()
{
    static std::function<void(int)> armer;
    return armer;
}

TBackupResult failure(const QString& why)
{
    TBackupResult r;
    r.status = TBackupResult::Status::Failed;
    r.error = why;
    return r;
}

// A free name in folder: the plain one, else with _2, _3 ... (a temporary file of a copy in
// progress also counts as taken).
QString freeTarget(const QString& folder, const QString& baseName)
{
    const QString stem = baseName.chopped(kExtension.size());
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? baseName : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(kExtension);
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + QStringLiteral(".tmp")))
            return path;
    }
}

bool checkCopy(const QString& path, QString* why)
{
    ScopedSqliteConnection conn(path, QStringLiteral("orv_backup"));
    if (!conn.isOpen()) {
        *why = DbError(conn.error()).message();
        return false;
    }
    QSqlQuery q(conn.db());
    if (!q.exec(QStringLiteral("pragma quick_check")) || !q.next()) {
        *why = sqlFailure(q.lastError()).message();
        return false;
    }
    const QString answer = q.value(0).toString();
    q.finish();
    if (answer != QLatin1String("ok")) {
        *why = answer;
        return false;
    }
    return true;
}

// Why no copy can go into the (normalized) backup folder; "" when it can.
QString folderProblem(const QString& dir)
{
    if (dir.isEmpty())
        return QStringLiteral("没有指定备份文件夹");
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(dir));
    return {};
}

// A name made of the set's name must not lead out of the folder.
QString targetProblem(const QString& dir, const QString& target)
{
    if (QFileInfo(target).absolutePath() != QFileInfo(dir).absoluteFilePath())
        return QStringLiteral("备份文件名不可用：%1").arg(QDir::toNativeSeparators(target));
    return {};
}

// A checked copy under its temporary name given its final name: the copy counts as made only
// once its bytes and its name are on the disk.
TBackupResult publishCopy(const QString& temp, const QString& target, const QString& dir)
{
    if (!syncFile(temp)) {
        QFile::remove(temp);
        return failure(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(target)));
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return failure(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(target)));
    }
    if (!syncFolder(dir))
        return failure(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(target)));
    TBackupResult r;
    r.status = TBackupResult::Status::Done;
    r.file = target;
    return r;
}

QString serverTool(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin/") + name : onPath;
}

} // namespace

bool isServerDumpFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
}

// Runs a client program of the server; the password, when there is one, goes to it in its
// environment only (never on its command line, where other users could read it).
bool runServerTool(const QString& name, const QStringList& args, const QString& password, QString* output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(serverTool(name), args);
    if (!p.waitForStarted(10000)) {
        *output = QStringLiteral("无法运行 %1（请安装 postgresql-client-15）").arg(name);
        return false;
    }
    p.waitForFinished(-1);
    *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList serverToolArgs(const TServerSet& set)
{
    return {QStringLiteral("-h"), set.host, QStringLiteral("-p"), QString::number(set.port), QStringLiteral("-U"), set.user,
            QStringLiteral("-w")};
}


TBackupResult copyServerDatabase(const TServerSet& set, const QString& password, const QString& folder,
                                 const QString& setName, const QString& label, const QDateTime& when)
{
    const QString dir = normalizeBackupFolder(folder);
    if (const QString why = folderProblem(dir); !why.isEmpty())
        return failure(why);
    const QString target = freeTarget(dir, backupFileName(setName, when, label));
    if (const QString why = targetProblem(dir, target); !why.isEmpty())
        return failure(why);
    const QString temp = target + QStringLiteral(".tmp");
    const TTempFileInUse tempInUse(temp);

    // custom format: one file, compressed, read back by pg_restore; one snapshot of the database
    QString output;
    if (!runServerTool(QStringLiteral("pg_dump"),
                       serverToolArgs(set) + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), temp, QStringLiteral("-d"), set.database},
                       password, &output)) {
        QFile::remove(temp);
        return failure(QStringLiteral("备份服务器上的帐套 %1 失败：%2").arg(set.display(), output));
    }
    if (!isServerDumpFile(temp) || !runServerTool(QStringLiteral("pg_restore"), {QStringLiteral("-l"), temp}, {}, &output)) {
        QFile::remove(temp);
        return failure(QStringLiteral("备份文件校验失败：%1").arg(output));
    }
    return publishCopy(temp, target, dir);
}

QString backupTimeStamp(const QDateTime& when)
{
    return when.toString(kStampFormat);
}

bool fileNameCharAllowed(QChar c)
{
    // Besides "/" also what Windows refuses: the books move between machines as files.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return !forbidden.contains(c) && c.unicode() >= 0x20 && c.unicode() != 0x7f;
}

QString backupNamePart(const QString& text)
{
    // A stored name may come from a database older than the check on names: whatever it holds,
    // the copy's name stays one name inside the chosen folder.
    QString part;
    part.reserve(text.size());
    for (const QChar c : text)
        part += fileNameCharAllowed(c) ? c : QChar(QLatin1Char('_'));
    while (part.contains(QStringLiteral("..")))
        part.replace(QStringLiteral(".."), QStringLiteral("_."));
    if (part.startsWith(QLatin1Char('.')))
        part[0] = QLatin1Char('_');
    return part;
}

QString backupFileName(const QString& setName, const QDateTime& when, const QString& label)
{
    return backupNamePart(setName + label) + backupTimeStamp(when) + kExtension;
}

bool isBackupFileName(const QString& fileName)
{
    static const QRegularExpression re(
        QStringLiteral("(\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d)(_\\d+)?\\.DAT\\z"));
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return false;
    // The stamp must be a real moment, so that "12_34_56_78_90_12.DAT" of someone else is not ours.
    return QDateTime::fromString(m.captured(1), kStampFormat).isValid();
}

QString normalizeBackupFolder(const QString& folder)
{
    QString f = folder.trimmed();
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

TBackupResult copyAccountDatabase(const QString& dbFile, const QString& folder, const QString& setName,
                                  const QString& label, const QDateTime& when)
{
    const QString dir = normalizeBackupFolder(folder);
    if (const QString why = folderProblem(dir); !why.isEmpty())
        return failure(why);

    const QString source = dataPath(dbFile);
    if (!QFileInfo::exists(source))
        return failure(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(source)));
    if (!isSqliteFile(source))
        return failure(QStringLiteral("数据库文件不可识别：%1").arg(QDir::toNativeSeparators(source)));

    const QString target = freeTarget(dir, backupFileName(setName, when, label));
    if (const QString why = targetProblem(dir, target); !why.isEmpty())
        return failure(why);
    const QString temp = target + QStringLiteral(".tmp");
    const TTempFileInUse tempInUse(temp);

    QString why;
    if (!copySqliteDatabase(source, temp, &why))
        return failure(why);
    if (!checkCopy(temp, &why)) {
        QFile::remove(temp);
        return failure(QStringLiteral("备份文件校验失败：%1").arg(why));
    }
    return publishCopy(temp, target, dir);
}

bool copySqliteDatabase(const QString& source, const QString& target, QString* why)
{
    ScopedSqliteConnection conn(source, QStringLiteral("orv_backup"));
    if (!conn.isOpen()) {
        *why = QStringLiteral("无法打开数据库：%1").arg(DbError(conn.error()).message());
        return false;
    }
    QSqlQuery q(conn.db());
    // VACUUM INTO reads one snapshot of the database: writers elsewhere go on meanwhile.
    if (!q.prepare(QStringLiteral("vacuum into ?"))) {
        *why = sqlFailure(q.lastError()).message();
        return false;
    }
    q.addBindValue(target);
    if (!q.exec()) {
        *why = sqlFailure(q.lastError()).message();
        q.finish();
        QFile::remove(target);
        return false;
    }
    q.finish();
    return true;
}

TBackupResult backupSessionSet(const QString& folder, const QString& label, const QDateTime& when)
{
    const TSetPlace place = sessionPlace();
    if (place.onServer())
        return copyServerDatabase(place.server, serverPassword(place.server), folder, gSession.zt_name, label, when);
    return copyAccountDatabase(place.file, folder, gSession.zt_name, label, when);
}

TBackupResult backupDatabase()
{
    const QString folder = normalizeBackupFolder(getSqlValue(QStringLiteral("select back_path from jxc_backup")));
    if (folder.isEmpty())
        return {};
    TBackupResult r = backupSessionSet(folder);
    // While copies fail the old ones are all there is: they go only once a new one is made.
    if (r.ok())
        deleteBackupFiles(folder);
    return r;
}

int deleteBackupFiles(const QString& folder, int days, const QDateTime& now)
{
    const QString dir = normalizeBackupFolder(folder);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return 0;
    // Copies a killed program left half-written go whatever the keeping period.
    removeStaleTempFiles(dir, now);
    if (days <= 0)
        return 0;
    const QDateTime midnight(now.date(), QTime(0, 0));
    const qint64 limitSecs = qint64(days) * 86400;
    int deleted = 0;
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*") + kExtension}, QDir::Files);
    for (const QFileInfo& fi : files) {
        if (!isBackupFileName(fi.fileName()))
            continue;
        if (fi.lastModified().secsTo(midnight) <= limitSecs)
            continue;
        if (!isSqliteFile(fi.absoluteFilePath()) && !isServerDumpFile(fi.absoluteFilePath()))
            continue;
        if (QFile::remove(fi.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

int deleteBackupFiles(const QString& folder)
{
    const QString text = getSqlValue(QStringLiteral("select back_days from jxc_backup")).trimmed();
    bool ok = false;
    const int days = text.toInt(&ok);
    return deleteBackupFiles(folder, ok ? days : 0);
}

void setBackupTimerArmer(std::function<void(int)> armer)
{
    timerArmer() = std::move(armer);
}

void armBackupTimer(int hours)
{
    if (timerArmer())
        timerArmer()(hours);
}
