#pragma once

#include <QByteArray>
#include <QString>

namespace qv::script {

// The system's ANSI code page of a Simplified-Chinese system (code page 936, GBK), as the
// classic text calls see text.
class CodePage936 {
public:
    // A character that the code page cannot hold becomes '?', as the system's conversion does.
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);
    // True when the character (a code point) has a code in the code page.
    static bool holds(char32_t codePoint);
};

} // namespace qv::script
