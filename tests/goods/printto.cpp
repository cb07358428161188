/*
 * Makes GoogleTest show a QString quoted, as UTF-8 text, in failure output.
 */
#include <QString>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
