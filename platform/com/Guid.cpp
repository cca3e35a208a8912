/*
 * Converts identifiers between the braced text form and Guid's four fields, and compares them
 * field by field. parse accepts only the exact 8-4-4-4-12 hex pattern, and toString writes that
 * same pattern in upper case.
 */
#include "platform/com/Com.h"

#include <QRegularExpression>

namespace qv::com {

std::optional<Guid> Guid::parse(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\{([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-(["
                       "0-9A-Fa-f]{12})\\}$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Guid guid;
    guid.data1 = match.captured(1).toUInt(nullptr, 16);
    guid.data2 = quint16(match.captured(2).toUShort(nullptr, 16));
    guid.data3 = quint16(match.captured(3).toUShort(nullptr, 16));
    // The last two groups give sixteen hex digits, read two at a time into data4: "C000" and
    // "000000000046" give C0, 00, 00, 00, 00, 00, 00, 46.
    const QString tail = match.captured(4) + match.captured(5);
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = quint8(tail.mid(i * 2, 2).toUShort(nullptr, 16));
    return guid;
}

QString Guid::toString() const {
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(data1, 8, 16, QLatin1Char('0'))
                       .arg(data2, 4, 16, QLatin1Char('0'))
                       .arg(data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        // The dash after the second byte restores the 4-12 split of the text form.
        if (i == 2)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
    }
    text += QLatin1Char('}');
    return text.toUpper();
}

bool Guid::isNull() const {
    // Null means every field is zero, as in a default Guid.
    return *this == Guid();
}

bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}

Guid iidIUnknown() {
    // Parsed on each call; the literal matches the pattern, so the optional always holds a value.
    return *Guid::parse(QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
}

Guid iidIClassFactory() {
    return *Guid::parse(QStringLiteral("{00000001-0000-0000-C000-000000000046}"));
}

} // namespace qv::com
