#include "backup/jobs/TargetPath.h"

#include "platform/com/interfaces/CreatPath.h"
#include "platform/ui/PathLimits.h"

#include <QDir>

namespace qv {

QString TrimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

void CheckTargetPath(const QString& target) {
    const QString trimmed = TrimSpaces(target);
    if (trimmed.isEmpty())
        return;
    // A target the system cannot take is refused by the engine right after, with one message.
    if (paths::checkPathLimits(trimmed))
        return;
    QString folder = trimmed.left(trimmed.lastIndexOf(QDir::separator()) + 1);

    com::ComPtr<com::ICreatPath> creatPath;
    if (com::failed(
            com::CreateInstance(com::clsidCreatPath(), com::iidCreatPath(), creatPath.out())) ||
        !creatPath)
        return;
    com::VbBool created = com::kVbFalse;
    // The answer is not needed: a folder that is still missing makes the copy fail and be reported.
    creatPath->PathCheckEx(folder, 0, com::kVbFalse, &created);
}

bool AddTimeStamp(QString& target, const QString& stamp) {
    target = TrimSpaces(target);
    const QString text = ReplaceColon(stamp);
    // Only the file name's own extension counts: a dot in a folder name, or the leading dot of a
    // hidden file, is no extension.
    const qsizetype nameStart = target.lastIndexOf(QDir::separator()) + 1;
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    target.insert(dot > nameStart ? dot : target.size(), text);
    return true;
}

QString TargetRefusalText(const QString& target) {
    const paths::PathLimitBreach breach = paths::checkPathLimits(TrimSpaces(target));
    if (breach)
        return paths::breachText(breach, QStringLiteral("备份目标路径"));
    return QStringLiteral("备份目标路径为非法字符串！");
}

QString ReplaceColon(const QString& text) {
    QString out = TrimSpaces(text);
    out.replace(QLatin1Char(':'), QLatin1Char('_'));
    return out;
}

} // namespace qv
