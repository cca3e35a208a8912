// qvregsvr [/u] [/s] <library>: calls the library's DllRegisterServer (or, with /u,
// DllUnregisterServer). /s prints nothing. Exit codes as regsvr32: 0 done, 1 bad arguments,
// 3 the library cannot be loaded, 4 it lacks the entry point, 5 the entry point failed.
#include "platform/com/Com.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

enum ExitCode { Done = 0, BadArguments = 1, LoadFailed = 3, NoEntryPoint = 4, CallFailed = 5 };

const char* const kUsage = "用法：qvregsvr [/u] [/s] <组件库路径>\n"
                           "  /u  注销组件库（调用 DllUnregisterServer）\n"
                           "  /s  不显示任何消息\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool unregister = false;
    bool silent = false;
    QStringList paths;
    bool badOption = false;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString& argument : arguments) {
        const QString lower = argument.toLower();
        if (lower == QLatin1String("/u") || lower == QLatin1String("-u"))
            unregister = true;
        else if (lower == QLatin1String("/s") || lower == QLatin1String("-s"))
            silent = true;
        else if (argument.startsWith(QLatin1Char('/')) && argument.size() == 2)
            badOption = true;
        else if (argument.startsWith(QLatin1Char('-')))
            badOption = true;
        else
            paths << argument;
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    auto fail = [&](int code, const QString& text) {
        if (!silent)
            err << text << Qt::endl;
        return code;
    };
    if (badOption || paths.size() != 1)
        return fail(BadArguments, QString::fromUtf8(kUsage).trimmed());

    const QFileInfo file(paths.first());
    const QString path = file.absoluteFilePath();
    if (!file.isFile())
        return fail(LoadFailed, QStringLiteral("组件库“%1”不存在。").arg(path));
    QLibrary library(path);
    if (!library.load())
        return fail(LoadFailed,
                    QStringLiteral("无法加载组件库“%1”：%2").arg(path, library.errorString()));

    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto call = reinterpret_cast<qv::com::DllRegisterServerFunction>(library.resolve(entry));
    if (!call)
        return fail(
            NoEntryPoint,
            QStringLiteral("已加载“%1”，但找不到入口点 %2。").arg(path, QLatin1String(entry)));
    const qv::com::HResult hr = call();
    if (qv::com::failed(hr))
        return fail(CallFailed, QStringLiteral("“%1”中的 %2 失败，返回代码 0x%3。")
                                    .arg(path, QLatin1String(entry))
                                    .arg(quint32(hr), 8, 16, QLatin1Char('0')));
    if (!silent)
        out << QStringLiteral("“%1”中的 %2 已成功。").arg(path, QLatin1String(entry)) << Qt::endl;
    return Done;
}
