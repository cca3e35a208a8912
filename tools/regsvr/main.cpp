// qvregsvr [/u] [/s] <library>: calls the library's DllRegisterServer (or, with /u,
// DllUnregisterServer). /s prints nothing. A library registers in the registry store of the
// program folder it lies in; a failure names the store file and the reason. Exit codes as regsvr32:
// 0 done, 1 bad arguments, 3 the library cannot be loaded, 4 it lacks the entry point, 5 the entry
// point failed.
#include "platform/com/Com.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

enum ExitCode { Done = 0, BadArguments = 1, LoadFailed = 3, NoEntryPoint = 4, CallFailed = 5 };

const char* const kUsage = "用法：qvregsvr [/u] [/s] <组件库路径>\n"
                           "  /u  注销组件库（调用 DllUnregisterServer）\n"
                           "  /s  不显示任何消息\n"
                           "组件库注册在它所在的程序文件夹自己的注册表中（<文件夹>/registry），\n"
                           "只有该文件夹中的程序会加载它。";

bool isOption(const QString& argument, char letter) {
    return argument.size() == 2 &&
           (argument[0] == QLatin1Char('/') || argument[0] == QLatin1Char('-')) &&
           argument[1].toLower() == QLatin1Char(letter);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool unregister = false;
    bool silent = false;
    bool badOption = false;
    QStringList paths;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString& argument : arguments) {
        if (isOption(argument, 'u'))
            unregister = true;
        else if (isOption(argument, 's'))
            silent = true;
        else if (argument.startsWith(QLatin1Char('-')) ||
                 (argument.startsWith(QLatin1Char('/')) && argument.size() == 2))
            badOption = true;
        else
            paths << argument;
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (badOption || paths.size() != 1) {
        if (!silent)
            err << QString::fromUtf8(kUsage) << Qt::endl;
        return BadArguments;
    }

    QString why;
    const qv::com::HResult hr = qv::com::RegisterLibrary(paths.first(), unregister, &why);
    if (qv::com::failed(hr)) {
        if (!silent)
            err << why << Qt::endl;
        if (hr == qv::com::kLibraryNotFound || hr == qv::com::kErrorInLibrary)
            return LoadFailed;
        return hr == qv::com::kEntryPointMissing ? NoEntryPoint : CallFailed;
    }
    if (!silent)
        out << QStringLiteral("“%1”中的 %2 已成功。")
                   .arg(QFileInfo(paths.first()).absoluteFilePath(),
                        QLatin1String(unregister ? "DllUnregisterServer" : "DllRegisterServer"))
            << Qt::endl;
    return Done;
}
