#include "backup/ProgramHooks.h"
#include "backup/tray/frm_Tp.h"
#include "backup/ui/QtTranslations.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Every window is hidden most of the time; only ExitProgram ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    qv::InstallQtTranslations();

    qv::frm_Tp host(qv::ProgramHooks());
    if (host.load() == qv::frm_Tp::LoadResult::AlreadyRunning)
        return 0;
    // A start-up step that ended the program has asked the loop to quit; it returns at once.
    const int code = QApplication::exec();

    // Windows that ExitProgram unloaded but nobody owns go before the application does.
    QList<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != &host && !w->parentWidget())
            left << w;
    }
    for (const QPointer<QWidget>& w : left)
        delete w.data();
    return code;
}
