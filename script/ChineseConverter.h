#pragma once

#include <QString>

#include <optional>

namespace qv::script {

// Simplified and Traditional Chinese characters through OpenCC (phrase-aware). The converters
// are opened on first use and kept for the library's life.
class ChineseConverter {
public:
    enum Direction { ToSimplified, ToTraditional };
    // nullopt when the converter cannot be opened or the conversion fails.
    static std::optional<QString> convert(const QString& text, Direction direction);
};

} // namespace qv::script
