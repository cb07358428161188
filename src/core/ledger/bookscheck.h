#pragma once
// Whether a database holds books that may be used as they are. A file taken from outside (a
// restore, a set moved back from a server) is checked whole before it becomes the books, and so
// is a set's own file after an unclean end (where ledgers that do not add up in a whole file are
// the user's to open anyway, see TOpenCheck):
// - the file itself (SQLite's integrity check: every page, every index against its table);
// - the running stock ledger: each row's stock before it is the stock after the row before it,
//   its stock after it is that stock with its quantity added or taken away, its stock value is its
//   average cost times its stock; each goods item's stock and average are those of its last row;
// - the partner ledger: each row's balance is the row before it with the row's amounts, and each
//   customer's and supplier's balance is that of its last row.
// A copy of a file torn by a crash (half its pages old, half new) fails here even where every page
// reads well. The checks are read-only, run on both engines and report what they found in words
// for the user.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// One thing in the ledgers that does not add up, with the first few places where it does not.
struct TBooksFinding
{
    QString what;            // "库存台帐有 3 行的结存数字与前一行接不上"
    QStringList places;      // the first few places, each named whole
    bool morePlaces = false; // there are places beyond those named

    // what, with the first named places in brackets ("（如…；…）", "……" for those left out).
    QString text(qsizetype named) const;
    QString text() const { return text(places.size()); }
};

struct TBooksCheck
{
    enum class Status {
        Sound,
        Damaged,    // the file fails SQLite's integrity check
        Unbalanced, // the ledgers do not add up
        Stopped,    // the user stopped the check
    };
    Status status = Status::Sound;
    QString problem; // what is wrong, for the user ("" when sound)
    // Unbalanced: what does not add up, in the order the problem tells it.
    QList<TBooksFinding> findings;

    bool ok() const { return status == Status::Sound; }
    // The findings whole, one to a line, as the problem tells them after its first line.
    QString findingsText() const;
    // The findings in at most room characters, none cut off in the middle: the first always (with
    // as many of its places as fit), the others while they fit whole.
    QString findingsIn(qsizetype room) const;
};

// The whole check of the books on db (the file's integrity on SQLite only, then the ledgers).
TBooksCheck checkBooks(const QSqlDatabase& db);
// The ledgers alone.
TBooksCheck checkLedgers(const QSqlDatabase& db);

// What the program shows while a check runs (it takes seconds on a book of a million rows): a
// text and how far the check is (0 to 100); -1 when it is over. Returning false stops the check.
// The application installs a progress window; without one nothing is shown.
using TLongCheckView = std::function<bool(const QString& text, int percent)>;
// Installs view; returns the view it replaces.
TLongCheckView setLongCheckView(TLongCheckView view);
