#pragma once
#include <QString>

// The program folder: the executable's folder, holding data/, report/, skinfiles/ ...
// Set once at start (tests point it at a temporary folder); every path is taken from here.
void setProgramFolder(const QString& folder);
// With a trailing '/'.
QString programFolder();
// programFolder() + relative
QString programPath(const QString& relative);
// programFolder() + "data/" + file
QString dataPath(const QString& file);
