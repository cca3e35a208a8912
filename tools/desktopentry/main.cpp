// Build tool: writes the desktop entries an installation lays down, for the program at its
// installed path: the application-menu entry and the system-wide autostart entry (the very one
// the program itself writes for its autostart value, so the two never disagree).
// Usage: qv_desktopentry menu|autostart <installed program> <output file>

#include "platform/registry/AutostartEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

QByteArray menuEntry(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorvel\n"
                          "GenericName=定时文件备份\n"
                          "Comment=定时文件备份：按设定的间隔把文件复制到备份位置\n"
                          "Exec=%1\n"
                          "Icon=quorvel\n"
                          "Terminal=false\n"
                          "StartupNotify=false\n"
                          "Categories=Utility;Archiving;\n"
                          "Keywords=backup;copy;备份;\n")
        .arg(qv::registry::AutostartEntry::execValue(program))
        .toUtf8();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString kind = args.value(1);
    if (args.size() != 4 || (kind != QLatin1String("menu") && kind != QLatin1String("autostart"))) {
        std::fprintf(stderr,
                     "usage: qv_desktopentry menu|autostart <installed program> <output file>\n");
        return 2;
    }
    const QString program = args.at(2);
    const QByteArray text = kind == QLatin1String("menu")
                                ? menuEntry(program)
                                : qv::registry::AutostartEntry::contents(program);
    QSaveFile out(args.at(3));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        std::fprintf(stderr, "qv_desktopentry: %s: %s\n", QFile::encodeName(args.at(3)).constData(),
                     out.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
