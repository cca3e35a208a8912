#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qv {

// Turns SIGTERM and SIGINT (the session ending, a service manager, Ctrl+C) into a call on the
// user-interface thread: the handler only writes the signal number into a pipe, and the event
// loop reads it, so the program ends between two pieces of work, never inside one. SIGXFSZ is
// ignored meanwhile: a write beyond a file-size limit fails with EFBIG instead.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    // One instance at a time; it owns the signal dispositions while it lives.
    explicit ExitSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    bool isActive() const { return notifier_ != nullptr; }

private:
    void readPipe();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace qv
