/*
 * Wraps OpenCC's C interface. OpenedConverter opens one configuration file from QV_OPENCC_DIR,
 * converts UTF-8 text through it and closes it when destroyed. convert keeps one function-local
 * static converter per direction, so each configuration is opened on its first use only. An empty
 * text is returned unchanged without opening either converter.
 */
#include "script/ChineseConverter.h"

#include <opencc/opencc.h>

namespace qv::script {

namespace {

class OpenedConverter {
public:
    explicit OpenedConverter(const char* config)
        : handle_(opencc_open((QStringLiteral(QV_OPENCC_DIR "/") + QLatin1String(config))
                                  .toLocal8Bit()
                                  .constData())) {}
    ~OpenedConverter() {
        if (isOpen())
            opencc_close(handle_);
    }
    OpenedConverter(const OpenedConverter&) = delete;
    OpenedConverter& operator=(const OpenedConverter&) = delete;

    // opencc_open signals failure with (opencc_t)-1. Because the converter is static, a failed
    // open stays failed, and every later convert returns nullopt.
    bool isOpen() const { return handle_ != reinterpret_cast<opencc_t>(-1); }
    std::optional<QString> convert(const QString& text) const {
        if (!isOpen())
            return std::nullopt;
        const QByteArray utf8 = text.toUtf8();
        char* converted = opencc_convert_utf8(handle_, utf8.constData(), size_t(utf8.size()));
        if (!converted)
            return std::nullopt;
        // The result is copied into a QString before the library's buffer is freed.
        QString result = QString::fromUtf8(converted);
        opencc_convert_utf8_free(converted);
        return result;
    }

private:
    opencc_t handle_;
};

} // namespace

std::optional<QString> ChineseConverter::convert(const QString& text, Direction direction) {
    if (text.isEmpty())
        return text;
    if (direction == ToSimplified) {
        static const OpenedConverter toSimplified("t2s.json");
        return toSimplified.convert(text);
    }
    static const OpenedConverter toTraditional("s2t.json");
    return toTraditional.convert(text);
}

} // namespace qv::script
