#pragma once
// Helpers of the payment requests: the scratch files of requests and replies, the random
// nonce, the signing text and the XML body. The protocol itself (fields, order, signature,
// transport) belongs to the payment dialog.
#include <QList>
#include <QPair>
#include <QString>

// Ordered name-value entries, as the payment dialog fills them.
using TNameValueList = QList<QPair<QString, QString>>;

// Writes tmp/<fileName> in the program folder (created when missing) as a UTF-8 byte-order
// mark followed by the text. Any error is ignored; a name with a folder part is not written.
void writeTmpFileUtf8(const QString& fileName, const QString& text);
// 32 characters drawn uniformly from 0-9, a-z and A-Z by the system's cryptographic source.
QString makeNonce();
// name=value of every entry in order, joined by "&"; nothing is escaped.
QString joinQueryString(const TNameValueList& entries);
// "<xml> " + "<name><![CDATA[value]]></name>" per entry + "</xml>". A value containing "]]>"
// is split over two CDATA sections, so it cannot end the section and inject elements.
QString makeXmlCdata(const TNameValueList& entries);
// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString md5Hex(const QString& text);
