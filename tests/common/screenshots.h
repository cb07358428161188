#pragma once
// For the drivers that draw windows into PNG files to look at them (not tests).
#include <QString>

// The program folder with a new account database in it, connected, the administrator logged in
// and the parameters loaded.
void openScreenshotAccount(const QString& programFolder);
