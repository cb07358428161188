#pragma once
// Helpers for the tests that talk to a small server of their own on 127.0.0.1: a throw-away
// certificate made at run time, and a python3 server script started until it names its port.
#include <QProcess>
#include <QString>
#include <QStringList>

// Makes a self-signed certificate for 127.0.0.1 (valid one day) and its key in dir with openssl.
// Empty when done, else why not (openssl missing ...).
QString makeLocalCertificate(const QString& dir, QString* certFile, QString* keyFile);

// Starts python3 with the script and arguments and waits (at most 10 s) for the line "PORT <n>"
// it prints once it listens. Empty when it runs, else why not; *port receives the port.
QString startLocalServer(QProcess& process, const QString& script, const QStringList& args, int* port);

// Ends a server started by startLocalServer: closes its input, then kills it after 2 s.
void stopLocalServer(QProcess& process);
