/*
 * Holds one root's keys and values in memory and converts them to and from the JSON store
 * document. Each public method first normalizes the path and folds its case, then looks it up in
 * keys_. The root key is never stored in keys_; its values live in rootValues_, so each method
 * branches on the empty path. Keys are added only through ensureKey, which adds missing parents
 * before the child, so keys_ never holds a key without its chain. toJson writes the root as an
 * entry with an empty path, then every key; fromJson rebuilds the tree through createKey and
 * setValue, so the same rules apply on load.
 */
#include "platform/registry/RegistryTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qv::registry {

namespace {
// fromJson rejects any document whose "format" differs, so some other JSON file in the folder is
// reported as not a store.
const QLatin1String kFormat("Quorvel registry");
// Only this exact number loads; a missing or non-number version reads as -1 and is rejected too.
constexpr int kVersion = 1;
} // namespace

// Example: "\A\\B\" splits into "A" and "B" and joins back to "A\B"; a path made only of
// backslashes becomes empty, the root.
QString RegistryTree::normalizedPath(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// Expects an already normalized path; an existing key is returned as is, so its stored path keeps
// the case it was first created with.
RegistryTree::Key& RegistryTree::ensureKey(const QString& normalized) {
    const QString folded = lookupName(normalized);
    auto it = keys_.find(folded);
    if (it != keys_.end())
        return *it;
    // Parents first, so that every key's chain of keys exists.
    const int cut = normalized.lastIndexOf(QLatin1Char('\\'));
    // A top-level key has no backslash (cut is -1), which ends the recursion; normalized paths
    // never start with '\', so cut is never 0. Example: "A\B\C" ensures "A\B", which ensures "A".
    if (cut > 0)
        ensureKey(normalized.left(cut));
    Key key;
    key.path = normalized;
    return *keys_.insert(folded, key);
}

bool RegistryTree::hasKey(const QString& path) const {
    const QString normalized = normalizedPath(path);
    // The empty path is the root, which always exists.
    return normalized.isEmpty() || keys_.contains(lookupName(normalized));
}

void RegistryTree::createKey(const QString& path) {
    const QString normalized = normalizedPath(path);
    if (!normalized.isEmpty()) // the root always exists
        ensureKey(normalized);
}

bool RegistryTree::deleteKey(const QString& path) {
    const QString folded = lookupName(normalizedPath(path));
    // Deleting the root empties the whole tree and reports true, since the root itself cannot be
    // removed.
    if (folded.isEmpty()) {
        keys_.clear();
        rootValues_.clear();
        return true;
    }
    if (!keys_.contains(folded))
        return false;
    // The trailing backslash makes deleting "A\B" also remove "A\B\C" but not the sibling "A\BC".
    const QString below = folded + QLatin1Char('\\');
    // erase returns the following iterator, so the loop advances by hand only when nothing was
    // erased.
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it.key() == folded || it.key().startsWith(below))
            it = keys_.erase(it);
        else
            ++it;
    }
    return true;
}

std::optional<QString> RegistryTree::value(const QString& path, const QString& name) const {
    const QString folded = lookupName(normalizedPath(path));
    // Starts at the root's values and switches to the key's own values only for a non-empty path;
    // a missing key gives nullopt, just like a missing value.
    const QMap<QString, Value>* values = &rootValues_;
    if (!folded.isEmpty()) {
        auto key = keys_.constFind(folded);
        if (key == keys_.constEnd())
            return std::nullopt;
        values = &key->values;
    }
    auto found = values->constFind(lookupName(name));
    if (found == values->constEnd())
        return std::nullopt;
    return found->data;
}

void RegistryTree::setValue(const QString& path, const QString& name, const QString& data) {
    const QString normalized = normalizedPath(path);
    QMap<QString, Value>& values =
        normalized.isEmpty() ? rootValues_ : ensureKey(normalized).values;
    Value& value = values[lookupName(name)];
    // A fresh entry made by operator[] has a null name. A null argument is stored as "" so the
    // default value is not taken as fresh on the next call. The name is therefore set once:
    // setting "Foo" and then "FOO" keeps the name "Foo" with the new data.
    if (value.name.isNull())
        value.name = name.isNull() ? QStringLiteral("") : name;
    value.data = data;
}

bool RegistryTree::deleteValue(const QString& path, const QString& name) {
    const QString folded = lookupName(normalizedPath(path));
    QMap<QString, Value>* values = &rootValues_;
    if (!folded.isEmpty()) {
        auto key = keys_.find(folded);
        if (key == keys_.end())
            return false;
        values = &key->values;
    }
    // remove returns how many entries went, which is 0 when the folded name was absent.
    return values->remove(lookupName(name)) > 0;
}

