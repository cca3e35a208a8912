#include "upgrade/PasswordOperations.h"

#include "platform/jet/ConnectionText.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "script/ScriptUnit.h"
#include "upgrade/UpgradeConnection.h"

#include <exception>

namespace qv::korrinth {

namespace {

// A password the engine or the connection text would misread is refused before anything
// opens, so the database stays as it was.
bool refuseUnusable(const QString& newPwd) {
    QString text = qv::jet::Database::unusablePasswordReason(newPwd);
    if (text.isEmpty())
        return false;
    qv::script::ShowMessage(text, qv::script::kStyleWarning, QStringLiteral("系统提示信息"));
    return true;
}

} // namespace

bool ChangeDatabasePassword(const QString& dBase, const QString& oldPwd, const QString& newPwd) {
    const QString path = dBase.trimmed();
    if (path.isEmpty()) {
        QString text = QStringLiteral("请输入需要管理的数据库文件名");
        qv::script::ShowMessage(text, qv::script::kStyleInformation,
                                QStringLiteral("系统提示信息"));
        return false;
    }
    if (refuseUnusable(newPwd.trimmed()))
        return false;
    QString error;
    try {
        // Opens the file alone under the old password (none when it is empty) and changes it.
        qv::jet::Database::changePassword(path, oldPwd.trimmed(), newPwd.trimmed());
        return true;
    } catch (const qv::jet::JetError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The description names the file and the copies beside it: their paths stay as spelled.
    qv::script::ShowMessageKeeping(error, qv::script::PathSpellings(path), qv::script::kStyleError,
                                   QStringLiteral("程序提示信息"));
    return false;
}

bool VerifyAndChangePassword(const QString& cnStr, const QString& dBase, const QString& oldPwd,
                             const QString& newPwd) {
    if (dBase.trimmed().isEmpty())
        return false;
    if (refuseUnusable(newPwd.trimmed()))
        return false;
    // The old password as given, blanks and all: it must open the file as it is.
    const QString provider = qv::jet::ConnectionText::build(dBase, oldPwd);
    if (!OpenProviderConnection(provider))
        return false;
    // The change needs the file alone: the component's own connection must go first.
    SetConnectionOpen(cnStr, false, false);
    if (!ChangeDatabasePassword(dBase, oldPwd, newPwd))
        return false;
    SetConnectionOpen(cnStr, true, false);
    return true;
}

} // namespace qv::korrinth
