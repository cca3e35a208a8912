#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;

namespace qv::test {

// A window with the three elements a copy reports to, recording every value the bar takes.
class ProgressHost : public QWidget {
public:
    ProgressHost();
    QFrame* frame() const { return frame_; }
    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }

    QList<int> values;
    // Whether Frame1 was shown (not hidden) at each value change.
    QList<bool> frameShownAtValue;
    // Called after each value is recorded (tests use it to act in the middle of a copy).
    std::function<void(int)> onValue;

private:
    QFrame* frame_;
    QLabel* label_;
    QProgressBar* bar_;
};

} // namespace qv::test
