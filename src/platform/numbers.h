#pragma once
#include <QString>

// Number rules the player's settings and time texts rely on.
namespace num {

// The number at the start of a text, as BASIC's Val reads it: leading blanks
// skipped, optional sign, digits with at most one decimal point, an optional
// exponent; anything else ends the number. "2abc" -> 2, "" -> 0, "x" -> 0.
double val(const QString &text);

// Rounds to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4),
// as BASIC's CInt/CLng and integer assignment do. Not qRound.
long long roundHalfEven(double value);

// roundHalfEven, clamped into the 32-bit range.
int roundHalfEvenInt(double value);

} // namespace num
