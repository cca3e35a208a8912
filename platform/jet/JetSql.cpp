/*
 * Rewrites one Jet SQL statement in a single left-to-right scan: quoted literals and [bracketed]
 * names are copied as whole spans, and only complete words outside them are examined. Words are
 * runs of letters, digits, '_' and '$', and a few keywords are replaced by the engine's forms
 * unless a dot before or after them marks them as part of a qualified name.
 */
#include "platform/jet/JetSql.h"

namespace qv::jet {

namespace {

// Letters include non-Latin ones, so a name such as 序号 is read as one word and copied unchanged.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

qsizetype skipBlanks(const QString& s, qsizetype i) {
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// Matches "(1,1)" with optional blanks; returns the index after ')' or -1.
qsizetype matchSeedStep(const QString& s, qsizetype i) {
    // Blanks may surround every token, so "( 1 , 1 )" matches as well.
    i = skipBlanks(s, i);
    if (i >= s.size() || s.at(i) != QLatin1Char('('))
        return -1;
    i = skipBlanks(s, i + 1);
    if (i >= s.size() || s.at(i) != QLatin1Char('1'))
        return -1;
    i = skipBlanks(s, i + 1);
    if (i >= s.size() || s.at(i) != QLatin1Char(','))
        return -1;
    i = skipBlanks(s, i + 1);
    if (i >= s.size() || s.at(i) != QLatin1Char('1'))
        return -1;
    i = skipBlanks(s, i + 1);
    if (i >= s.size() || s.at(i) != QLatin1Char(')'))
        return -1;
    return i + 1;
}

// Looks back over blanks, so "t. No" still counts as qualified; returns a null QChar when nothing
// has been written yet.
QChar lastNonBlank(const QString& out) {
    for (qsizetype k = out.size() - 1; k >= 0; --k) {
        if (!out.at(k).isSpace())
            return out.at(k);
    }
    return QChar();
}

} // namespace

QString translateJetSql(const QString& s) {
    QString out;
    out.reserve(s.size() + 16);
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'')) {
            // Single-quoted literal, '' inside it is a quote: copied untouched.
            qsizetype j = i + 1;
            while (j < n) {
                if (s.at(j) == QLatin1Char('\'')) {
                    // A doubled quote stays inside the literal; a literal with no closing quote
                    // runs to the end of the statement and is copied whole.
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out += QStringView(s).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"')) {
            // Double-quoted literal ("" inside it is a quote): becomes a single-quoted one.
            qsizetype j = i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == QLatin1Char('"')) {
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    ++j;
                    closed = true;
                    break;
                }
                value += s.at(j);
                ++j;
            }
            if (!closed) {
                // Leave an unterminated literal to the engine, which reports it.
                out += QStringView(s).mid(i);
                break;
            }
            // Single quotes in the value are doubled for the new delimiters: "it's" becomes
            // 'it''s'.
            value.replace(QLatin1Char('\''), QLatin1String("''"));
            out += QLatin1Char('\'') + value + QLatin1Char('\'');
            i = j;
        } else if (c == QLatin1Char('[')) {
            // An unclosed bracket copies the rest of the statement unchanged.
            const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            out += QStringView(s).mid(i, end - i);
            i = end;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            const QString word = s.mid(i, j - i);
            const QString lower = word.toLower();
            const bool qualified =
                lastNonBlank(out) == QLatin1Char('.') || (j < n && s.at(j) == QLatin1Char('.'));
            // The '*' is dropped but the blanks before it are kept, so "delete * from t" becomes
            // "delete  from t"; unlike the other words, delete is handled even when qualified.
            if (lower == QLatin1String("delete")) {
                out += word;
                const qsizetype k = skipBlanks(s, j);
                if (k < n && s.at(k) == QLatin1Char('*')) {
                    out += QStringView(s).mid(j, k - j);
                    j = k + 1;
                }
            } else if (lower == QLatin1String("autoincrement") && !qualified) {
                out += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
                // Only a seed and step of 1 are consumed; in "autoincrement(100,5)" the "(100,5)"
                // stays and is copied by the following passes, character by character.
                const qsizetype end = matchSeedStep(s, j);
                if (end > 0)
                    j = end;
            } else if ((lower == QLatin1String("true") || lower == QLatin1String("yes")) &&
                       !qualified) {
                // The comparison uses the lower-cased word, so TRUE, Yes and yes all give 1.
                out += QLatin1Char('1');
            } else if ((lower == QLatin1String("false") || lower == QLatin1String("no")) &&
                       !qualified) {
                out += QLatin1Char('0');
            } else {
                out += word;
            }
            i = j;
        } else {
            // Blanks, operators and every other character outside words, literals and brackets
            // pass through one at a time.
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace qv::jet
