#pragma once

#include "platform/registry/RegistryTree.h"
#include "platform/registry/RegistryTypes.h"

#include <QString>

#include <functional>

namespace qv::registry {

// The registry: string values in keys below the predefined root keys, kept in files, one file
// per root (<folder>/HKEY_LOCAL_MACHINE.json and so on).
//
// Where it lives is a property of the store. A default-constructed store uses
//   $QV_REGISTRY_DIR when set, else $XDG_CONFIG_HOME/Quorvel/registry (~/.config when unset).
// Tests and tools point a store at a private folder (constructor or setFolder, or the variable).
//
// Every call reads the file afresh and every change is written whole to a temporary file that
// then replaces the store file (rename), under a lock file, so a crash or a second process never
// leaves a half-written store. Nothing is cached between calls.
//
// Results (see Result):
//   Ok        done.
//   NotFound  reads and deletes: the key or value does not exist.
//   NoRoot    the selector overloads only: 4 or a value outside 0..5 names no root; nothing done.
//   Refused   the system refused the write (folder or file not writable, another process holding
//             the lock): nothing changed. The classic registry callers let this pass unnoticed.
//   Corrupt   the store file exists but is not a store: nothing changed and the file is left
//             alone for inspection. This is a failure inside the store ("注册表文件损坏！").
//
// Autostart: setting the value "Backup" under SOFTWARE\Microsoft\Windows\CurrentVersion\Run of
// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE also writes an XDG autostart entry (AutostartEntry) into
// userAutostartFolder() or systemAutostartFolder(); deleting the value removes the entry. The
// entry is written first: when the desktop folder refuses it, the value is not stored either
// (Refused), so store and desktop always agree. Defaults:
//   user:   $QV_AUTOSTART_DIR, else <QV_REGISTRY_DIR>/autostart when that variable is set (a
//           private registry never starts anything on the real desktop), else
//           $XDG_CONFIG_HOME/autostart.
//   system: $QV_SYSTEM_AUTOSTART_DIR, else <QV_REGISTRY_DIR>/autostart-system when that variable
//           is set, else the first folder of $XDG_CONFIG_DIRS (/etc/xdg) + /autostart.
//
// Key paths use '\' between keys; empty pieces are ignored and the empty path is the root key.
// Key and value names compare without regard to letter case; the empty value name is the key's
// default value. Values are Unicode text.
class RegistryStore {
public:
    RegistryStore();
    explicit RegistryStore(const QString& folder);

    QString folder() const { return folder_; }
    void setFolder(const QString& folder) { folder_ = folder; }
    QString userAutostartFolder() const { return userAutostart_; }
    void setUserAutostartFolder(const QString& folder) { userAutostart_ = folder; }
    QString systemAutostartFolder() const { return systemAutostart_; }
    void setSystemAutostartFolder(const QString& folder) { systemAutostart_ = folder; }

    static QString defaultFolder();
    static QString defaultUserAutostartFolder();
    static QString defaultSystemAutostartFolder();

    // The file that holds root's keys.
    QString fileOf(Root root) const;

    // Reads a value into *data (left alone unless Ok).
    Result value(Root root, const QString& keyPath, const QString& name, QString* data) const;
    // Creates the key (and those above it) when missing and sets the value.
    Result setValue(Root root, const QString& keyPath, const QString& name, const QString& data);
    // NotFound when the key or value does not exist.
    Result deleteValue(Root root, const QString& keyPath, const QString& name);
    // Ok when the key exists, NotFound when it does not.
    Result keyExists(Root root, const QString& keyPath) const;
    Result createKey(Root root, const QString& keyPath);
    // Removes the key, its values and every key below it; NotFound when missing.
    Result deleteKey(Root root, const QString& keyPath);

    // The same with the 16-bit selector; NoRoot for 4 and values outside the table.
    Result value(int selector, const QString& keyPath, const QString& name, QString* data) const;
    Result setValue(int selector, const QString& keyPath, const QString& name, const QString& data);
    Result deleteValue(int selector, const QString& keyPath, const QString& name);
    Result keyExists(int selector, const QString& keyPath) const;

    // The whole root, for listing.
    Result read(Root root, RegistryTree* tree) const;
    // Several changes under one root in one write: change edits the tree and returns true to
    // store it, false to leave the store as it was (the result is then Ok, nothing written).
    // The autostart side is not applied here: use setValue/deleteValue for the Run value.
    Result edit(Root root, const std::function<bool(RegistryTree&)>& change);

private:
    Result load(Root root, RegistryTree* tree) const;
    Result save(Root root, const RegistryTree& tree);
    QString autostartFolderOf(Root root) const;

    QString folder_;
    QString userAutostart_;
    QString systemAutostart_;
};

} // namespace qv::registry
