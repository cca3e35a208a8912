/*
 * Shows the common error box, with a fixed fallback message when the given text is empty.
 */
#include "backup/data/ShowErrMsg.h"

#include "platform/ui/DialogService.h"

namespace qv {

void ShowErrMsg(const QString& text) {
    using namespace qv::ui;
    showMessage(text.isEmpty() ? QStringLiteral("检索数据库信息出错！") : text,
                QStringLiteral("错误提示"), MessageIcon::Exclamation, MessageButtons::Ok);
}

} // namespace qv
