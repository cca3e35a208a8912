#include "backup/jobs/CopyEngine.h"

#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/BackupRun.h"
#include "backup/jobs/FileHandle.h"
#include "backup/jobs/TargetPath.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PathLimits.h"
#include "platform/ui/PathRules.h"

#include <QDir>
#include <QLocale>

namespace qv {

CopyEngine::CopyEngine(QWidget* progressHost) : host_(progressHost) {}

void CopyEngine::setClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
}

QString CopyEngine::StampText(const QDateTime& moment) {
    return QLocale::c().toString(moment, QStringLiteral("yyyy-M-d H:mm:ss"));
}

void CopyEngine::GoCopyFile(QString& source, QString& target, const QString& overwrite) {
    const bool wasRunning = running_;
    running_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{running_, wasRunning};

    CheckTargetPath(target);
    if (!MkDirFolder(target)) {
        ui::showMessage(TargetRefusalText(target), QStringLiteral("错误"),
                        ui::MessageIcon::Exclamation);
        return;
    }
    if (TrimSpaces(overwrite) != QLatin1String("True"))
        AddTimeStamp(target, StampText(clock_ ? clock_() : QDateTime::currentDateTime()));

    // No removal of the old target here: FileHandle replaces it only once the copy is complete.
    QString error;
    if (FileHandle().DataBackup(host_, source, target, &error))
        return;
    if (host_) {
        if (QWidget* frame = host_->findChild<QWidget*>(QStringLiteral("Frame1")))
            frame->hide();
    }
    ShowErrMsg(error);
}

bool CopyEngine::PrepareRun(BackupRun& run) {
    CheckTargetPath(run.target);
    if (!MkDirFolder(run.target)) {
        run.error = TargetRefusalText(run.target);
        ui::showMessage(run.error, QStringLiteral("错误"), ui::MessageIcon::Exclamation);
        return false;
    }
    if (!run.overwrite)
        AddTimeStamp(run.target, StampText(clock_ ? clock_() : QDateTime::currentDateTime()));
    return true;
}

bool CopyEngine::MkDirFolder(QString& target) {
    target = TrimSpaces(target);
    // Refused before any folder is made: the system would refuse the copy anyway, and a path of
    // thousands of levels would otherwise be walked level by level.
    if (paths::checkPathLimits(target))
        return false;
    const qsizetype separator = target.lastIndexOf(QDir::separator()) + 1;
    // The colon rule guards Windows drive letters; on Linux a ":" is an ordinary character.
    if (paths::pathRules() == paths::PathRules::Windows) {
        const qsizetype colon = target.indexOf(QLatin1Char(':')) + 1;
        if (separator < colon)
            return false;
    }
    return AddNewFolder(target.left(separator));
}

bool CopyEngine::AddNewFolder(const QString& folder) {
    const QChar separator = QDir::separator();
    const QStringList parts = folder.split(separator);
    QString path = parts.first() + separator;
    QDir().mkdir(path);
    for (qsizetype i = 1; i < parts.size() - 1; ++i) {
        path += parts.at(i) + separator;
        QDir().mkdir(path);
    }
    return true;
}

} // namespace qv
