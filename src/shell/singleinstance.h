#pragma once
// One running copy per user and program folder: a lock file in the user's runtime folder named
// after the program folder. A second start finds it taken and ends at once, silently.
#include <QLockFile>
#include <QString>
#include <memory>

class TSingleInstance
{
public:
    explicit TSingleInstance(const QString& programFolder);
    // True when this copy holds the lock (it keeps it until the object goes).
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
