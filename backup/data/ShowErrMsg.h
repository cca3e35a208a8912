#pragma once

#include <QString>

namespace qv {

// The program's common error box: the text (or a fallback when it is empty), exclamation icon,
// OK, title "错误提示".
void ShowErrMsg(const QString& text);

} // namespace qv
