#include "script/CodePage936.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace qv::script {

namespace {

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
int sequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts in from one encoding to the other; a sequence that cannot be converted is replaced
// by one '?' and skipped (skip: how many input bytes it takes).
QByteArray convert(const char* to, const char* from, const QByteArray& in,
                   int (*skip)(const char* at, size_t left)) {
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, int(outPtr - buffer));
        if (done != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: a character without a code, or a cut sequence at the end.
        out.append('?');
        const size_t step = std::min(size_t(skip(inPtr, inLeft)), inLeft);
        inPtr += step;
        inLeft -= step;
    }
    iconv_close(cd);
    return out;
}

int skipUtf8(const char* at, size_t) {
    return sequenceLength(static_cast<unsigned char>(*at));
}

int skipGbk(const char* at, size_t left) {
    return static_cast<unsigned char>(*at) >= 0x81 && left >= 2 ? 2 : 1;
}

} // namespace

QByteArray CodePage936::encode(const QString& text) {
    return convert("GBK", "UTF-8", text.toUtf8(), skipUtf8);
}

QString CodePage936::decode(const QByteArray& bytes) {
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, skipGbk));
}

bool CodePage936::holds(char32_t codePoint) {
    if (codePoint == U'?')
        return true;
    return encode(QString::fromUcs4(&codePoint, 1)) != QByteArrayLiteral("?");
}

} // namespace qv::script
