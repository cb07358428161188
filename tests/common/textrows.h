#pragma once
// Rows of texts as the workbook tests write and compare them.
#include <QList>
#include <QStringList>
#include <initializer_list>
#include <string>

// A list of texts from UTF-8 literals: L({"编号", "名称"}).
QStringList L(std::initializer_list<const char*> items);
// Rows one a line, "[a|b|c]", for a failure message.
std::string show(const QList<QStringList>& rows);
