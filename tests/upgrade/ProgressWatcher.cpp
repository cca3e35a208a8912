/*
 * Watches the library's progress window from outside through an application-wide event filter.
 * When a top-level widget named frm_ProgressBar is shown, it hooks that window's ProgressBar1 and
 * appends show, bar and hide entries to steps, with the label text going to labels at each bar
 * change. The watcher must exist before the window first appears.
 */
#include "ProgressWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

namespace qv::test {

ProgressWatcher::ProgressWatcher() {
    qApp->installEventFilter(this);
}

ProgressWatcher::~ProgressWatcher() {
    qApp->removeEventFilter(this);
    if (bar_)
        disconnect(bar_, nullptr, this, nullptr);
}

void ProgressWatcher::clear() {
    steps.clear();
    labels.clear();
}

QWidget* ProgressWatcher::window() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == QLatin1String("frm_ProgressBar"))
            return w;
    }
    return nullptr;
}

void ProgressWatcher::watchBar(QWidget* window) {
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    // Skipping a bar already hooked keeps a window shown twice from logging each value change
    // twice.
    if (!bar || bar == bar_)
        return;
    bar_ = bar;
    connect(bar, &QProgressBar::valueChanged, this, [this, window](int value) {
        if (!window->isVisible())
            return;
        steps << QStringLiteral("bar %1").arg(value);
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("Lbl")))
            labels << label->text();
    });
}

bool ProgressWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && watched->objectName() == QLatin1String("frm_ProgressBar")) {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            watchBar(w);
            // -1 marks a show with no bar found.
            steps << QStringLiteral("show %1").arg(bar_ ? bar_->value() : -1);
        } else if (event->type() == QEvent::Hide) {
            steps << QStringLiteral("hide");
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::test
