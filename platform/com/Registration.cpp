/*
 * Loads a component library from a path and calls its DllRegisterServer or DllUnregisterServer
 * export. Each step that can fail (missing file, failed load, missing export, failing export)
 * returns its own result code and, when errorText is given, a message naming the absolute path.
 */
#include "platform/com/Com.h"

#include <QFileInfo>
#include <QLibrary>

namespace qv::com {

HResult RegisterLibrary(const QString& path, bool unregister, QString* errorText) {
    // Writes the message only when the caller asked for one and passes hr through, so each failure
    // path returns in one statement.
    auto fail = [errorText](HResult hr, const QString& text) {
        if (errorText)
            *errorText = text;
        return hr;
    };
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    if (!file.isFile())
        return fail(kLibraryNotFound, QStringLiteral("组件库“%1”不存在。").arg(absolute));
    QLibrary library(absolute);
    if (!library.load())
        return fail(kErrorInLibrary,
                    QStringLiteral("无法加载组件库“%1”：%2").arg(absolute, library.errorString()));
    // The unregister flag only chooses the export's name; both exports are called the same way,
    // with no arguments.
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto call = reinterpret_cast<DllRegisterServerFunction>(library.resolve(entry));
    if (!call)
        return fail(
            kEntryPointMissing,
            QStringLiteral("已加载“%1”，但找不到入口点 %2。").arg(absolute, QLatin1String(entry)));
    // The library stays loaded: a loaded library may be in use by objects of this process.
    TakeErrorInfo();
    // The TakeErrorInfo call just before discards any error information left from earlier, so
    // whatever is taken right after the call was set by this export.
    const HResult hr = call();
    const QString why = TakeErrorInfo();
    // The code is printed as eight zero-padded hex digits, e.g. an hr of 5 gives "0x00000005"; the
    // export's own error text follows on a new line only when it left one.
    if (failed(hr))
        return fail(hr, QStringLiteral("“%1”中的 %2 失败，返回代码 0x%3。")
                                .arg(absolute, QLatin1String(entry))
                                .arg(quint32(hr), 8, 16, QLatin1Char('0')) +
                            (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    // Any code that failed() does not flag is returned as the export gave it.
    return hr;
}

} // namespace qv::com
