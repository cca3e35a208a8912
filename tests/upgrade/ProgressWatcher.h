#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QProgressBar;
class QWidget;

namespace qv::test {

// Records what the upgrade's progress window went through, seen from outside the library:
// "show 0" (bar value when it appeared), "bar 25", "hide", and the label text it showed.
class ProgressWatcher : public QObject {
    Q_OBJECT

public:
    ProgressWatcher();
    ~ProgressWatcher() override;

    QStringList steps;
    QStringList labels; // label text at each bar change
    void clear();

    // The library's window, once it exists.
    static QWidget* window();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchBar(QWidget* window);
    QPointer<QProgressBar> bar_;
};

} // namespace qv::test
