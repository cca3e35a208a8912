#include "backup/jobs/TargetPath.h"

#include "platform/com/interfaces/CreatPath.h"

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
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    target.insert(dot < 0 ? target.size() : dot, text);
    return true;
}

QString ReplaceColon(const QString& text) {
    QString out = TrimSpaces(text);
    out.replace(QLatin1Char(':'), QLatin1Char('_'));
    return out;
}

} // namespace qv
