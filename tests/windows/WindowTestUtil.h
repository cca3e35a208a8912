#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace qv::test {

// Removes every top-level window a test left behind (and those they deleted on close).
inline void closeAllWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (w && !w->parentWidget())
            delete w.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <class Window> Window* openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<Window*>(w);
    }
    return nullptr;
}

} // namespace qv::test
