/*
 * Holds the script setting FontStyle and the message routines built on it. ConvertScript picks the
 * conversion direction from FontStyle. The three ShowMessage variants each trim the fixed text,
 * fall back when it is empty, and convert it in their own way: whole, keeping verbatim strings, or
 * around one %1. Each then hands the text to showConverted, which clamps the style, converts the
 * title and calls the dialog service. PathSpellings builds the verbatim list that
 * ShowMessageKeeping needs for a path.
 */
#include "script/ScriptUnit.h"

#include "platform/ui/DialogService.h"
#include "script/FontStyleSwap.h"

#include <QFileInfo>

namespace qv::script {

qint16 FontStyle = 0;

QString ToSimplified(const QString& text) {
    FontStyleSwap swap;
    // A copy is passed, because FontOldtoNew rewrites its argument into its code-page form and the
    // caller's text must stay as it is.
    QString argument = text;
    return swap.FontOldtoNew(argument);
}

QString ToTraditional(const QString& text) {
    FontStyleSwap swap;
    QString argument = text;
    return swap.FontNewtoOld(argument);
}

QString ConvertScript(const QString& text, bool forceSimplified) {
    // Only 1 chooses Traditional; any other value, such as -1 or 2, gives Simplified.
    if (forceSimplified || FontStyle != 1)
        return ToSimplified(text);
    return ToTraditional(text);
}

namespace {

qint16 showConverted(const QString& text, qint16 style, const QString& title, bool question) {
    QString caption = title.trimmed();
    // Clamping before indexing keeps icons[style] within its three entries: a style of 5 or -1 is
    // shown as an error.
    if (style < kStyleError || style > kStyleInformation)
        style = kStyleError;
    if (caption.isEmpty())
        caption = QStringLiteral("提示");
    // The default caption is converted too, so it follows FontStyle like any other text.
    caption = ConvertScript(caption, false);

    // A question ignores style: it always uses the question icon, and it returns the button the
    // service reports.
    if (question)
        return qint16(qv::ui::showMessage(text, caption, qv::ui::MessageIcon::Question,
                                          qv::ui::MessageButtons::YesNo));
    static const qv::ui::MessageIcon icons[] = {qv::ui::MessageIcon::Critical,
                                                qv::ui::MessageIcon::Exclamation,
                                                qv::ui::MessageIcon::Information};
    qv::ui::showMessage(text, caption, icons[style], qv::ui::MessageButtons::Ok);
    return 0;
}

QString fallbackIfEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral("错误！\r\n错误原因：未知！") : text;
}

} // namespace

qint16 ShowMessage(QString& text, qint16 style, const QString& title, bool question) {
    text = ConvertScript(fallbackIfEmpty(text.trimmed()), false);
    return showConverted(text, style, title, question);
}

QString ConvertScriptKeeping(const QString& text, const QStringList& verbatim) {
    QString shown;
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype kept = 0;
        // The longest verbatim string that starts at this position wins: when "/a" and "/a/b" both
        // match, four characters are kept.
        for (const QString& v : verbatim) {
            if (v.size() > kept && text.mid(at, v.size()) == v)
                kept = v.size();
        }
        if (kept == 0) {
            ++at;
            continue;
        }
        // The plain run before a kept string is converted as one piece, so a phrase inside the run
        // converts as a whole.
        if (at > plainFrom)
            shown += ConvertScript(text.mid(plainFrom, at - plainFrom), false);
        shown += text.mid(at, kept);
        at += kept;
        plainFrom = at;
    }
    if (plainFrom < text.size())
        shown += ConvertScript(text.mid(plainFrom), false);
    return shown;
}

QStringList PathSpellings(const QString& path) {
    QStringList spellings;
    const auto add = [&spellings](const QString& spelling) {
        if (!spelling.isEmpty() && !spellings.contains(spelling))
            spellings << spelling;
    };
    const QString given = path.trimmed();
    if (given.isEmpty())
        return spellings;
    // A bare name such as "x.txt" has the folder ".", which the filter below removes.
    const QFileInfo info(given);
    // For "docs/x.txt" in /home/u, the list holds "docs/x.txt", "docs", "/home/u/docs/x.txt" and
    // "/home/u/docs". add skips repeats, and the canonical path is empty for a file that does not
    // exist.
    for (const QString& file : {given, info.absoluteFilePath(), info.canonicalFilePath()}) {
        add(file);
        if (!file.isEmpty())
            add(QFileInfo(file).path());
    }
    // A folder as short as "/" or "." would keep every slash or dot: only real names count.
    spellings.removeIf([](const QString& s) { return s.size() < 2 || s == QLatin1String(".."); });
    return spellings;
}

qint16 ShowMessageKeeping(QString& text, const QStringList& verbatim, qint16 style,
                          const QString& title, bool question) {
    text = ConvertScriptKeeping(fallbackIfEmpty(text.trimmed()), verbatim);
    return showConverted(text, style, title, question);
}

qint16 ShowMessageWith(const QString& fixedText, const QString& verbatim, qint16 style,
                       const QString& title, bool question) {
    // Only the fixed words are converted, before the insertion, so the verbatim text never passes
    // through ConvertScript.
    const QString fixed = ConvertScript(fallbackIfEmpty(fixedText.trimmed()), false);
    // One pass, so that a "%1" inside the verbatim text stays as it is.
    const qsizetype at = fixed.indexOf(QLatin1String("%1"));
    // Only the first %1 is replaced: "Open %1 failed" with "/p" gives "Open /p failed". When there
    // is no %1, the verbatim text is left out.
    const QString text = at < 0 ? fixed : fixed.left(at) + verbatim + fixed.mid(at + 2);
    return showConverted(text, style, title, question);
}

} // namespace qv::script
