#pragma once
// The timed and exit backup settings of an account set: the one row of jxc_backup.
#include <QString>
#include <QVariant>

// The longest folder jxc_backup.back_path holds.
inline constexpr int kBackupPathMax = 200;

struct TBackupSettingsRow
{
    bool back_auto = false;
    QVariant back_sj;   // hours; a null QVariant stores NULL
    int back_days = 0;
    QString back_path;
    bool back_exit = false;
};

// Replaces the jxc_backup row in one transaction. A path longer than the column holds is
// refused (returns the message, nothing stored); "" means saved.
QString saveBackupSettings(const TBackupSettingsRow& row);
// The stored row (defaults when there is none); false when there is no row.
bool loadBackupSettings(TBackupSettingsRow* row);
