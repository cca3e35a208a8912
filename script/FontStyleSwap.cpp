/*
 * Converts text between Chinese scripts as it looks through code page 936. mapThroughCodePage
 * encodes the text, writes the code-page form back into the caller's string and cuts the bytes at
 * the first NUL. It then runs the mapping on the decoded result and lays the mapping's encoding
 * over a blank buffer of the same byte length. encodeMapped keeps a source character wherever the
 * mapping produced one the code page lacks. The two public methods differ only in the OpenCC
 * direction they pass.
 */
#include "script/FontStyleSwap.h"

#include "script/ChineseConverter.h"
#include "script/CodePage936.h"

#include <QList>

namespace qv::script {

namespace {

// The mapping works inside the code page, so a character it produces that the code page cannot
// hold keeps its source character when the two line up one to one.
QByteArray encodeMapped(const QString& source, const QString& mapped) {
    const QList<uint> from = source.toUcs4();
    QList<uint> to = mapped.toUcs4();
    // Characters can be paired by position only when the counts match. With 3 and 3 code points,
    // each mapped character without a code gets its source character back; otherwise the mapped
    // text is encoded whole, with '?' for every missing code.
    if (from.size() == to.size()) {
        for (qsizetype i = 0; i < to.size(); ++i)
            if (!CodePage936::holds(char32_t(to[i])))
                to[i] = from[i];
        return CodePage936::encode(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(to.constData()), to.size()));
    }
    return CodePage936::encode(mapped);
}

} // namespace

QString FontStyleSwap::mapThroughCodePage(QString& text, const Mapping& mapping) {
    QByteArray bytes = CodePage936::encode(text);
    text = CodePage936::decode(bytes);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const qsizetype n = bytes.size();
    // The buffer stays n bytes long whatever the mapping does: a 4-byte source with a 2-byte
    // result ends in two spaces.
    QByteArray buffer(n, ' ');
    const QString source = CodePage936::decode(bytes);
    const std::optional<QString> mapped = mapping ? mapping(source) : std::nullopt;
    if (mapped) {
        const QByteArray result = encodeMapped(source, *mapped);
        if (result.size() <= n)
            buffer.replace(0, result.size(), result);
    }
    return CodePage936::decode(buffer);
}

QString FontStyleSwap::FontOldtoNew(QString& OldStr) {
    return mapThroughCodePage(OldStr, [](const QString& text) {
        return ChineseConverter::convert(text, ChineseConverter::ToSimplified);
    });
}

QString FontStyleSwap::FontNewtoOld(QString& NewStr) {
    return mapThroughCodePage(NewStr, [](const QString& text) {
        return ChineseConverter::convert(text, ChineseConverter::ToTraditional);
    });
}

} // namespace qv::script
