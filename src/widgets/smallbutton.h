#pragma once
// The small buttons beside an edit: "…" that opens a file or folder dialog, "▼" that drops a
// menu. The skins give them little padding (QPushButton[small="true"]) and their width follows
// the font, so their one sign always shows whole.
class QAbstractButton;
class QPushButton;

inline constexpr const char* kBrowseSign = "…";
inline constexpr const char* kMenuSign = "▼";

// Makes b such a button (its text stays as set).
void makeSmallButton(QPushButton* b);

// The "▼" of a period beside its two dates: the mouse's way to the date menu. It is no Tab
// stop: Tab goes from one date to the other and on (a click leaves the focus where it was).
void makeDateMenuButton(QAbstractButton* b);
