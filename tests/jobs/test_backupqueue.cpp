// The run queue: copies on their own thread in the order asked, one run per job at a time,
// failures of scheduled runs as notices that stop nothing, and a prompt, clean stop.
#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/Scheduler.h"
#include "backup/jobs/TargetPath.h"

#include "FakeDialogService.h"
#include "FakeJobList.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using qv::BackupQueue;
using qv::BackupRun;
using qv::RunKind;
using qv::Scheduler;
using qv::test::FakeDialogService;
using qv::test::TempFolder;

namespace {

// Test job list whose add() appends one row per job, cells in the order number, source file name,
// source path, target file name, target path, interval in minutes, overwrite flag; the overwrite
// cell defaults to "True".
class Jobs : public qv::test::FakeJobList {
public:
    void add(const QString& source, const QString& target, const QString& minutes,
             const QString& overwrite = QStringLiteral("True")) {
        // Numbers are 1-based and follow the row count, so the third add() gets "3"; the
        // failing-job test relies on this to know its healthy job's number.
        const QString n = QString::number(rows.size() + 1);
        rows.append({n, QFileInfo(source).fileName(), source, QFileInfo(target).fileName(), target,
                     minutes, overwrite});
    }
};

// Builds a run with only number, file name, source, target and kind set; every other field keeps
// BackupRun's default, which a test overrides where it matters.
BackupRun runOf(qint64 number, const QString& source, const QString& target,
                RunKind kind = RunKind::Scheduled) {
    BackupRun run;
    run.jobNumber = number;
    run.fileName = QFileInfo(source).fileName();
    run.source = source;
    run.target = target;
    run.kind = kind;
    return run;
}

// Deterministic test bytes: seed shifts the sequence, and the i / 257 term keeps it from repeating
// every 256 bytes; for seed 0, byte 0 is 0, byte 1 is 31, and byte 257 is (7967 + 1) & 0xff = 32.
QByteArray pattern(qint64 size, int seed = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + i / 257) & 0xff);
    return bytes;
}

// Walks the folder and all subfolders, hidden and system files included, and collects every file
// whose name starts with ".qvbackup-"; the stop test expects this list to be empty.
QStringList leftovers(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1String(".qvbackup-")))
            found << path;
    }
    return found;
}

// Waits, through the queue's own signal, until nothing is queued or running.
bool drained(BackupQueue& queue) {
    // Checked first because a spy made after idle was emitted would never see it, and the wait
    // would run out its full 20 seconds.
    if (queue.isIdle())
        return true;
    QSignalSpy idle(&queue, &BackupQueue::idle);
    // False when no idle arrives within 20 seconds, which the callers turn into a failed check.
    return idle.wait(20000);
}

// A scheduler on a clock the test moves.
struct ClockedScheduler {
    qint64 ms = 0;
    Scheduler scheduler;
    // The clock lambda captures this, so a ClockedScheduler must stay where it was built; a copy
    // would keep reading the original's ms.
    ClockedScheduler(const Jobs& jobs, BackupQueue& queue) : scheduler(jobs, queue) {
        scheduler.setClock([this] { return ms; });
    }
    // One simulated minute, its tick arriving late and alone; then the copies it queued finish.
    void minute(BackupQueue& queue) {
        // Exactly one tick per 60000 ms step, so the scheduler sees a single late tick per minute
        // rather than many prompt ones.
        ms += 60000;
        scheduler.Timer1Tick();
        // QVERIFY here ends only minute(); the failure is still recorded, but the calling test
        // keeps going.
        QVERIFY(drained(queue));
    }
};

} // namespace

class TestBackupQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One private registry stands for the whole test case and is released after the last test.
    void initTestCase() { registry_ = std::make_unique<qv::test::PrivateRegistry>(); }
    void cleanupTestCase() { registry_.reset(); }
    void runsInOrderOnItsOwnThread();
    void runOfAJobIsNotQueuedTwice_data();
    void runOfAJobIsNotQueuedTwice();
    void dueOnTheSameTickRunInNumberOrder();
    void failingJobNeverStopsHealthyOne_data();
    void failingJobNeverStopsHealthyOne();
    void manualFailureIsAModalBox();
    void componentBoxesOfScheduledRunAreNotices();
    void stopDuringLargeCopyKeepsOldTarget();

