#pragma once
// The program's own pictures, drawn at run time so that they stay sharp at any size:
// the logo, the splash picture, the login banner and the main window's background tile.
#include <QIcon>
#include <QPixmap>
#include <QSize>

QPixmap brandLogo(int size);
QIcon programIcon();
QPixmap splashPicture(const QSize& size);
QPixmap loginBanner(const QSize& size);
// A small translucent tile laid over the main window's work area ("bg").
QPixmap backgroundTile();
// A picture of the icon set compiled into the program (":/icons/<name>.png"); null when missing.
QIcon shellIcon(const QString& name);
