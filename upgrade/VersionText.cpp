/*
 * Puts layout version texts into forms that can be compared: NormaliseVersion upper-cases Latin
 * letters through UpperCaseLatin, drops every "V" and keeps at most three characters,
 * LeadingNumber reads the number a text starts with, and StrictNumber accepts only a text that is
 * a number as a whole. Both readers parse with the C locale, so "." is the decimal point whatever
 * the user's locale.
 */
#include "upgrade/VersionText.h"

#include <QLocale>

namespace qv::korrinth {

QString UpperCaseLatin(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return out;
}

QString NormaliseVersion(const QString& stored) {
    QString v = UpperCaseLatin(stored);
    v.remove(QLatin1Char('V'));
    if (v.size() > 3)
        v.truncate(3);
    return v;
}

double LeadingNumber(const QString& text) {
    // Longest prefix (after blanks) of the form [sign] digits [. digits] [e [sign] digits].
    int i = 0;
    const int n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const int start = i;
    auto isDigit = [&](int k) {
        return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9');
    };
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    // A sign or "." with no digit, such as "-" or "+.", reads as 0.
    if (!digits)
        return 0.0;
    int end = i;
    // An exponent counts only when a digit follows it, so "2.1e" and "2.1e+" both stop at "2.1".
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int k = i + 1;
        if (k < n && (text.at(k) == QLatin1Char('+') || text.at(k) == QLatin1Char('-')))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            end = k;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &ok);
    return ok ? value : 0.0;
}

std::optional<double> StrictNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace qv::korrinth
