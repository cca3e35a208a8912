#include "pathcheck/PathCheck.h"

#include "platform/ui/PathLimits.h"
#include "platform/ui/PathRules.h"
#include "script/ScriptUnit.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace qv::pathcheck {

using qv::script::ShowMessage;

QStringList ForbiddenChars;

namespace {

const QChar kSeparator = QLatin1Char('/');

void show(const QString& text, qint16 style) {
    QString message = text;
    ShowMessage(message, style);
}

} // namespace

bool FolderExists(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

void FillForbiddenChars() {
    ForbiddenChars = {QStringLiteral("\\"), QStringLiteral("/"), QStringLiteral(":"),
                      QStringLiteral("*"),  QStringLiteral("?"), QStringLiteral("\""),
                      QStringLiteral(">"),  QStringLiteral("<"), QStringLiteral("|")};
}

bool FolderPresent(const QString& path) {
    if (path.trimmed().isEmpty())
        return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Only a clear "not there" counts as absent; a query that could not be made does not.
    return !(errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG);
}

bool CheckDrive(const QString& drive, bool show) {
    const QString trimmed = drive.trimmed();
    if (trimmed.isEmpty())
        return true; // the root
    if (FolderExists(trimmed))
        return true;
    if (show)
        qv::script::ShowMessageWith(QStringLiteral("磁盘“%1”不存在！"), drive,
                                    qv::script::kStyleError);
    return false;
}

bool CheckNameCharacters(const QString& text) {
    // Linux refuses no character but NUL (and the separator, which never reaches here); a NUL is
    // refused with the limits, before this.
    if (qv::paths::pathRules() == qv::paths::PathRules::Linux)
        return !text.isEmpty();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    FillForbiddenChars();
    for (const QString& forbidden : ForbiddenChars) {
        if (!trimmed.contains(forbidden, Qt::CaseSensitive))
            continue;
        QString message = QStringLiteral("文件名不能包含下列任何字符之一：\r\n");
        for (const QString& each : ForbiddenChars)
            message += QLatin1Char(' ') + each;
        show(message, qv::script::kStyleWarning);
        return false;
    }
    return true;
}

bool CheckPathLimits(const QString& path) {
    const qv::paths::PathLimitBreach breach = qv::paths::checkPathLimits(path);
    if (!breach)
        return true;
    show(qv::paths::breachText(breach, QStringLiteral("路径")), qv::script::kStyleWarning);
    return false;
}

bool CreateFolderChain(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (!CheckPathLimits(trimmed))
        return false;
    const QStringList pieces = trimmed.split(kSeparator);
    if (pieces.size() - 1 < 2) {
        show(QStringLiteral("不能创建磁盘驱动器！"), qv::script::kStyleWarning);
        return false;
    }
    if (!CheckDrive(pieces.first(), true))
        return false;
    if (!CheckNameCharacters(pieces.mid(1).join(QString())))
        return false;

    QString current = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        current += kSeparator + pieces.at(i);
        if (!FolderPresent(current))
            QDir().mkdir(current); // best effort: a level that fails does not stop the rest
    }
    // The chain counts as made only when the folder is really there: a level that could not be
    // created (a file in the way, no right to write, a name too long) is a failure to report.
    return FolderExists(current);
}

} // namespace qv::pathcheck
