#pragma once
// Amounts in Chinese capital numerals ("大写") for printed documents.
#include <QChar>
#include <QString>

// 零 壹 贰 叁 肆 伍 陆 柒 捌 玖 for "0".."9"; "" for anything else.
QString getCapitalDigit(QChar digit);
// Place name of rank r counted from the right end of the amount in fen (1 分, 2 角, 3 none,
// 4 拾, 5 佰, 6 仟, 7 万, 11 亿 ...); ranks 1 to 30.
QString getCapitalUnit(int rank);
// The amount text ("1234.5", "-12.05", "0.5", ".50") in capitals, e.g. "壹拾元伍角", "零元整".
// Decimals past the fen are dropped, not rounded. Empty text when the amount holds anything
// but digits and one point after an optional leading "-", or has more places than rank 30.
QString getCapitalAmount(const QString& amount);
