/*
 * Presents one prepared statement as a forward-only cursor that owns it and finalizes it on
 * destruction or move-assignment. The constructor notes which columns have a yes/no declared type.
 * next steps the statement and turns an engine failure into a JetError through throwEngineError.
 * value and text read the current row, converting by the stored value's type and the yes/no flags.
 * After next has returned false or thrown, atEnd_ keeps later calls from stepping again.
 */
#include "platform/jet/Cursor.h"

#include "platform/jet/EngineError.h"

#include <sqlite3.h>

#include <utility>

namespace qv::jet {

namespace {

// Expression columns have no declared type and arrive as null. Trimming and uppercasing let " bit
// " match.
bool isYesNoType(const char* declared) {
    if (!declared)
        return false;
    const QByteArray t = QByteArray(declared).trimmed().toUpper();
    return t == "BIT" || t == "YESNO" || t == "LOGICAL" || t == "LOGICAL1" || t == "BOOLEAN";
}

} // namespace

Cursor::Cursor(sqlite3* db, sqlite3_stmt* statement, const QString& file)
    : db_(db), statement_(statement), file_(file) {
    // The column count is fixed here, and fieldCount reports the size of this vector.
    const int count = sqlite3_column_count(statement_);
    yesNo_.resize(count);
    for (int i = 0; i < count; ++i)
        yesNo_[i] = isYesNoType(sqlite3_column_decltype(statement_, i));
}

Cursor::~Cursor() {
    finish();
}

// The source keeps a null statement, so its destructor finalizes nothing.
Cursor::Cursor(Cursor&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr)),
      file_(std::move(other.file_)), yesNo_(std::move(other.yesNo_)), atEnd_(other.atEnd_) {}

Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        finish();
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        file_ = std::move(other.file_);
        yesNo_ = std::move(other.yesNo_);
        atEnd_ = other.atEnd_;
    }
    return *this;
}

void Cursor::finish() {
    if (statement_)
        sqlite3_finalize(statement_);
    // Clearing the pointer makes a second call do nothing.
    statement_ = nullptr;
}

bool Cursor::next() {
    if (!statement_ || atEnd_)
        return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    // Set on both normal end and error, so a failed statement is never stepped again.
    atEnd_ = true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own error code and message only become available on reset.
    sqlite3_reset(statement_);
    // throwEngineError throws on every path, so control never falls off the end.
    throwEngineError(db_, sqlite3_extended_errcode(db_), file_);
}

int Cursor::fieldCount() const {
    return int(yesNo_.size());
}

QString Cursor::fieldName(int field) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, field));
}

bool Cursor::isNull(int field) const {
    return sqlite3_column_type(statement_, field) == SQLITE_NULL;
}

QVariant Cursor::value(int field) const {
    switch (sqlite3_column_type(statement_, field)) {
    case SQLITE_NULL:
        return QVariant();
    // The declared type picks bool and the stored value picks the number. An integer 5 in a BIT
    // column gives true.
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(statement_, field);
        if (yesNo_.at(field))
            return QVariant(v != 0);
        return QVariant(v);
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(statement_, field);
        if (yesNo_.at(field))
            return QVariant(v != 0.0);
        return QVariant(v);
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, field));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement_, field)));
    }
    // The remaining storage class is text, read as bytes with an explicit length.
    default: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, field));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(statement_, field)));
    }
    }
}

QString Cursor::text(int field) const {
    switch (sqlite3_column_type(statement_, field)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, field));
        return QString::fromUtf8(data, sqlite3_column_bytes(statement_, field));
    }
    // Whole numbers outside yes/no columns are formatted here directly. Yes/no values and floats
    // go through render.
    case SQLITE_INTEGER:
        if (!yesNo_.at(field))
            return QString::number(sqlite3_column_int64(statement_, field));
        break;
    default:
        break;
    }
    return render(value(field));
}

QString Cursor::render(const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Fifteen significant digits, so a stored 0.1 prints as 0.1, not with binary noise.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        // Each byte becomes one character.
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace qv::jet
