#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::jet {

// A forward-only result set of one statement. It must not outlive its Connection.
//
// Values are given as Jet gives them: whole numbers as qint64, other numbers as double, texts as
// QString, columns declared yes/no (BIT, YESNO, LOGICAL, BOOLEAN) as bool, and NULL as a null
// QVariant (distinct from an empty QString). text() renders a value the way a Jet client shows
// it: decimal whole numbers, True/False, NULL as the empty text.
class Cursor {
public:
    Cursor() = default;
    Cursor(sqlite3* db, sqlite3_stmt* statement, const QString& file);
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Moves to the next row; false at the end. Throws JetError.
    bool next();
    int fieldCount() const;
    QString fieldName(int field) const;
    QVariant value(int field) const;
    bool isNull(int field) const;
    QString text(int field) const;

    static QString render(const QVariant& value);

private:
    void finish();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QString file_;
    QVector<bool> yesNo_;
    bool atEnd_ = false;
};

} // namespace qv::jet
