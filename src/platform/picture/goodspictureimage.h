#pragma once
// Storing goods pictures as JPEG files picture/<name>.jpg in the program folder (the file
// operations without conversion are in core/basicdata/goodspicture.h). Lives outside the core because
// decoding and encoding images needs QtGui.
#include <QString>

class QImage;

// Stores the picture file sourcePath as picture/<baseName>.jpg, creating the folder: a ".jpg"
// is copied as it is, ".bmp", ".gif" and ".png" (any case) are converted to JPEG; any other
// extension stores nothing and returns false. A base name that cannot be a file name is
// refused. False with *error set when the file cannot be read or written.
bool saveGoodsPicture(const QString& sourcePath, const QString& baseName, QString* error = nullptr);
// Stores an image (a camera frame) as picture/<baseName>.jpg.
bool storeGoodsPhoto(const QImage& image, const QString& baseName, QString* error = nullptr);
