/*
 * Splits an OLE DB style connection text into key=value pieces at each ';' and keeps only the
 * provider check, the data source and the password; build and quoteValue write text in the form
 * that parse reads back. parse walks the text one piece at a time. When a data source value opens
 * with a double quote, readQuoted reads it across any ';' inside it. The end of that piece is then
 * moved to the first non-blank after the closing quote, so scanning resumes past the real
 * separator.
 */
#include "platform/jet/ConnectionText.h"

#include "platform/jet/JetError.h"

namespace qv::jet {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads a value in double quotes starting at `at` (the opening quote); a doubled quote inside
// stands for one. Leaves `at` after the closing quote; throws when the quote is never closed.
QString readQuoted(const QString& text, qsizetype& at) {
    // Example: the text "a""b";x with at on the first quote yields a"b and leaves at on the ';'.
    QString value;
    for (++at; at < text.size(); ++at) {
        if (text.at(at) != QLatin1Char('"')) {
            value += text.at(at);
            continue;
        }
        if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('"')) {
            value += QLatin1Char('"');
            ++at;
            continue;
        }
        // Steps past the closing quote so the caller sees what follows it.
        ++at;
        return value;
    }
    throw JetError(JetError::BadConnectionText, QStringLiteral("连接字符串中的引号没有成对出现。"));
}

} // namespace

ConnectionText ConnectionText::parse(const QString& text) {
    ConnectionText result;
    bool haveSource = false;
    qsizetype at = 0;
    // The condition uses <= so that the last piece, which has no ';' after it, is still read. For
    // "a=1;b=2" the pieces end at 3 and then at 7, and at stops at 8.
    while (at <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char(';'), at);
        if (end < 0)
            end = text.size();
        const qsizetype eq = text.indexOf(QLatin1Char('='), at);
        // A piece with no '=' before its ';' is skipped whole, e.g. "Persist;Data Source=x".
        if (eq < 0 || eq > end) {
            at = end + 1;
            continue;
        }
        // Only the key is trimmed and lowercased. The value keeps its blanks, so " pw" stays a
        // password with a leading blank.
        const QString key = text.mid(at, eq - at).trimmed().toLower();
        QString value = text.mid(eq + 1, end - eq - 1);
        if (key == QLatin1String("data source")) {
            // A path holding ';' or '"' comes in double quotes, as ADO writes such values.
            qsizetype quote = eq + 1;
            while (quote < text.size() && isBlank(text.at(quote)))
                ++quote;
            if (quote < text.size() && text.at(quote) == QLatin1Char('"')) {
                value = readQuoted(text, quote);
                while (quote < text.size() && isBlank(text.at(quote)))
                    ++quote;
                // After a closing quote only blanks may come before the ';' or the end.
                if (quote < text.size() && text.at(quote) != QLatin1Char(';'))
                    throw JetError(JetError::BadConnectionText,
                                   QStringLiteral("连接字符串中引号后面有多余的字符。"));
                // For Data Source="a;b.mdb";Password=p, end lands on the ';' after the quote, so
                // the next piece starts at Password.
                end = quote;
            }
        }
        if (key == QLatin1String("provider")) {
            if (!value.trimmed().startsWith(QLatin1String("microsoft.jet.oledb"),
                                            Qt::CaseInsensitive))
                throw JetError(JetError::BadConnectionText,
                               QStringLiteral("找不到提供程序“%1”。").arg(value.trimmed()));
        } else if (key == QLatin1String("data source")) {
            // A repeated key overwrites the earlier value, so the last one wins.
            result.dataSource = value;
            haveSource = true;
        } else if (key == QLatin1String("jet oledb:database password")) {
            result.password = value;
        }
        at = end + 1;
    }
    // A data source made only of blanks counts as missing.
    if (!haveSource || result.dataSource.trimmed().isEmpty())
        throw JetError(JetError::BadConnectionText,
                       QStringLiteral("连接字符串中没有指定数据库文件。"));
    return result;
}

QString ConnectionText::quoteValue(const QString& value) {
    // Example: a"b becomes "a""b", and a;b becomes "a;b".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ConnectionText::build(const QString& path, const QString& password) {
    return QStringLiteral("Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=") + quoteValue(path) +
           QStringLiteral(";Jet OLEDB:database Password=") + password;
}

} // namespace qv::jet
