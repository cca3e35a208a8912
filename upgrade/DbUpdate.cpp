#include "upgrade/DbUpdate.h"

#include "script/ScriptUnit.h"
#include "upgrade/PasswordOperations.h"
#include "upgrade/frm_ProgressBar.h"

#include "platform/ui/WidgetHost.h"

namespace qv::korrinth {

using namespace qv::com;

HResult DbUpdate::UpdateDatabase(QString& cnStr, QString& strVer, QString& strPath, QString& strPwd,
                                 qint16 FontStyle, VbBool* BEnd, VbBool* result) {
    qv::script::FontStyle = FontStyle;
    // The run lives in its progress window; a host without widgets cannot have one.
    if (!qv::ui::widgetsAvailable()) {
        if (result)
            *result = kVbFalse;
        SetErrorInfo(QStringLiteral("数据库升级需要图形界面，当前进程不能显示窗口"));
        return kNotSupported;
    }
    try {
        frm_ProgressBar::instance()->RunDatabaseUpdate(cnStr, strVer, strPath, strPwd, BEnd);
    } catch (...) {
        // The run reports its own failures; the caller only needs to know it may go on.
    }
    if (result)
        *result = kVbTrue;
    return kOk;
}

HResult DbUpdate::ModifyDatabasePwd1(QString& dBase, QString& oldPwd, QString& newPwd,
                                     VbBool* result) {
    ChangeDatabasePassword(dBase, oldPwd, newPwd);
    if (result)
        *result = kVbTrue;
    return kOk;
}

HResult DbUpdate::TestPassword1(QString& cnStr, QString& dBase, QString& oldPwd, QString& newPwd,
                                VbBool* result) {
    VerifyAndChangePassword(cnStr, dBase, oldPwd, newPwd);
    if (result)
        *result = kVbTrue;
    return kOk;
}

} // namespace qv::korrinth
