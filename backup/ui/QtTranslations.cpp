/*
 * Installs one Chinese Qt translator, parented to the application, and remembers it in a static
 * QPointer.
 */
#include "backup/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace qv {

bool InstallQtTranslations() {
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    // The interface is Chinese whatever the session's language is.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        // A failed load leaves nothing installed, so a later call tries again.
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace qv
