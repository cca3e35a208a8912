#include "platform/registry/RegistryStore.h"

#include "platform/registry/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace qv::registry {

namespace {

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Taken only while a change is read, made and written; a lock left by a crashed process is
// stale after a few seconds and broken.
constexpr int kLockWaitMs = 3000;
constexpr int kStaleLockMs = 10000;

Result noRoot() {
    return Result::failure(Status::NoRoot, QStringLiteral("未指定注册表根键"));
}

} // namespace

RegistryStore::RegistryStore()
    : folder_(defaultFolder()), userAutostart_(defaultUserAutostartFolder()),
      systemAutostart_(defaultSystemAutostartFolder()) {}

RegistryStore::RegistryStore(const QString& folder)
    : folder_(folder), userAutostart_(defaultUserAutostartFolder()),
      systemAutostart_(defaultSystemAutostartFolder()) {}

QString RegistryStore::defaultFolder() {
    const QString dir = qEnvironmentVariable("QV_REGISTRY_DIR");
    if (!dir.isEmpty())
        return dir;
    return configHome() + QStringLiteral("/Quorvel/registry");
}

QString RegistryStore::defaultUserAutostartFolder() {
    const QString own = qEnvironmentVariable("QV_AUTOSTART_DIR");
    if (!own.isEmpty())
        return own;
    const QString privateStore = qEnvironmentVariable("QV_REGISTRY_DIR");
    if (!privateStore.isEmpty())
        return privateStore + QStringLiteral("/autostart");
    return configHome() + QStringLiteral("/autostart");
}

QString RegistryStore::defaultSystemAutostartFolder() {
    const QString own = qEnvironmentVariable("QV_SYSTEM_AUTOSTART_DIR");
    if (!own.isEmpty())
        return own;
    const QString privateStore = qEnvironmentVariable("QV_REGISTRY_DIR");
    if (!privateStore.isEmpty())
        return privateStore + QStringLiteral("/autostart-system");
    const QStringList dirs =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString first = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first();
    return first + QStringLiteral("/autostart");
}

QString RegistryStore::fileOf(Root root) const {
    return QDir(folder_).filePath(rootName(root) + QStringLiteral(".json"));
}

QString RegistryStore::autostartFolderOf(Root root) const {
    return root == Root::LocalMachine ? systemAutostart_ : userAutostart_;
}

Result RegistryStore::load(Root root, RegistryTree* tree) const {
    QFile file(fileOf(root));
    if (!file.exists()) {
        *tree = RegistryTree();
        return Result::success();
    }
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(
            Status::Refused,
            QStringLiteral("无法读取注册表文件“%1”：%2").arg(file.fileName(), file.errorString()));
    QString why;
    std::optional<RegistryTree> loaded = RegistryTree::fromJson(file.readAll(), &why);
    if (!loaded)
        return Result::failure(
            Status::Corrupt, QStringLiteral("注册表文件“%1”已损坏：%2").arg(file.fileName(), why));
    *tree = std::move(*loaded);
    return Result::success();
}

Result RegistryStore::save(Root root, const RegistryTree& tree) {
    QSaveFile file(fileOf(root));
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(tree.toJson()) < 0 || !file.commit())
        return Result::failure(
            Status::Refused,
            QStringLiteral("无法写入注册表文件“%1”：%2").arg(file.fileName(), file.errorString()));
    return Result::success();
}

Result RegistryStore::read(Root root, RegistryTree* tree) const {
    return load(root, tree);
}

Result RegistryStore::edit(Root root, const std::function<bool(RegistryTree&)>& change) {
    if (!QDir().mkpath(folder_))
        return Result::failure(Status::Refused,
                               QStringLiteral("无法创建注册表文件夹“%1”").arg(folder_));
    QLockFile lock(QDir(folder_).filePath(QStringLiteral(".lock")));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs))
        return Result::failure(Status::Refused,
                               lock.error() == QLockFile::LockFailedError
                                   ? QStringLiteral("注册表正被另一进程使用")
                                   : QStringLiteral("无法锁定注册表文件夹“%1”").arg(folder_));
    RegistryTree tree;
    Result loaded = load(root, &tree);
    if (!loaded.ok())
        return loaded;
    if (!change(tree))
        return Result::success();
    return save(root, tree);
}

