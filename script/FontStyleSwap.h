#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qv::script {

// The conversion class: text between Traditional ("old") and Simplified ("new") characters,
// seen through the ANSI code page as the classic mapping call sees it. Korrinth offers it as its
// creatable class FontSwap (FontSwapObject); in Zeltap it stays private.
class FontStyleSwap {
public:
    // The text in Simplified characters. OldStr comes back as the code page holds it.
    QString FontOldtoNew(QString& OldStr);
    // The text in Traditional characters. NewStr comes back as the code page holds it.
    QString FontNewtoOld(QString& NewStr);

    using Mapping = std::function<std::optional<QString>(const QString&)>;
    // The byte-level round trip both methods share: text goes into code page 936 (a character
    // without a code there becomes '?', in text as well), up to its first NUL that is n bytes;
    // mapping's result fills an n-byte buffer of blanks and the whole buffer comes back. A failing
    // mapping, or one whose result does not fit in n bytes, leaves the n blanks.
    static QString mapThroughCodePage(QString& text, const Mapping& mapping);
};

} // namespace qv::script
