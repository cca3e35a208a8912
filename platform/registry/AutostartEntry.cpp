/*
 * Mirrors the registry's autostart value as an XDG autostart desktop entry. A stored Windows-style
 * path is turned into the real program path, which is then escaped twice, once as a command
 * argument and once as a string value, to build the entry's text. write replaces the file through
 * QSaveFile, and removeIfMadeFrom deletes it only when its bytes equal what write would produce
 * for the same stored value, so an entry changed by hand is left in place.
 */
#include "platform/registry/AutostartEntry.h"

#include "platform/registry/RegistryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv::registry {

namespace {

// The escapes of a desktop entry's string values.
QString escapedString(const QString& text) {
    // Each character is handled once, so the backslash added for a tab is not escaped again: a tab
    // becomes the two characters \t.
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

bool AutostartEntry::isAutostartValue(Root root, const QString& keyPath, const QString& name) {
    if (root != Root::CurrentUser && root != Root::LocalMachine)
        return false;
    // The key path is normalized before the comparison, and both path and name are compared
    // case-insensitively, so "software\microsoft\windows\currentversion\run" with name "backup"
    // matches too.
    return RegistryTree::normalizedPath(keyPath).compare(
               QLatin1String("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
               Qt::CaseInsensitive) == 0 &&
           name.compare(QLatin1String("Backup"), Qt::CaseInsensitive) == 0;
}

QString AutostartEntry::fileName() {
    return QStringLiteral("quorvel-backup.desktop");
}

QString AutostartEntry::programFor(const QString& storedValue) {
    QString value = storedValue.trimmed();
    // One pair of surrounding quotes is removed; a value made of a single quote character is kept
    // as it is.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    if (value.isEmpty())
        return {};
    // Either slash ends the folder, and the folder is rejoined with '/': "dir\Backup.exe" gives
    // folder "dir" and name "Backup.exe".
    const int cut =
        std::max(value.lastIndexOf(QLatin1Char('/')), value.lastIndexOf(QLatin1Char('\\')));
    const QString folder = cut >= 0 ? value.left(cut) : QString();
    const QString name = value.mid(cut + 1);
    const QString prefix = cut >= 0 ? folder + QLatin1Char('/') : QString();
    // An executable file under the exact name wins, even if that name ends in .exe.
    const QFileInfo exact(prefix + name);
    if (exact.isFile() && exact.isExecutable())
        return exact.filePath();
    // Otherwise ".exe" is dropped only when something comes before it: "dir/Backup.exe" becomes
    // "dir/Backup", while a name of just ".exe" is kept.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && name.size() > 4)
        return prefix + name.left(name.size() - 4);
    return prefix + name;
}

QString AutostartEntry::execValue(const QString& program) {
    // Argument level: quote when a reserved character occurs, escaping the four that stay
    // special inside quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // A single reserved character anywhere in the path is enough to quote the whole argument.
    bool needsQuotes = false;
    for (QChar c : program)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString argument;
    if (needsQuotes) {
        argument = QStringLiteral("\"");
        for (QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = program;
    }
    // A literal percent sign is written %% in an Exec value, inside quotes as well as outside
    // them.
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    // String level, applied by the reader before the argument level.
    return escapedString(argument);
}

QString AutostartEntry::tryExecValue(const QString& program) {
    QString escaped = escapedString(program);
    // A leading space is written as \s so that it is not dropped as blank after the '='.
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

QByteArray AutostartEntry::contents(const QString& program) {
    // TryExec: an entry whose program is gone (a deleted folder, a removed package) is skipped
    // by the desktop instead of failing at every log-in.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Quorvel\n"
                                  "Comment=定时文件备份\n"
                                  "TryExec=%1\n"
                                  "Exec=%2\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(tryExecValue(program), execValue(program));
    // Desktop entries are read as UTF-8, which keeps the Chinese comment intact.
    return text.toUtf8();
}

Result AutostartEntry::write(const QString& folder, const QString& storedValue) {
    const QString program = programFor(storedValue);
    // A value that names no program removes the entry instead of writing one with an empty Exec.
    if (program.isEmpty())
        return remove(folder);
    if (!QDir().mkpath(folder))
        return Result::failure(Status::Refused,
                               QStringLiteral("无法创建自动启动文件夹“%1”").arg(folder));
    QSaveFile file(QDir(folder).filePath(fileName()));
    // Without the direct-write fallback, a folder where no temporary file can be made fails the
    // commit instead of having the entry overwritten in place, so the entry is replaced whole or
    // not at all.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents(program)) < 0 || !file.commit())
        return Result::failure(
            Status::Refused,
            QStringLiteral("无法写入自动启动项“%1”：%2").arg(file.fileName(), file.errorString()));
    return Result::success();
}

Result AutostartEntry::remove(const QString& folder) {
    QFile file(QDir(folder).filePath(fileName()));
    // A file that is not there counts as removed, so a second remove also succeeds.
    if (!file.exists() || file.remove())
        return Result::success();
    return Result::failure(
        Status::Refused,
        QStringLiteral("无法删除自动启动项“%1”：%2").arg(file.fileName(), file.errorString()));
}

Result AutostartEntry::removeIfMadeFrom(const QString& folder, const QString& storedValue) {
    const QString program = programFor(storedValue);
    QFile file(QDir(folder).filePath(fileName()));
    // An empty value, or an entry that cannot be opened (usually because there is none), leaves
    // nothing to remove and counts as success.
    if (program.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Result::success();
    // A single differing byte, as in an entry edited by hand or made for another value, keeps the
    // file.
    const bool made = file.readAll() == contents(program);
    file.close();
    return made ? remove(folder) : Result::success();
}

} // namespace qv::registry
