#pragma once

#include <QString>

class QProgressBar;

// The step from layout 2.1 to layout 2.2: the login password column accepts an empty text.
namespace qv::korrinth {

// Runs the step, moving the bar (may be null) to 25 and then to 100. On failure the user has
// been told and the result is false. cnStr is not needed by this step.
bool UpgradeV21ToV22(QProgressBar* bar, const QString& cnStr, const QString& strPath,
                     const QString& strPwd);

// Lets Table_System.密码 hold an empty text. No row is touched; applying it again is harmless.
// An empty path fails without a message; other failures show their description.
bool AllowEmptyPassword(const QString& strPath, const QString& strPwd);

// Sets the bar (when given) to |percent| and paints it at once.
void SetUpgradeProgress(QProgressBar* bar, int percent);

} // namespace qv::korrinth
