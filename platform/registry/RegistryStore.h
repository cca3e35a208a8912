#pragma once

#include "platform/registry/RegistryTree.h"
#include "platform/registry/RegistryTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::registry {

// The registry: string values in keys below the predefined root keys, kept in files, one file
// per root (<folder>/HKEY_LOCAL_MACHINE.json and so on).
//
// Where the roots live is a property of the store:
//   machine-wide roots (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG):
//       <program folder>/registry, so that a build or an installation carries its own component
//       registrations and two program folders never see each other's. The program folder is the
//       running executable's, or the one given to forProgramFolder (a component library
//       registers itself in its own folder).
//   HKEY_CURRENT_USER: $XDG_CONFIG_HOME/Quorvel/registry (~/.config when unset).
// $QV_REGISTRY_DIR, when set, holds every root (a private registry for tests and tools); so does
// the folder given to the one-folder constructor or setFolder.
// A store folder the user may not write refuses writes (Refused), as a registry does for a user
// without administrator rights.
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
// Failure texts name the store file and the reason.
//
// Autostart: the value "Backup" under SOFTWARE\Microsoft\Windows\CurrentVersion\Run also makes
// the desktop start the program, through an XDG autostart entry (AutostartEntry). For
// HKEY_LOCAL_MACHINE the entry goes to systemAutostartFolder() where it may be written there,
// otherwise to userAutostartFolder(); for HKEY_CURRENT_USER always to the user's folder. The
// value is stored only when its entry could be written, so store and desktop agree; deleting the
// value removes the entry that it made (an entry of the same name that says something else is
// left alone). Defaults:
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
    // The running program's store.
    RegistryStore();
    // Every root in one folder.
    explicit RegistryStore(const QString& folder);
    // The store of the program that lives in programFolder.
    static RegistryStore forProgramFolder(const QString& programFolder);

    QString machineFolder() const { return machineFolder_; }
    void setMachineFolder(const QString& folder) { machineFolder_ = folder; }
    QString userFolder() const { return userFolder_; }
    void setUserFolder(const QString& folder) { userFolder_ = folder; }
    // Every root in one folder.
    void setFolder(const QString& folder) { machineFolder_ = userFolder_ = folder; }
    QString userAutostartFolder() const { return userAutostart_; }
    void setUserAutostartFolder(const QString& folder) { userAutostart_ = folder; }
    QString systemAutostartFolder() const { return systemAutostart_; }
    void setSystemAutostartFolder(const QString& folder) { systemAutostart_ = folder; }

    // The folder of the machine-wide roots for a program folder (without the override).
    static QString machineFolderFor(const QString& programFolder);
    static QString defaultUserFolder();
    static QString defaultUserAutostartFolder();
    static QString defaultSystemAutostartFolder();

    // The folder and the file that hold root's keys.
    QString folderOf(Root root) const;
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
    // store it, false to leave the store as it was (the result is then Ok, nothing written, but
    // a store that could not be written or read is still reported). The autostart side is not
    // applied here: use setValue/deleteValue for the Run value.
    Result edit(Root root, const std::function<bool(RegistryTree&)>& change);

    // The autostart folders for root's Run value, in the order they are tried.
    QStringList autostartFoldersOf(Root root) const;

private:
    Result load(Root root, RegistryTree* tree) const;
    Result save(Root root, const RegistryTree& tree);

    QString machineFolder_;
    QString userFolder_;
    QString userAutostart_;
    QString systemAutostart_;
};

} // namespace qv::registry
