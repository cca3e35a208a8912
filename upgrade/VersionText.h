#pragma once

#include <QString>

#include <optional>

// Layout version texts as the version table and the caller give them.
namespace qv::korrinth {

// Letters a to z made upper case; every other character (also non-Latin letters) kept.
QString UpperCaseLatin(const QString& text);

// The form in which a stored version is compared: upper case, every "V" removed, cut to its
// first three characters ("v2.1" and "V2.1" -> "2.1", "2.15" -> "2.1", "2.20" -> "2.2").
QString NormaliseVersion(const QString& stored);

// The leading number of a text, 0 when it has none ("2.20" -> 2.2, "2.1x" -> 2.1, "x" -> 0).
double LeadingNumber(const QString& text);

// The text as a whole read as a number; nothing when it is not one.
std::optional<double> StrictNumber(const QString& text);

} // namespace qv::korrinth
