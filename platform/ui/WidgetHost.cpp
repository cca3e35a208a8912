/*
 * Detects a widget-capable process by the type of its running application object.
 */
#include "platform/ui/WidgetHost.h"

#include <QApplication>

namespace qv::ui {

bool widgetsAvailable() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace qv::ui
