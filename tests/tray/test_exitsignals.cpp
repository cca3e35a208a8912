// The signals the running program handles itself.
#include "backup/tray/ExitSignals.h"

#include "TempFolder.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void (*disposition(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class ExitSignalsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeBeyondFileSizeLimitFailsInsteadOfKilling();
};

void ExitSignalsTest::writeBeyondFileSizeLimitFailsInsteadOfKilling() {
    QVERIFY(disposition(SIGXFSZ) == SIG_DFL);
    qv::test::TempFolder temp;
    const QByteArray path = QFile::encodeName(temp.file("big.bin"));
    {
        qv::ExitSignals signals([](int) {});
        QVERIFY(signals.isActive());
        QVERIFY(disposition(SIGXFSZ) == SIG_IGN);
        // A process under a file-size limit (as some sessions and services set one) writes past
        // it: with the program's dispositions the write fails and the process goes on.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            static char block[8192];
            const ssize_t first = ::write(fd, block, sizeof block); // stops at the limit
            const ssize_t second = ::write(fd, block, sizeof block);
            ::_exit(first == 4096 && second < 0 && errno == EFBIG ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the write beyond the limit ended the process");
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    QVERIFY(disposition(SIGXFSZ) == SIG_DFL);
}

QTEST_MAIN(ExitSignalsTest)
#include "test_exitsignals.moc"
