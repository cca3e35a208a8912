/*
 * Parses the number typed text begins with and rounds it to a 32-bit whole number. Every blank is
 * dropped first; then either an &H/&O whole number is read digit by digit, or the longest decimal
 * prefix is collected and handed to strtod.
 */
#include "backup/ui/IntervalText.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

bool isSkipped(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitIn(QChar c, int radix) {
    int digit = -1;
    if (isDigit(c))
        digit = c.unicode() - '0';
    else if (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
        digit = c.toLower().unicode() - 'a' + 10;
    // Hex letters yield 10 to 15 whatever the radix, so this test rejects them in octal, as it
    // does 8 and 9.
    return digit < radix ? digit : -1;
}

double readRadix(const QString& s, int from, int radix) {
    double value = 0;
    for (int i = from; i < s.size(); ++i) {
        const int digit = digitIn(s.at(i), radix);
        // Reading stops at the first invalid digit: "&H1G" reads 1 and "&O79" reads 7.
        if (digit < 0)
            break;
        value = value * radix + digit;
    }
    return value;
}

} // namespace

double ReadLeadingNumber(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isSkipped(c))
            s.append(c);
    }

    // Blanks are already gone, so "1 2" reads as 12 and "& H10" as 16; an & followed by any other
    // letter reads 0.
    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        if (kind == QLatin1Char('H'))
            return readRadix(s, 2, 16);
        if (kind == QLatin1Char('O'))
            return readRadix(s, 2, 8);
        return 0;
    }

    // Collect the longest prefix that forms a number, in the C locale's form.
    QByteArray number;
    int i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        number.append(char(s.at(i++).toLatin1()));
    int mantissaDigits = 0;
    while (i < s.size() && isDigit(s.at(i))) {
        number.append(char(s.at(i++).toLatin1()));
        ++mantissaDigits;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        number.append('.');
        ++i;
        while (i < s.size() && isDigit(s.at(i))) {
            number.append(char(s.at(i++).toLatin1()));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0;
    // A D also starts an exponent and is written as e for strtod; a marker without digits is
    // dropped, so "2e" reads 2 and "-3.5d2" reads -350.
    if (i < s.size() && QStringLiteral("eEdD").contains(s.at(i))) {
        int j = i + 1;
        QByteArray exponent("e");
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            exponent.append(char(s.at(j++).toLatin1()));
        int exponentDigits = 0;
        while (j < s.size() && isDigit(s.at(j))) {
            exponent.append(char(s.at(j++).toLatin1()));
            ++exponentDigits;
        }
        if (exponentDigits > 0)
            number.append(exponent);
    }
    return std::strtod(number.constData(), nullptr);
}

std::optional<qint32> RoundHalfEvenToInt32(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const int previous = std::fegetround();
    // Nearest mode makes nearbyint round halves to even, 2.5 to 2 and 3.5 to 4; the caller's mode
    // is put back afterwards.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    // Checked on the rounded value, so 2147483647.4 fits while 2147483647.5 rounds to 2147483648
    // and gives nothing.
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

} // namespace qv
