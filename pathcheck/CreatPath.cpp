#include "pathcheck/CreatPath.h"

#include "pathcheck/PathCheck.h"
#include "platform/ui/PathLimits.h"
#include "script/ScriptUnit.h"

namespace qv::pathcheck {

using qv::script::ShowMessage;

bool CreatPath::checkPath(QString& strPath, qint16 iFontStyle, bool bShowMSG) {
    qv::script::FontStyle = iFontStyle;
    if (strPath.trimmed().isEmpty())
        return false;
    // A path the system would refuse (too long, or holding a NUL that would cut it short) is
    // refused before it is looked up or the user is asked to create it.
    const bool withinLimits = CheckPathLimits(strPath.trimmed());
    if (withinLimits && FolderExists(strPath))
        return true;
    if (withinLimits && bShowMSG) {
        // Anything but Yes (No, or a box closed otherwise) declines.
        if (qv::script::ShowMessageWith(QStringLiteral("路径“%1”不存在，是否现在创建？"), strPath,
                                        qv::script::kStyleError, QString(), true) != 6)
            return false;
    }
    if (withinLimits && CreateFolderChain(strPath))
        return true;
    QString message = QStringLiteral("路径未创建成功！");
    ShowMessage(message, qv::script::kStyleWarning);
    return false;
}

qv::com::HResult CreatPath::PathCheckEx(QString& strPath, qint16 iFontStyle,
                                        qv::com::VbBool bShowMSG, qv::com::VbBool* result) {
    if (!result)
        return qv::com::kPointer;
    *result = qv::com::toVb(checkPath(strPath, iFontStyle, qv::com::fromVb(bShowMSG)));
    return qv::com::kOk;
}

} // namespace qv::pathcheck
