#pragma once
// The skin each operator chose (jxc_skin); the skins themselves are the shell's.
#include <QString>

// The operator's stored skin name; a row with fallback is added when the operator has none, and
// fallback is given for an empty name.
QString storedSkinOf(const QString& operatorName, const QString& fallback);
// The skin of the first row (what the splash shows before anyone logs in); "" when none.
QString firstStoredSkin();
// The operator's choice; every operator's when operatorName is empty.
void storeSkin(const QString& skinName, const QString& operatorName = QString());
