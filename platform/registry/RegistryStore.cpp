/*
 * Keeps registry-style values as one JSON file per root: the current user's in a per-user folder,
 * every other root's in a machine folder beside the executable, unless QV_REGISTRY_DIR puts them
 * all in one folder. Every change goes through edit, which takes a lock file in the root's folder,
 * loads the tree, lets a callback change it and saves it atomically only when the callback reports
 * a change; reads load the file without the lock. The autostart value is also mirrored into a
 * desktop entry, which is written before the value is stored and put back if storing fails. The
 * int-selector overloads map the selector to a root first.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/registry/AutostartEntry.h"
#include "platform/registry/ExecutableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace qv::registry {

namespace {

// An empty XDG_CONFIG_HOME counts as unset.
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

// Goes through forProgramFolder, so the environment overrides apply to a default-constructed store
// as well.
RegistryStore::RegistryStore() : RegistryStore(forProgramFolder(executableFolder())) {}

// With one folder, the current user's file also lives there, beside the machine roots' files.
RegistryStore::RegistryStore(const QString& folder)
    : machineFolder_(folder), userFolder_(folder), userAutostart_(defaultUserAutostartFolder()),
      systemAutostart_(defaultSystemAutostartFolder()) {}

RegistryStore RegistryStore::forProgramFolder(const QString& programFolder) {
    // QV_REGISTRY_DIR replaces both folders; the default autostart folders then move under it too.
    const QString privateStore = qEnvironmentVariable("QV_REGISTRY_DIR");
    if (!privateStore.isEmpty())
        return RegistryStore(privateStore);
    // Otherwise machine roots use <program folder>/registry and the current user uses <config
    // home>/Quorvel/registry.
    RegistryStore store(machineFolderFor(programFolder));
    store.setUserFolder(defaultUserFolder());
    return store;
}

QString RegistryStore::machineFolderFor(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("registry"));
}

QString RegistryStore::defaultUserFolder() {
    return configHome() + QStringLiteral("/Quorvel/registry");
}

QString RegistryStore::defaultUserAutostartFolder() {
    // Order of choice: QV_AUTOSTART_DIR, then <QV_REGISTRY_DIR>/autostart, then the autostart
    // folder of the config home.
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
    // Only the first entry of XDG_CONFIG_DIRS is used; an unset or empty list falls back to
    // /etc/xdg, and "::/opt/xdg" gives /opt/xdg/autostart.
    const QStringList dirs =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString first = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first();
    return first + QStringLiteral("/autostart");
}

QString RegistryStore::folderOf(Root root) const {
    // Every root except the current user shares the machine folder, and with it one lock.
    return root == Root::CurrentUser ? userFolder_ : machineFolder_;
}

QString RegistryStore::fileOf(Root root) const {
    return QDir(folderOf(root)).filePath(rootName(root) + QStringLiteral(".json"));
}

QStringList RegistryStore::autostartFoldersOf(Root root) const {
    // The local machine tries the system folder first and falls back to the user's; setValue keeps
    // the first folder that accepts the entry.
    if (root == Root::LocalMachine)
        return {systemAutostart_, userAutostart_};
    return {userAutostart_};
}

Result RegistryStore::load(Root root, RegistryTree* tree) const {
    QFile file(fileOf(root));
    // A missing file is an empty tree, not an error, so the first edit of a root starts from
    // nothing.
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
    // A file that does not parse is reported as corrupt; edit stops on this result, so it never
    // saves over such a file.
    if (!loaded)
        return Result::failure(
            Status::Corrupt, QStringLiteral("注册表文件“%1”已损坏：%2").arg(file.fileName(), why));
    *tree = std::move(*loaded);
    return Result::success();
}

Result RegistryStore::save(Root root, const RegistryTree& tree) {
    QSaveFile file(fileOf(root));
    // Without the direct-write fallback, a failed temporary file fails the save instead of
    // rewriting the live file in place, where a half-written tree could be left.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(tree.toJson()) < 0 || !file.commit())
        return Result::failure(
            Status::Refused,
            QStringLiteral("无法写入注册表文件“%1”：%2").arg(file.fileName(), file.errorString()));
    return Result::success();
}

Result RegistryStore::read(Root root, RegistryTree* tree) const {
    // Reads take no lock; QSaveFile puts each new file in place with a rename, so a reader meets
    // either the old file or the new one whole.
    return load(root, tree);
}

Result RegistryStore::edit(Root root, const std::function<bool(RegistryTree&)>& change) {
    const QString folder = folderOf(root);
    const QString file = fileOf(root);
    const auto refused = [&file](const QString& why) {
        return Result::failure(Status::Refused,
                               QStringLiteral("无法写入注册表文件“%1”：%2").arg(file, why));
    };
    // mkpath also succeeds when the folder is already there, so only a real refusal reaches this
    // branch.
    if (!QDir().mkpath(folder)) {
        // The usual reason: a folder above it that this user may not write.
        QFileInfo above(folder);
        // Walks up to the nearest existing ancestor; the last test stops at a path that is its own
        // parent.
        while (!above.exists() && !above.isRoot() &&
               above.absolutePath() != above.absoluteFilePath())
            above.setFile(above.absolutePath());
        if (above.isDir() && !above.isWritable())
            return refused(QStringLiteral("无法创建文件夹“%1”：没有写入文件夹“%2”的权限")
                               .arg(folder, above.absoluteFilePath()));
        return refused(QStringLiteral("无法创建文件夹“%1”").arg(folder));
    }
    // The lock lives inside the root's folder, so all roots that share a folder share this lock
    // too.
    QLockFile lock(QDir(folder).filePath(QStringLiteral(".lock")));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return refused(QStringLiteral("注册表正被另一进程使用"));
        case QLockFile::PermissionError:
            return refused(QStringLiteral("没有写入文件夹“%1”的权限").arg(folder));
        default:
            return refused(QStringLiteral("无法锁定文件夹“%1”").arg(folder));
        }
    }
    RegistryTree tree;
    // The tree is loaded only after the lock is held, so no other edit can change the file between
    // this read and the save.
    Result loaded = load(root, &tree);
    if (!loaded.ok())
        return loaded;
    // A callback that reports no change skips the save; setValue and deleteValue pass one that
    // always returns false to check that the folder, the lock and the file are usable before
    // touching the desktop.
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
    const auto store = [&](RegistryTree& tree) {
        tree.setValue(keyPath, name, data);
        return true;
    };
    if (!AutostartEntry::isAutostartValue(root, keyPath, name))
        return edit(root, store);

    // A store that refuses the value must not leave an entry behind on the desktop (nor touch
    // one that is there), so it is asked first.
    Result writable = edit(root, [](RegistryTree&) { return false; });
    if (!writable.ok())
        return writable;
    Result entry;
    QString folder;
    // The folder that took the entry is remembered so that a failed store can be undone in that
    // same folder.
    for (const QString& candidate : autostartFoldersOf(root)) {
        entry = AutostartEntry::write(candidate, data);
        if (entry.ok()) {
            folder = candidate;
            break;
        }
    }
    // When every folder refuses, the last refusal is returned and the store has not been changed.
    if (!entry.ok())
        return entry;
    Result stored = edit(root, store);
    if (!stored.ok()) {
        // Put the desktop back in line with what the store still holds.
        QString previous;
        // If a value can still be read, the entry is rewritten from it; otherwise the new entry is
        // removed.
        if (value(root, keyPath, name, &previous).ok())
            AutostartEntry::write(folder, previous);
        else
            AutostartEntry::remove(folder);
    }
    return stored;
}

Result RegistryStore::deleteValue(Root root, const QString& keyPath, const QString& name) {
    if (AutostartEntry::isAutostartValue(root, keyPath, name)) {
        Result writable = edit(root, [](RegistryTree&) { return false; });
        if (!writable.ok())
            return writable;
        QString stored;
        // Without a stored value there is nothing to compare against, so no entry is touched.
        if (value(root, keyPath, name, &stored).ok()) {
            for (const QString& folder : autostartFoldersOf(root)) {
                Result entry = AutostartEntry::removeIfMadeFrom(folder, stored);
                // A folder that refuses the removal stops here, before the value is deleted, so
                // entry and value stay paired.
                if (!entry.ok())
                    return entry;
            }
        }
    }
    bool existed = false;
    Result stored = edit(root, [&](RegistryTree& tree) {
        // The callback's result also serves as the change flag: a missing value saves nothing and
        // is reported as NotFound after edit returns.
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
        // An existing key succeeds without a write, so creating a key twice is harmless.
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
    // The lock and the load can succeed while the key is absent; that case becomes NotFound only
    // once edit has returned.
    if (stored.ok() && !existed)
        return Result::failure(Status::NotFound, QStringLiteral("注册表键不存在"));
    return stored;
}

Result RegistryStore::value(int selector, const QString& keyPath, const QString& name,
                            QString* data) const {
    // A selector that maps to no root gives NoRoot without touching any file.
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
