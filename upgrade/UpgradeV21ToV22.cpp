#include "upgrade/UpgradeV21ToV22.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"
#include "script/ScriptUnit.h"

#include <QProgressBar>

#include <cstdlib>
#include <exception>

namespace qv::korrinth {

bool UpgradeV21ToV22(QProgressBar* bar, const QString& cnStr, const QString& strPath,
                     const QString& strPwd) {
    Q_UNUSED(cnStr);
    SetUpgradeProgress(bar, 25);
    if (AllowEmptyPassword(strPath, strPwd)) {
        SetUpgradeProgress(bar, 100);
        return true;
    }
    // The change has said why where it could; this says that the step failed.
    QString text;
    qv::script::ShowMessage(text, qv::script::kStyleError);
    return false;
}

bool AllowEmptyPassword(const QString& strPath, const QString& strPwd) {
    const QString path = strPath.trimmed();
    const QString password = strPwd.trimmed();
    if (path.isEmpty())
        return false;
    QString error;
    try {
        // A connection of its own, closed before returning, so that an exclusive open for a
        // password change is not kept out by this library.
        qv::jet::Connection db = qv::jet::Connection::openFile(path, password);
        db.setAllowZeroLength(QStringLiteral("Table_System"), QStringLiteral("密码"), true);
        db.close();
        return true;
    } catch (const qv::jet::JetError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The engine's description names the file: its path stays as the caller spelled it.
    qv::script::ShowMessageKeeping(error, qv::script::PathSpellings(path), qv::script::kStyleError);
    return false;
}

void SetUpgradeProgress(QProgressBar* bar, int percent) {
    if (!bar)
        return;
    bar->setValue(std::abs(percent));
    // The run keeps the thread busy: the bar paints only when asked to.
    bar->repaint();
}

} // namespace qv::korrinth
