#pragma once
// Helpers of the shell's tests: answering modal windows from the event loop, operators and
// roles in the test database, the registry of account sets.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Runs fn on the next modal window that opens while the caller is inside exec() (only on one
// with the given objectName when a name is given). Fails the test when none opens within two
// seconds.
void onNextModal(std::function<void(QWidget*)> fn, const QString& objectName = {});

// A role whose rights strings are all "0" but for the given positions ({"cggl", {11}} ...).
QString addRole(const QString& name, const QList<QPair<QString, QList<int>>>& granted);
// An operator with the stored form of password; returns its a_sn.
QString addOperator(const QString& name, const QString& password, const QString& roleSn = QStringLiteral("100001"),
                    bool disabled = false);
// Makes data/codeinfo.dll with the built-in set and adds further sets; each {code, name, file,
// default, disabled}; the registry connection is left closed.
struct TTestSet
{
    QString code;
    QString name;
    QString file;
    bool isDefault = false;
    bool disabled = false;
};
void makeRegistry(const QList<TTestSet>& extra = {});
// Copies the shipped skin files into the program folder of the test.
void copySkinFiles();
// Rows of jxc_log for the operator with the note.
int logCount(const QString& operatorName, const QString& note);