private:
    std::unique_ptr<qv::test::PrivateRegistry> registry_;
};

void TestBackupQueue::runsInOrderOnItsOwnThread() {
    FakeDialogService dialogs;
    TempFolder temp;
    BackupQueue queue;
    // A fixed engine clock makes the time-stamped name predictable: a run with overwrite off lands
    // at "b2009-3-15 14_07_09.mdb".
    queue.engine().setClock([] { return QDateTime(QDate(2009, 3, 15), QTime(14, 7, 9)); });
    QList<qint64> started;
    QList<BackupRun> finished;
    QList<int> percents;
    connect(&queue, &BackupQueue::runStarted, this,
            [&](const BackupRun& run) { started << run.jobNumber; });
    connect(&queue, &BackupQueue::runFinished, this,
            [&](const BackupRun& run) { finished << run; });
    connect(&queue, &BackupQueue::progressChanged, this,
            [&](const BackupRun&, int percent) { percents << percent; });

    const QString a = temp.write("src/a.mdb", pattern(3000));
    const QString b = temp.write("src/b.mdb", pattern(5000, 1));
    BackupRun stamped = runOf(3, b, temp.file("bak/b.mdb"));
    stamped.overwrite = false;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QVERIFY(queue.enqueue(runOf(7, a, temp.file("bak/new/a.mdb"))));
    QVERIFY(queue.enqueue(stamped));
    // The trailing spaces in this target are expected to be gone by the finish; the check below
    // compares against "bak/a2.mdb".
    QVERIFY(queue.enqueue(runOf(5, a, temp.file("bak/a2.mdb  "))));
    // Nothing is copied while the caller holds the thread.
    QVERIFY(!queue.isIdle());
    QVERIFY(!QFile::exists(temp.file("bak/new/a.mdb")));
    QVERIFY(drained(queue));

    // Start order matches enqueue order 7, 3, 5, not job-number order.
    QCOMPARE(started, (QList<qint64>{7, 3, 5}));
    QCOMPARE(finished.size(), 3);
    QCOMPARE(finished[0].target, temp.file("bak/new/a.mdb"));
    QCOMPARE(finished[1].target, temp.file("bak/b2009-3-15 14_07_09.mdb"));
    QCOMPARE(finished[2].target, temp.file("bak/a2.mdb"));
    for (const BackupRun& run : finished) {
        QVERIFY2(run.ok, qPrintable(run.error));
        QVERIFY(run.error.isEmpty());
        QCOMPARE(run.started.timeSpec(), Qt::UTC);
        // Start times are UTC, allow one second of slack before the test's own reading, and never
        // come after the finish time.
        QVERIFY(run.started >= before.addSecs(-1) && run.started <= run.finished);
        QCOMPARE(run.bytes, QFileInfo(run.source).size());
        QCOMPARE(qv::test::readAll(run.target), qv::test::readAll(run.source));
    }
    // The values fit 1024-byte steps, rounded: for the 3000-byte file, 1024/3000 → 34 and
    // 2048/3000 → 68; for 5000 bytes, 20, 41, 61, 82, then 100; each run ends at 100.
    QCOMPARE(percents, (QList<int>{34, 68, 100, 20, 41, 61, 82, 100, 34, 68, 100}));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestBackupQueue::runOfAJobIsNotQueuedTwice_data() {
    QTest::addColumn<bool>("whileRunning"); // false: still waiting behind another run
    QTest::newRow("while queued") << false;
    QTest::newRow("while its copy runs") << true;
}

// Job 2 is queued behind job 1; duplicates are tried either while it still waits or from inside
// its own runStarted handler.
void TestBackupQueue::runOfAJobIsNotQueuedTwice() {
    QFETCH(bool, whileRunning);
    FakeDialogService dialogs;
    TempFolder temp;
    const QString source = temp.write("a.mdb", pattern(4000));
    BackupQueue queue;
    QList<bool> accepted;
    connect(&queue, &BackupQueue::runStarted, this, [&](const BackupRun& run) {
        if (whileRunning && run.jobNumber == 2) {
            accepted << queue.enqueue(runOf(2, source, temp.file("again.mdb")));
            // A Manual copy of a running job is refused too, so the one-run-per-job rule does not
            // depend on kind.
            accepted << queue.enqueue(runOf(2, source, temp.file("again.mdb"), RunKind::Manual));
        }
    });
    QSignalSpy finished(&queue, &BackupQueue::runFinished);
    QVERIFY(queue.enqueue(runOf(1, source, temp.file("one.mdb"))));
    QVERIFY(queue.enqueue(runOf(2, source, temp.file("two.mdb"))));
    if (!whileRunning) {
        accepted << queue.enqueue(runOf(2, source, temp.file("again.mdb")));
        accepted << queue.enqueue(runOf(2, source, temp.file("again.mdb"), RunKind::CatchUp));
    }
    // Job 2 counts as present straight after enqueue, before any draining.
    QVERIFY(queue.contains(2));
    QVERIFY(drained(queue));
    // Both duplicate attempts were refused in either row, CatchUp and Manual kinds included.
    QCOMPARE(accepted, (QList<bool>{false, false}));
    QCOMPARE(finished.size(), 2);
    // No refused run copied anything: only one.mdb and two.mdb were written.
    QVERIFY(!QFile::exists(temp.file("again.mdb")));
    QVERIFY(!queue.contains(2));
    // Once it has ended, the job can be queued again.
    QVERIFY(queue.enqueue(runOf(2, source, temp.file("again.mdb"))));
    QVERIFY(drained(queue));
    QVERIFY(QFile::exists(temp.file("again.mdb")));
}

void TestBackupQueue::dueOnTheSameTickRunInNumberOrder() {
    FakeDialogService dialogs;
    TempFolder temp;
    Jobs jobs;
    const QString source = temp.write("a.mdb", pattern(2000));
    // Intervals 2, 1, 2: after minute one only job 2 is due; after minute two all three are, and
    // they start in number order, giving 2, 1, 2, 3.
    jobs.add(source, temp.file("bak/1.mdb"), "2");
    jobs.add(source, temp.file("bak/2.mdb"), "1");
    jobs.add(source, temp.file("bak/3.mdb"), "2");
    BackupQueue queue;
    QStringList order;
    connect(&queue, &BackupQueue::runStarted, this,
            [&](const BackupRun& run) { order << QString::number(run.jobNumber); });
    ClockedScheduler clocked(jobs, queue);
    // Tick counting wraps at 120 ticks here; the check below expects TickCount() to read 0 after
    // these two minutes.
    clocked.scheduler.setWrapTicks(120);
    clocked.minute(queue);
    clocked.minute(queue);
    QCOMPARE(order, (QStringList{"2", "1", "2", "3"}));
    QCOMPARE(clocked.scheduler.TickCount(), 0);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestBackupQueue::failingJobNeverStopsHealthyOne_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text"); // what the standing box says
    QTest::addColumn<QString>("title");
    // "@" stands for the temp folder path plus "/", filled in by the test body.
    QTest::newRow("source missing") << "missing source"
                                    << "@missing.mdb"
                                    << "错误提示";
    // "#": the refusal of a name longer than any file system takes.
    QTest::newRow("target refused") << "refused target"
                                    << "#"
                                    << "错误";
    QTest::newRow("empty cell") << "empty cell"
                                << "当前没有需要进行备份的数据，请先添加备份信息！"
                                << "提示";
}

void TestBackupQueue::failingJobNeverStopsHealthyOne() {
    QFETCH(QString, failure);
    QFETCH(QString, text);
    QFETCH(QString, title);
    const int minutes = 17;
    // The healthy 1-minute job alone, then with the failing job beside it (序号 1, before it).
    QList<int> healthyRuns;
    // First a baseline run with only the healthy job, then the same run with a failing job
    // numbered 1 placed before it; both must give the same count of healthy runs.
    for (const bool withFailing : {false, true}) {
        FakeDialogService dialogs; // nobody ever answers a box
        TempFolder temp;
        // A name longer than any file system takes: refused before anything is made.
        const QString refused = temp.file(QString(300, QLatin1Char('n')) + ".mdb");
        // "#" rows compare against the queue's own refusal text for that path; other rows
        // substitute the temp folder for "@".
        const QString expected = text == "#" ? qv::TargetRefusalText(refused)
                                             : QString(text).replace('@', temp.path() + "/");
        Jobs jobs;
        const QString healthy = temp.write("healthy.mdb", pattern(3000));
        if (withFailing) {
            // The source of job 1 never exists; the rows below also overwrite its target or
            // file-name cell to pick the failure.
            jobs.add(temp.file("missing.mdb"), temp.file("bak/f.mdb"), "1");
            if (failure == "refused target")
                jobs.rows[0][qv::ColBackupPath] = refused;
            if (failure == "empty cell")
                jobs.rows[0][qv::ColFileName] = QStringLiteral("  ");
        }
        jobs.add(healthy, temp.file("bak/h.mdb"), "1");
        // Equals the healthy job's number, 1 in the baseline pass and 2 with the failing job.
        const qint64 healthyNumber = jobs.rows.size();
        BackupQueue queue;
        int runs = 0;
        QList<BackupRun> failed;
        // Counts the healthy job's successes, and collects every failure whatever its job.
        connect(&queue, &BackupQueue::runFinished, this, [&](const BackupRun& run) {
            if (run.jobNumber == healthyNumber && run.ok)
                ++runs;
            if (!run.ok)
                failed << run;
        });
        ClockedScheduler clocked(jobs, queue);
        // Tick counting wraps at 60 ticks, so 17 one-minute steps never reach the wrap.
        clocked.scheduler.setWrapTicks(60);
        for (int m = 0; m < minutes; ++m)
            clocked.minute(queue);
        healthyRuns << runs;

        if (!withFailing) {
            QVERIFY(dialogs.shown.isEmpty());
            continue;
        }
        // Each due turn fails and is reported, but one box stands for the job.
        QCOMPARE(failed.size(), minutes);
        for (const BackupRun& run : failed) {
            QCOMPARE(run.jobNumber, 1);
            QVERIFY2(run.error.contains(expected), qPrintable(run.error));
        }
        // Seventeen failures still produced a single box, registered as one notice under job 1's
        // key.
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.notices.size(), 1);
        QCOMPARE(dialogs.noticeKeys, QStringList{BackupQueue::noticeKey(1)});
        QVERIFY2(dialogs.shown[0].text.contains(expected), qPrintable(dialogs.shown[0].text));
        QCOMPARE(dialogs.shown[0].title, title);
        QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Exclamation);
        // Closed by the user: the next failure shows again, once.
        dialogs.closeNotices();
        clocked.minute(queue);
        clocked.minute(queue);
        QCOMPARE(dialogs.shown.size(), 2);
    }
    // The healthy job ran all 17 minutes in both passes, so the failing job cost it no turn.
    QCOMPARE(healthyRuns, (QList<int>{minutes, minutes}));
}

