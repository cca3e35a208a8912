/*
 * Turns SIGTERM and SIGINT into a call on the Qt event loop. The handler writes the signal number
 * into one end of a Unix socket pair, and a QSocketNotifier on the other end wakes the loop, which
 * runs readPipe outside signal context. SIGXFSZ is ignored while the object lives. The socket pair
 * and the saved actions are file-level so the handler can reach them, and every instance shares
 * them.
 */
#include "backup/tray/ExitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

int pipeFds[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousInt;
struct sigaction previousFileSize;

extern "C" void onExitSignal(int signal) {
    // write can change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Async-signal-safe; a full pipe only means an exit is already pending.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &number, 1);
    errno = saved;
}

} // namespace

ExitSignals::ExitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // Under a file-size limit a write past it must fail with its error (and fail that one
    // backup) instead of ending the whole program.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previousFileSize);

    // Non-blocking, so neither the handler's write nor readPipe's loop ever waits; on failure the
    // exit signals keep their old actions and only SIGXFSZ has changed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExitSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
}

ExitSignals::~ExitSignals() {
    ::sigaction(SIGXFSZ, &previousFileSize, nullptr);
    if (!notifier_)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void ExitSignals::readPipe() {
    unsigned char number = 0;
    int last = 0;
    // Several signals can arrive before the loop wakes; all bytes are drained and only the last
    // number is reported, once.
    while (::read(pipeFds[1], &number, 1) == 1)
        last = number;
    if (last && onSignal_)
        onSignal_(last);
}

} // namespace qv
