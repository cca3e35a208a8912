#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How the job editor reads a typed number (the interval, the record number).
namespace qv {

// The number the text begins with. Blanks, tabs and line feeds are skipped wherever they stand;
// then an optional sign, digits, a decimal point with digits and an exponent, or "&H"/"&O" with a
// hexadecimal or octal whole number. Reading stops at the first character that cannot continue
// the number; a text that does not begin with one reads as 0.
double ReadLeadingNumber(const QString& text);

// The value rounded to the nearest whole number, halves to the even neighbour; nothing when the
// result is not finite or does not fit a signed 32-bit number.
std::optional<qint32> RoundHalfEvenToInt32(double value);

} // namespace qv