void TestBackupQueue::manualFailureIsAModalBox() {
    FakeDialogService dialogs;
    TempFolder temp;
    BackupQueue queue;
    QSignalSpy finished(&queue, &BackupQueue::runFinished);
    const QString old = temp.write("bak/a.mdb", "the previous backup");
    // Manual kind with a missing source, and an existing backup at the target.
    QVERIFY(queue.enqueue(runOf(4, temp.file("missing.mdb"), old, RunKind::Manual)));
    QVERIFY(drained(queue));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(dialogs.shown.size(), 1);
    // The manual failure is one box and never a notice; the earlier backup keeps its bytes.
    QVERIFY(dialogs.notices.isEmpty());
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误提示"));
    QVERIFY(dialogs.shown[0].text.contains(temp.file("missing.mdb")));
    QCOMPARE(qv::test::readAll(old), QByteArray("the previous backup"));
}

void TestBackupQueue::componentBoxesOfScheduledRunAreNotices() {
#ifndef QV_ZELTAP
    QSKIP("the path-check library is not part of this build");
#else
    qv::test::PrivateRegistry registry;
    // QV_ZELTAP is passed to the registration tool as its argument before any run.
    QVERIFY(qv::test::runRegistrationTool(QStringLiteral(QV_ZELTAP)));
    TempFolder temp;
    const QString source = temp.write("a.mdb", "bytes");
    // A plain file named blocker, so the target path asks for a folder beneath a file.
    temp.write("blocker", "a file where a folder should be");
    // The component can't make a folder below a file: it says so, then the copy fails.
    const QString target = temp.file("blocker/sub/a.mdb");
    for (const RunKind kind : {RunKind::Scheduled, RunKind::Manual}) {
        FakeDialogService dialogs;
        BackupQueue queue;
        QVERIFY(queue.enqueue(runOf(6, source, target, kind)));
        QVERIFY(drained(queue));
        if (kind == RunKind::Scheduled) {
            // The component's box opened the job's one notice; nothing waited for an answer.
            QCOMPARE(dialogs.shown.size(), 1);
            // The scheduled box does not name the target, unlike the queue's own failure text, and
            // it is held as job 6's notice.
            QVERIFY(!dialogs.shown[0].text.contains(target));
            QCOMPARE(dialogs.noticeKeys, QStringList{BackupQueue::noticeKey(6)});
        } else {
            // A manual run shows at least two boxes, none held as notices, and its last one
            // carries the same title as the manual failure test.
            QVERIFY2(dialogs.shown.size() >= 2, qPrintable(dialogs.texts().join('\n')));
            QVERIFY(dialogs.notices.isEmpty());
            QCOMPARE(dialogs.shown.last().title, QStringLiteral("错误提示"));
        }
    }
#endif
}