QStringList RegistryTree::valueNames(const QString& path) const {
    const QString folded = lookupName(normalizedPath(path));
    const QMap<QString, Value>* values = &rootValues_;
    if (!folded.isEmpty()) {
        auto key = keys_.constFind(folded);
        if (key == keys_.constEnd())
            return {};
        values = &key->values;
    }
    QStringList names;
    // Names come out in the order of their folded form, each with the case it was created with.
    for (const Value& value : *values)
        names << value.name;
    return names;
}

QStringList RegistryTree::subkeys(const QString& path) const {
    const QString folded = lookupName(normalizedPath(path));
    // For the root the prefix is empty, so every key is examined and only those without a further
    // backslash count.
    const QString prefix = folded.isEmpty() ? QString() : folded + QLatin1Char('\\');
    QStringList names;
    for (const Key& key : keys_) {
        const QString keyFolded = lookupName(key.path);
        if (!keyFolded.startsWith(prefix))
            continue;
        // The rest is cut from the stored path so that names keep their case.
        const QString rest = key.path.mid(prefix.size());
        // Under "A", the key "A\B" yields "B"; "A\B\C" leaves "B\C" and is skipped as deeper.
        if (!rest.isEmpty() && !rest.contains(QLatin1Char('\\')))
            names << rest;
    }
    return names;
}

namespace {
QJsonArray valuesToJson(const QList<QPair<QString, QString>>& values) {
    QJsonArray array;
    for (const auto& value : values)
        array.append(QJsonObject{{QStringLiteral("name"), value.first},
                                 {QStringLiteral("data"), value.second}});
    return array;
}
} // namespace

QByteArray RegistryTree::toJson() const {
    auto listOf = [](const QMap<QString, Value>& values) {
        QList<QPair<QString, QString>> list;
        for (const Value& value : values)
            list.append({value.name, value.data});
        return list;
    };
    QJsonArray keys;
    // The root's values go first as an entry with an empty path; on load, setValue's empty-path
    // branch puts them back into rootValues_.
    keys.append(QJsonObject{{QStringLiteral("path"), QString()},
                            {QStringLiteral("values"), valuesToJson(listOf(rootValues_))}});
    for (const Key& key : keys_)
        keys.append(QJsonObject{{QStringLiteral("path"), key.path},
                                {QStringLiteral("values"), valuesToJson(listOf(key.values))}});
    const QJsonObject document{{QStringLiteral("format"), kFormat},
                               {QStringLiteral("version"), kVersion},
                               {QStringLiteral("keys"), keys}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

std::optional<RegistryTree> RegistryTree::fromJson(const QByteArray& bytes, QString* error) {
    // Sets *error only when a pointer was given, and always yields nullopt.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A syntax error is reported with the byte offset where parsing stopped.
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("不是有效的注册表文件（第 %1 字节：%2）")
                        .arg(parseError.offset)
                        .arg(parseError.errorString()));
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QStringLiteral("format")).toString() != kFormat)
        return fail(QStringLiteral("不是注册表文件"));
    if (object.value(QStringLiteral("version")).toInt(-1) != kVersion)
        return fail(QStringLiteral("注册表文件版本不受支持"));
    const QJsonValue keys = object.value(QStringLiteral("keys"));
    if (!keys.isArray())
        return fail(QStringLiteral("注册表文件缺少键列表"));

    RegistryTree tree;
    for (const QJsonValue& keyValue : keys.toArray()) {
        const QJsonObject key = keyValue.toObject();
        const QJsonValue path = key.value(QStringLiteral("path"));
        const QJsonValue values = key.value(QStringLiteral("values"));
        // Any malformed key entry fails the whole load, so a partly read tree is never returned.
        if (!keyValue.isObject() || !path.isString() || !values.isArray())
            return fail(QStringLiteral("注册表文件中有损坏的键"));
        // Created before its values so that a key listed with no values still exists after
        // loading.
        tree.createKey(path.toString());
        for (const QJsonValue& entry : values.toArray()) {
            const QJsonValue name = entry.toObject().value(QStringLiteral("name"));
            const QJsonValue data = entry.toObject().value(QStringLiteral("data"));
            if (!entry.isObject() || !name.isString() || !data.isString())
                return fail(QStringLiteral("注册表文件中有损坏的值"));
            tree.setValue(path.toString(), name.toString(), data.toString());
        }
    }
    return tree;
}

} // namespace qv::registry
