#pragma once

#include "platform/registry/RegistryTypes.h"

#include <QByteArray>
#include <QString>

namespace qv::registry {

// The desktop's side of the autostart value: the value "Backup" under
// SOFTWARE\Microsoft\Windows\CurrentVersion\Run names the program to start with the session, and
// an XDG autostart entry (a .desktop file) makes the desktop start it.
class AutostartEntry {
public:
    // True for the value "Backup" under ...\CurrentVersion\Run of HKEY_CURRENT_USER or
    // HKEY_LOCAL_MACHINE (the two roots that have an autostart folder).
    static bool isAutostartValue(Root root, const QString& keyPath, const QString& name);
    // The entry's file name in an autostart folder.
    static QString fileName();

    // The program that the stored value names. The value is written with Windows naming
    // ("<folder>/Backup.exe"); the real program in that folder carries no ".exe".
    static QString programFor(const QString& storedValue);
    // The Exec value of the entry: the program, quoted and escaped as desktop entries require.
    static QString execValue(const QString& program);
    // The TryExec value: the program's path, with the escapes of a desktop entry's strings.
    static QString tryExecValue(const QString& program);
    static QByteArray contents(const QString& program);

    // Writes (atomically) or removes the entry in folder.
    static Result write(const QString& folder, const QString& storedValue);
    static Result remove(const QString& folder);
    // Removes the entry in folder only when it is the one write() makes for storedValue.
    static Result removeIfMadeFrom(const QString& folder, const QString& storedValue);
};

} // namespace qv::registry