void TestBackupQueue::stopDuringLargeCopyKeepsOldTarget() {
    FakeDialogService dialogs;
    TempFolder temp;
    // Large enough that the copy is still under way when its first progress arrives here.
    const QString source = temp.file("big.bin");
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block = pattern(1 << 20);
        // 512 blocks of 1 MiB, so the source is 512 MiB.
        for (int i = 0; i < 512; ++i)
            QCOMPARE(file.write(block), qint64(block.size()));
    }
    const QByteArray oldBytes = pattern(70000, 9);
    const QString target = temp.write("bak/big.bin", oldBytes);
    auto queue = std::make_unique<BackupQueue>();
    QSignalSpy finished(queue.get(), &BackupQueue::runFinished);
    QSignalSpy progress(queue.get(), &BackupQueue::progressChanged);
    QVERIFY(queue->enqueue(runOf(1, source, target)));
    QVERIFY(queue->enqueue(runOf(2, source, temp.file("bak/second.bin"))));
    // Waits for the first progress report, which shows the copy of job 1 is under way.
    QVERIFY(progress.wait(20000));

    QElapsedTimer timer;
    timer.start();
    // The two-second limit covers both stop() and destroying the queue; afterwards the target
    // keeps its old bytes, no ".qvbackup-" file remains, and job 2 never ran.
    QVERIFY(queue->stop());
    queue.reset();
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(qv::test::readAll(target), oldBytes);
    QCOMPARE(leftovers(temp.path()), QStringList());
    QVERIFY(!QFile::exists(temp.file("bak/second.bin")));
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TestBackupQueue)
#include "test_backupqueue.moc"
