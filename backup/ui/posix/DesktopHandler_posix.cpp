#include "backup/ui/DesktopHandler.h"

#include <QMimeDatabase>
#include <QProcess>

namespace qv {

bool DesktopHasHandler(const QString& file) {
    // The desktop's opener starts without knowing whether anything will open the file, so the
    // default application for its type is asked first, as the opener itself would find it.
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace qv
