// FileHandle against `cp` + `sync <file>` on the same files, alternating, plus the peak memory of
// one copy per file size (a child process each, so sizes don't share a high-water mark).
//
// Usage: bench_jobs_copy [--sizes MiB,MiB,...] [--dir folder]      (default sizes 1,100,1024)
#include "backup/jobs/FileHandle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The main window's progress elements, offscreen.
class Host : public QWidget {
public:
    Host() {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("Frame1"));
        auto* label = new QLabel(frame);
        label->setObjectName(QStringLiteral("lblG"));
        auto* bar = new QProgressBar(frame);
        bar->setObjectName(QStringLiteral("ProgressBar1"));
        auto* layout = new QVBoxLayout(frame);
        layout->addWidget(label);
        layout->addWidget(bar);
        resize(600, 400);
        show();
    }
};

int run(const std::vector<const char*>& argv) {
    pid_t pid = 0;
    std::vector<char*> args;
    for (const char* a : argv)
        args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool makeSource(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(block.data());
    for (qint64 written = 0; written < bytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(words, block.size() / 4);
        const qint64 n = qMin<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), n) != n)
            return false;
    }
    return file.flush();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int child(const QString& source, const QString& target) {
    Host host;
    QApplication::processEvents();
    const long before = maxRssKiB();
    QString error;
    if (!qv::FileHandle().DataBackup(&host, source, target, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%ld %ld\n", before, maxRssKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3]);

    QList<qint64> sizesMiB{1, 100, 1024};
    QString dirArg;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            sizesMiB.clear();
            for (const QString& s : args[i + 1].split(','))
                sizesMiB << s.toLongLong();
        } else if (args[i] == QLatin1String("--dir")) {
            dirArg = args[i + 1];
        }
    }
    QTemporaryDir temp(dirArg.isEmpty() ? QDir::tempPath() + "/qvbench-XXXXXX"
                                        : dirArg + "/qvbench-XXXXXX");
    if (!temp.isValid())
        return 1;
    const QString source = temp.filePath("source.bin");
    const QString ours = temp.filePath("filehandle.bin");
    const QString theirs = temp.filePath("cp.bin");
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray theirsName = QFile::encodeName(theirs);

    Host host;
    std::printf("%-8s %5s %12s %12s %7s %14s %14s\n", "size", "runs", "FileHandle", "cp+sync",
                "ratio", "peak RSS KiB", "(before copy)");
    for (qint64 mib : sizesMiB) {
        const qint64 bytes = mib << 20;
        if (!makeSource(source, bytes))
            return 1;
        run({"sync", sourceName.constData()});
        const int runs = mib <= 1 ? 21 : mib <= 100 ? 5 : 1;
        std::vector<double> a;
        std::vector<double> b;
        QElapsedTimer timer;
        for (int r = 0; r < runs; ++r) {
            // Alternate the order so neither side always runs on a warmer cache.
            for (int side = 0; side < 2; ++side) {
                const bool oursNow = (side == 0) == (r % 2 == 0);
                QFile::remove(oursNow ? ours : theirs);
                run({"sync"});
                timer.start();
                if (oursNow) {
                    QString error;
                    if (!qv::FileHandle().DataBackup(&host, source, ours, &error)) {
                        std::fprintf(stderr, "%s\n", qPrintable(error));
                        return 1;
                    }
                    a.push_back(timer.nsecsElapsed() / 1e6);
                } else {
                    if (run({"cp", sourceName.constData(), theirsName.constData()}) != 0 ||
                        run({"sync", theirsName.constData()}) != 0)
                        return 1;
                    b.push_back(timer.nsecsElapsed() / 1e6);
                }
            }
        }
        const QByteArray oursName = QFile::encodeName(ours);
        if (run({"cmp", "-s", sourceName.constData(), oursName.constData()}) != 0) {
            std::fprintf(stderr, "copy differs from its source\n");
            return 1;
        }
        QFile::remove(ours);
        QFile::remove(theirs);

        // Peak memory of one copy in a fresh process.
        FILE* pipe = popen(qPrintable(QStringLiteral("'%1' --child '%2' '%3'")
                                          .arg(app.applicationFilePath(), source, ours)),
                           "r");
        long before = 0;
        long peak = 0;
        if (!pipe || std::fscanf(pipe, "%ld %ld", &before, &peak) != 2)
            return 1;
        pclose(pipe);
        QFile::remove(ours);

        std::printf("%5lld MiB %5d %9.1f ms %9.1f ms %6.2fx %14ld %14ld\n", mib, runs, median(a),
                    median(b), median(a) / median(b), peak, before);
        std::fflush(stdout);
    }
    return 0;
}
