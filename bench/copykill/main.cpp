// Kills backup copies at random moments and checks what they leave: the target must always be
// the old or the new version byte for byte, and the next copy into the folder must leave no
// temporary file behind. Prints its figures; exits non-zero on any violation.
//
//   bench_copy_kill [--kills N] [--max-size BYTES] [--seed S] [--folder DIR]
//
// Each round a child process (this program with --child) runs the real copy of one source to an
// overwritten target or to a new stamped name, and is sent SIGKILL after a random delay drawn from
// zero to a little more than such a copy takes here.
#include "backup/jobs/AtomicCopy.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QByteArray pattern(qint64 size, quint64 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937_64 random(seed);
    for (qint64 i = 0; i < size; i += 8) {
        const quint64 value = random();
        std::memcpy(bytes.data() + i, &value, size_t(qMin<qint64>(8, size - i)));
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The whole file, or null when it does not exist.
QByteArray readFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = in.readAll();
    if (bytes.isNull())
        bytes = QByteArray(""); // present but empty
    return bytes;
}

int temporaries(const QString& folder) {
    return int(
        QDir(folder)
            .entryList({QStringLiteral(".qvbackup-*")}, QDir::Files | QDir::Hidden | QDir::System)
            .size());
}

pid_t spawnCopy(const QByteArray& self, const QString& source, const QString& target) {
    const QByteArray s = QFile::encodeName(source);
    const QByteArray t = QFile::encodeName(target);
    char* argv[] = {const_cast<char*>(self.constData()), const_cast<char*>("--child"),
                    const_cast<char*>(s.constData()), const_cast<char*>(t.constData()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, self.constData(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

void sleepMicroseconds(qint64 us) {
    struct timespec delay {
        time_t(us / 1000000), long(us % 1000000) * 1000
    };
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

struct Source {
    qint64 size = 0;
    QString path[2];
    QByteArray bytes[2];
    qint64 copyMicros = 0; // a whole child run, measured here
};

struct Job {
    int source = 0;
    bool overwrite = true;
    QString target;  // overwrite: fixed; stamped: a new name each round
    QByteArray last; // overwrite: what the target holds now
    int next = 0;    // which version of the source is copied next
};

int runChild(const char* source, const char* target) {
    QString error;
    const bool ok =
        qv::AtomicCopy(QFile::decodeName(source), QFile::decodeName(target), {}, &error);
    if (!ok)
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3]);

    QCoreApplication app(argc, argv);
    int kills = 1000;
    qint64 maxSize = qint64(32) << 20;
    quint64 seed = quint64(::time(nullptr));
    QString base = QDir::tempPath();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--kills")
            kills = args[i + 1].toInt();
        else if (args[i] == "--max-size")
            maxSize = args[i + 1].toLongLong();
        else if (args[i] == "--seed")
            seed = args[i + 1].toULongLong();
        else if (args[i] == "--folder")
            base = args[i + 1];
    }
    QTemporaryDir work(base + "/copy-kill-XXXXXX");
    if (!work.isValid() || !QDir().mkpath(work.filePath("bak/stamped"))) {
        std::fprintf(stderr, "cannot make a work folder under %s\n", qPrintable(base));
        return 2;
    }
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    std::mt19937_64 random(seed);

    // Mixed sizes: empty, below and above one block, and large ones that take a while.
    std::vector<Source> sources;
    for (qint64 size : {qint64(0), qint64(1), qint64(4096), qint64(100 * 1024),
                        (qint64(1) << 20) + 1, qint64(8) << 20, qint64(32) << 20}) {
        if (size > maxSize)
            continue;
        Source s;
        s.size = size;
        for (int v = 0; v < 2; ++v) {
            s.path[v] = work.filePath(QStringLiteral("src/%1-%2.bin").arg(size).arg(v));
            QDir().mkpath(work.filePath("src"));
            s.bytes[v] = pattern(size, seed * 31 + quint64(size) * 2 + quint64(v));
            if (!writeFile(s.path[v], s.bytes[v]))
                return 2;
        }
        sources.push_back(s);
    }

    // How long one whole run takes per size, so that kills fall in every phase of it.
    for (Source& s : sources) {
        const QString probe = work.filePath("calibrate.bin");
        qint64 longest = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer clock;
            clock.start();
            const pid_t pid = spawnCopy(self, s.path[0], probe);
            int status = 0;
            ::waitpid(pid, &status, 0);
            longest = qMax(longest, clock.nsecsElapsed() / 1000);
        }
        s.copyMicros = longest;
        QFile::remove(probe);
    }

    std::vector<Job> jobs;
    for (size_t i = 0; i < sources.size(); ++i) {
        for (bool overwrite : {true, false}) {
            Job job;
            job.source = int(i);
            job.overwrite = overwrite;
            if (overwrite) {
                job.target = work.filePath(QStringLiteral("bak/data-%1.bin").arg(sources[i].size));
                job.last = sources[i].bytes[1];
                if (!writeFile(job.target, job.last))
                    return 2;
            }
            jobs.push_back(job);
        }
    }

    int landed = 0, finished = 0, keptOld = 0, gotNew = 0, neither = 0, nextRunFailures = 0;
    int roundsWithLeftovers = 0, leftoversSeen = 0, leftoversAfterNextRun = 0;
    const QString bak = work.filePath("bak");
    const QString stamped = work.filePath("bak/stamped");
    const QString probeSource = sources.front().path[0];
    QElapsedTimer total;
    total.start();
    for (int round = 0; round < kills; ++round) {
        Job& job = jobs[random() % jobs.size()];
        const Source& source = sources[size_t(job.source)];
        const int version = job.next;
        QString target = job.target;
        if (!job.overwrite)
            target = stamped + QStringLiteral("/data2026-12-12 20_%1_%2.bin")
                                   .arg(round / 60, 2, 10, QLatin1Char('0'))
                                   .arg(round % 60, 2, 10, QLatin1Char('0'));
        const qint64 delay = qint64(random() % quint64(source.copyMicros * 11 / 10 + 1));
        const pid_t pid = spawnCopy(self, source.path[version], target);
        if (pid < 0) {
            std::fprintf(stderr, "cannot start the copy: %s\n", std::strerror(errno));
            return 2;
        }
        sleepMicroseconds(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++landed;
        else
            ++finished;

        const QByteArray now = readFile(target);
        const QByteArray& fresh = source.bytes[version];
        const bool isNew = !now.isNull() && now == fresh;
        const bool isOld = job.overwrite ? now == job.last : now.isNull();
        if (isNew) {
            ++gotNew;
            if (job.overwrite) {
                job.last = fresh;
                job.next = 1 - version;
            }
        } else if (isOld) {
            ++keptOld;
        } else {
            ++neither;
            std::fprintf(stderr, "round %d: %s holds neither version (%lld bytes)\n", round,
                         qPrintable(target), qint64(now.size()));
        }
        if (!job.overwrite) {
            QFile::remove(target);
            job.next = 1 - version;
        }

        const int left = temporaries(job.overwrite ? bak : stamped);
        if (left > 0) {
            ++roundsWithLeftovers;
            leftoversSeen += left;
        }
        // The next run into that folder, left to finish.
        QString error;
        const QString folder = job.overwrite ? bak : stamped;
        if (!qv::AtomicCopy(probeSource, folder + "/probe.bin", {}, &error)) {
            std::fprintf(stderr, "round %d: next run failed: %s\n", round, qPrintable(error));
            ++nextRunFailures;
        }
        if (const int still = temporaries(folder)) {
            leftoversAfterNextRun += still;
            std::fprintf(stderr, "round %d: %d temporary files after the next run\n", round, still);
        }
    }

    std::printf("copy kill harness: seed %llu, %d rounds in %.1f s\n",
                static_cast<unsigned long long>(seed), kills, double(total.elapsed()) / 1000);
    std::printf("sizes (bytes: one whole run in ms):");
    for (const Source& s : sources)
        std::printf(" %lld: %.1f", s.size, double(s.copyMicros) / 1000);
    std::printf("\n");
    std::printf("killed mid-run: %d, finished before the kill: %d\n", landed, finished);
    std::printf("target afterwards: old version %d, new version %d, neither %d\n", keptOld, gotNew,
                neither);
    std::printf("rounds that left temporary files: %d (%d files); left after the next run: %d\n",
                roundsWithLeftovers, leftoversSeen, leftoversAfterNextRun);
    std::printf("next runs that failed: %d\n", nextRunFailures);
    const int violations = neither + nextRunFailures + leftoversAfterNextRun;
    std::printf("%s\n", violations == 0 ? "OK" : "FAILED");
    return violations == 0 ? 0 : 1;
}
