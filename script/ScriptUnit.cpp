#include "script/ScriptUnit.h"

#include "platform/ui/DialogService.h"
#include "script/FontStyleSwap.h"

namespace qv::script {

qint16 FontStyle = 0;

QString ToSimplified(const QString& text) {
    FontStyleSwap swap;
    QString argument = text;
    return swap.FontOldtoNew(argument);
}

QString ToTraditional(const QString& text) {
    FontStyleSwap swap;
    QString argument = text;
    return swap.FontNewtoOld(argument);
}

QString ConvertScript(const QString& text, bool forceSimplified) {
    if (forceSimplified || FontStyle != 1)
        return ToSimplified(text);
    return ToTraditional(text);
}

qint16 ShowMessage(QString& text, qint16 style, const QString& title, bool question) {
    text = text.trimmed();
    QString caption = title.trimmed();
    if (style < kStyleError || style > kStyleInformation)
        style = kStyleError;
    if (caption.isEmpty())
        caption = QStringLiteral("提示");
    if (text.isEmpty())
        text = QStringLiteral("错误！\r\n错误原因：未知！");
    text = ConvertScript(text, false);
    caption = ConvertScript(caption, false);

    if (question)
        return qint16(qv::ui::showMessage(text, caption, qv::ui::MessageIcon::Question,
                                          qv::ui::MessageButtons::YesNo));
    static const qv::ui::MessageIcon icons[] = {qv::ui::MessageIcon::Critical,
                                                qv::ui::MessageIcon::Exclamation,
                                                qv::ui::MessageIcon::Information};
    qv::ui::showMessage(text, caption, icons[style], qv::ui::MessageButtons::Ok);
    return 0;
}

} // namespace qv::script
