// The program's copy path (a backup run through the queue and its copy thread) against
// `cp` + `sync -d FILE`, each size in several rounds with the order of the two sides alternating,
// both sides timed the same way: as processes started, waited for and timed by this one. Also
// the peak memory of one run per size.
//
// Usage: bench_jobs_copy [--sizes MiB,MiB,...] [--rounds N] [--dir folder]
//        (default sizes 1,100,1024; rounds 9 for sizes up to 1 MiB, otherwise 4)
//        bench_jobs_copy --copy SOURCE TARGET [--rss]   (one run, as the timed child does)
//        bench_jobs_copy --start-only                   (process start-up alone, also timed)
#include "BenchSource.h"

#include "backup/jobs/BackupQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using qv::bench::makeSource;

namespace {

// Runs a command and waits for it; its exit code, -1 when it could not run.
int run(const std::vector<QByteArray>& argv) {
    pid_t pid = 0;
    std::vector<char*> args;
    for (const QByteArray& a : argv)
        args.push_back(const_cast<char*>(a.constData()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Figures {
    double median;
    double min;
    double max;
};

Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

// One backup run through the queue, as the program makes it; with `rss`, prints the peak memory
// in KiB.
int copyOnce(const QString& source, const QString& target, bool rss) {
    qv::BackupQueue queue;
    qv::BackupRun run;
    run.jobNumber = 1;
    run.fileName = QFileInfo(source).fileName();
    run.source = source;
    run.target = target;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&queue, &qv::BackupQueue::runFinished, &loop, [&](const qv::BackupRun& r) {
        ok = r.ok;
        if (!r.ok)
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
        loop.quit();
    });
    queue.enqueue(run);
    loop.exec();
    if (rss) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld\n", usage.ru_maxrss);
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // The copy looks for the path-check component: never in the user's own registry.
    QTemporaryDir registry;
    if (qEnvironmentVariableIsEmpty("QV_REGISTRY_DIR"))
        qputenv("QV_REGISTRY_DIR", QFile::encodeName(registry.path()));
    if (args.size() == 2 && args[1] == QLatin1String("--start-only"))
        return 0;
    if (args.size() >= 4 && args[1] == QLatin1String("--copy"))
        return copyOnce(args[2], args[3], args.size() == 5 && args[4] == QLatin1String("--rss"));

    QList<qint64> sizesMiB{1, 100, 1024};
    int roundsArg = 0;
    QString dirArg;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            sizesMiB.clear();
            for (const QString& s : args[i + 1].split(','))
                sizesMiB << s.toLongLong();
        } else if (args[i] == QLatin1String("--rounds")) {
            roundsArg = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--dir")) {
            dirArg = args[i + 1];
        }
    }
    QTemporaryDir temp(dirArg.isEmpty() ? QDir::tempPath() + "/qvbench-XXXXXX"
                                        : dirArg + "/qvbench-XXXXXX");
    if (!temp.isValid())
        return 1;
    const QByteArray self = QFile::encodeName(app.applicationFilePath());
    const QByteArray source = QFile::encodeName(temp.filePath("source.bin"));
    const QByteArray ours = QFile::encodeName(temp.filePath("program.bin"));
    const QByteArray theirs = QFile::encodeName(temp.filePath("cp.bin"));

    std::printf("Each side is timed as processes from start to exit: the program's copy path\n"
                "(%s --copy) against cp + sync -d; the order alternates every round.\n",
                self.constData());
    {
        // What the program side pays for starting a Qt process, apart from any copy.
        std::vector<double> starts;
        QElapsedTimer timer;
        for (int i = 0; i < 9; ++i) {
            timer.start();
            if (run({self, "--start-only"}) != 0)
                return 1;
            starts.push_back(timer.nsecsElapsed() / 1e6);
        }
        const Figures f = figures(starts);
        std::printf("Start and exit of the program's process alone: median %.1f ms (%.1f-%.1f)\n",
                    f.median, f.min, f.max);
    }
    std::printf("%-9s %6s %26s %26s %7s %10s\n", "size", "rounds", "program median (min-max)",
                "cp+sync median (min-max)", "ratio", "peak KiB");
    for (qint64 mib : sizesMiB) {
        const qint64 bytes = mib << 20;
        if (!makeSource(QFile::decodeName(source), bytes))
            return 1;
        run({"sync"});
        const int rounds = roundsArg > 0 ? roundsArg : mib <= 1 ? 9 : 4;
        std::vector<double> a;
        std::vector<double> b;
        QElapsedTimer timer;
        for (int r = 0; r < rounds; ++r) {
            for (int side = 0; side < 2; ++side) {
                const bool oursNow = (side == 0) == (r % 2 == 0);
                QFile::remove(QFile::decodeName(oursNow ? ours : theirs));
                // Nothing of the previous round is still waiting to be written.
                run({"sync"});
                timer.start();
                if (oursNow) {
                    if (run({self, "--copy", source, ours}) != 0)
                        return 1;
                    a.push_back(timer.nsecsElapsed() / 1e6);
                } else {
                    if (run({"cp", source, theirs}) != 0 || run({"sync", "-d", theirs}) != 0)
                        return 1;
                    b.push_back(timer.nsecsElapsed() / 1e6);
                }
            }
        }
        if (run({"cmp", "-s", source, ours}) != 0) {
            std::fprintf(stderr, "copy differs from its source\n");
            return 1;
        }
        QFile::remove(QFile::decodeName(ours));
        QFile::remove(QFile::decodeName(theirs));

        FILE* pipe = popen(qPrintable(QStringLiteral("'%1' --copy '%2' '%3' --rss")
                                          .arg(QFile::decodeName(self), QFile::decodeName(source),
                                               QFile::decodeName(ours))),
                           "r");
        long peak = 0;
        if (!pipe || std::fscanf(pipe, "%ld", &peak) != 1)
            return 1;
        pclose(pipe);
        QFile::remove(QFile::decodeName(ours));

        const Figures fa = figures(a);
        const Figures fb = figures(b);
        std::printf("%5lld MiB %6d %9.1f ms (%6.1f-%6.1f) %9.1f ms (%6.1f-%6.1f) %6.2fx %10ld\n",
                    mib, rounds, fa.median, fa.min, fa.max, fb.median, fb.min, fb.max,
                    fa.median / fb.median, peak);
        std::fflush(stdout);
    }
    return 0;
}
