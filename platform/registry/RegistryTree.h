#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::registry {

// The keys and string values below one root key, in memory. Key paths are pieces joined by '\'
// (empty pieces are dropped, so "A\\B\" is "A\B"; the empty path is the root itself); key and
// value names compare without regard to letter case and keep the case they were created with.
// The empty value name is the key's default value.
class RegistryTree {
public:
    bool hasKey(const QString& path) const;
    // Creates the key and every missing key above it.
    void createKey(const QString& path);
    // Removes the key with its values and every key below it; false when it did not exist.
    // The root itself is only emptied.
    bool deleteKey(const QString& path);

    std::optional<QString> value(const QString& path, const QString& name) const;
    // Sets the value, creating its key when missing.
    void setValue(const QString& path, const QString& name, const QString& data);
    // False when the key or value did not exist.
    bool deleteValue(const QString& path, const QString& name);

    QStringList valueNames(const QString& path) const;
    // Names of the keys right below path.
    QStringList subkeys(const QString& path) const;

    QByteArray toJson() const;
    // Reads what toJson wrote; nullopt with *error set when the bytes are not such a document.
    static std::optional<RegistryTree> fromJson(const QByteArray& bytes, QString* error);

    static QString normalizedPath(const QString& path);

private:
    struct Value {
        QString name;
        QString data;
    };
    struct Key {
        QString path;
        QMap<QString, Value> values; // by case-folded name
    };
    static QString lookupName(const QString& name) { return name.toCaseFolded(); }
    Key& ensureKey(const QString& normalized);

    QMap<QString, Value> rootValues_; // values of the root key itself
    QMap<QString, Key> keys_;         // by case-folded normalized path; the root is implicit
};

} // namespace qv::registry
