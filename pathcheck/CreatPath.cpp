#include "pathcheck/CreatPath.h"

#include "pathcheck/PathCheck.h"
#include "script/ScriptUnit.h"

namespace qv::pathcheck {

using qv::script::ShowMessage;

bool CreatPath::checkPath(QString& strPath, qint16 iFontStyle, bool bShowMSG) {
    qv::script::FontStyle = iFontStyle;
    if (strPath.trimmed().isEmpty())
        return false;
    if (FolderExists(strPath))
        return true;
    if (bShowMSG) {
        QString question =
            QStringLiteral("路径“") + strPath + QStringLiteral("”不存在，是否现在创建？");
        // Anything but Yes (No, or a box closed otherwise) declines.
        if (ShowMessage(question, qv::script::kStyleError, QString(), true) != 6)
            return false;
    }
    if (CreateFolderChain(strPath))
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