Result RegistryStore::value(Root root, const QString& keyPath, const QString& name,
                            QString* data) const {
    RegistryTree tree;
    Result loaded = load(root, &tree);
    if (!loaded.ok())
        return loaded;
    const std::optional<QString> found = tree.value(keyPath, name);
    if (!found)
        return Result::failure(Status::NotFound, QStringLiteral("注册表值不存在"));
    if (data)
        *data = *found;
    return Result::success();
}

Result RegistryStore::setValue(Root root, const QString& keyPath, const QString& name,
                               const QString& data) {
    const bool autostart = AutostartEntry::isAutostartValue(root, keyPath, name);
    if (autostart) {
        // The desktop entry first: a refused entry leaves the stored value as it was.
        Result entry = AutostartEntry::write(autostartFolderOf(root), data);
        if (!entry.ok())
            return entry;
    }
    Result stored = edit(root, [&](RegistryTree& tree) {
        tree.setValue(keyPath, name, data);
        return true;
    });
    if (!stored.ok() && autostart) {
        // Put the desktop back in line with what the store still holds.
        QString previous;
        if (value(root, keyPath, name, &previous).ok())
            AutostartEntry::write(autostartFolderOf(root), previous);
        else
            AutostartEntry::remove(autostartFolderOf(root));
    }
    return stored;
}

Result RegistryStore::deleteValue(Root root, const QString& keyPath, const QString& name) {
    if (AutostartEntry::isAutostartValue(root, keyPath, name)) {
        Result entry = AutostartEntry::remove(autostartFolderOf(root));
        if (!entry.ok())
            return entry;
    }
    bool existed = false;
    Result stored = edit(root, [&](RegistryTree& tree) {
        existed = tree.deleteValue(keyPath, name);
        return existed;
    });
    if (stored.ok() && !existed)
        return Result::failure(Status::NotFound, QStringLiteral("注册表值不存在"));
    return stored;
}

Result RegistryStore::keyExists(Root root, const QString& keyPath) const {
    RegistryTree tree;
    Result loaded = load(root, &tree);
    if (!loaded.ok())
        return loaded;
    if (!tree.hasKey(keyPath))
        return Result::failure(Status::NotFound, QStringLiteral("注册表键不存在"));
    return Result::success();
}

Result RegistryStore::createKey(Root root, const QString& keyPath) {
    return edit(root, [&](RegistryTree& tree) {
        if (tree.hasKey(keyPath))
            return false;
        tree.createKey(keyPath);
        return true;
    });
}

Result RegistryStore::deleteKey(Root root, const QString& keyPath) {
    bool existed = false;
    Result stored = edit(root, [&](RegistryTree& tree) {
        existed = tree.deleteKey(keyPath);
        return existed;
    });
    if (stored.ok() && !existed)
        return Result::failure(Status::NotFound, QStringLiteral("注册表键不存在"));
    return stored;
}

Result RegistryStore::value(int selector, const QString& keyPath, const QString& name,
                            QString* data) const {
    const std::optional<Root> root = rootFromSelector(selector);
    return root ? value(*root, keyPath, name, data) : noRoot();
}

Result RegistryStore::setValue(int selector, const QString& keyPath, const QString& name,
                               const QString& data) {
    const std::optional<Root> root = rootFromSelector(selector);
    return root ? setValue(*root, keyPath, name, data) : noRoot();
}

Result RegistryStore::deleteValue(int selector, const QString& keyPath, const QString& name) {
    const std::optional<Root> root = rootFromSelector(selector);
    return root ? deleteValue(*root, keyPath, name) : noRoot();
}

Result RegistryStore::keyExists(int selector, const QString& keyPath) const {
    const std::optional<Root> root = rootFromSelector(selector);
    return root ? keyExists(*root, keyPath) : noRoot();
}

} // namespace qv::registry
