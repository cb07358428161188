#pragma once
// For the drivers that draw windows into PNG files (not tests): the output folder and window size
// from the command line (<output folder> [w h]), the books they draw from, and one picture of a
// widget.
#include "common/accountdb.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/session.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

struct TShotArgs
{
    QString out;
    int width = 1000;
    int height = 640;
    bool sized = false; // w and h were given
};

inline TShotArgs shotArgs(int argc, char** argv)
{
    TShotArgs a;
    a.out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (argc > 3) {
        a.width = QString::fromLocal8Bit(argv[2]).toInt();
        a.height = QString::fromLocal8Bit(argv[3]).toInt();
        a.sized = true;
    }
    QDir().mkpath(a.out);
    return a;
}

inline void saveShot(QWidget* w, const QString& out, const QString& name)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(out).filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(name));
}

// A new account database in the program folder folder (its data/ made), opened, with admin logged
// in seeing cost and sale prices and the system parameters loaded.
inline void openShotBooks(const QString& folder)
{
    openDrawingAccount(folder);
    gSession.canSeeJj = true;
    gSession.canSeeSj = true;
}
