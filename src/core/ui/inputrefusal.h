#pragma once
// A field never cuts what is typed into it silently: a key or a paste it does not take (a letter
// in an amount, a figure past its length or decimals, a name past its length) beeps and says why
// in a hint below the field, and the field keeps what it had.
#include <QString>
#include <functional>

class QLineEdit;

// reason: the text the hint shows (asked at each refusal); without one the field's length is
// named.
void sayRefusedInput(QLineEdit* edit, std::function<QString()> reason = {});

// "最多只能输入6个字符"
QString maxLengthRefusal(int length);
