#pragma once
// Goods pictures: one JPEG per goods item, picture/<g_sn>.jpg in the program folder. These are
// the file operations the core needs (Qt Core only); converting a chosen picture into that
// JPEG is saveGoodsPicture in platform/picture/goodspicture.h.
#include <QString>

// Full path of the picture of goods sn (whether it exists or not).
QString goodsPicturePath(const QString& sn);
// Full path of a file in the picture folder ("jxc.jpg", a viewer's picFile ...); empty for a
// name that is not a plain file name of that folder (a separator, "..").
QString pictureFolderFile(const QString& fileName);
bool goodsPictureExists(const QString& sn);
// Deletes the picture of goods sn when there is one; false when it could not be deleted.
bool removeGoodsPicture(const QString& sn);
// Carries the picture of goods o over to goods n (a renamed number). Nothing happens when o has
// no picture or n has one already.
bool renameGoodsPicture(const QString& o, const QString& n);
