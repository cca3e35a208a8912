#pragma once

#include <QString>

#include <stdexcept>

namespace qv {

// The failure that OptionDba's Records, MaxId, Check and XML readers pass to their caller
// (those methods report nothing themselves). description() is the text to show the user: the
// database's message, or what was wrong with the XML text or an index.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& description);
    const QString& description() const { return description_; }

private:
    QString description_;
};

} // namespace qv
