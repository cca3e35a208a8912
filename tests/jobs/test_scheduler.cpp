// The scheduler: which job runs at which tick, the wrap, and seconds that are never lost.
#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/ModelJobList.h"
#include "backup/jobs/Scheduler.h"

#include "FakeDialogService.h"
#include "FakeJobList.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>
#include <limits>

using qv::Scheduler;

namespace {

// Tests the Scheduler's tick counting. Each Timer1Tick advances a count, a job runs when the count
// is a multiple of its 备份时间 minutes times 60, and the count wraps to 0 on reaching WrapTicks. Jobs
// come from a FakeJobList filled with seven-cell rows, from a ModelJobList over a table model, or
// go to a BackupQueue that copies them later; a Recorder or a lambda runner stands in for the
// copy. Cases cover wrapping, unreadable intervals, empty cells, a clock that jumps or stops,
// reentrant passes and a count at the qint32 maximum.
class Jobs : public qv::test::FakeJobList {
public:
    // Rows get 序号 1, 2, ... in the order they are added, with source and backup names built from
    // that number. The last two cells are the interval in minutes and the overwrite text.
    void add(const QString& minutes, const QString& overwrite = QStringLiteral("True")) {
        const QString n = QString::number(rows.size() + 1);
        rows.append({n, "src" + n + ".mdb", "/data/src" + n + ".mdb", "bak" + n + ".mdb",
                     "/bak/bak" + n + ".mdb", minutes, overwrite});
    }
};

// "tick:row" for every run, the tick counted from the first handled tick.
struct Recorder {
    QStringList runs;
    int tick = 0;
    // The runner records the Recorder's own tick, not the scheduler's count, so expected runs are
    // written in ticks since the first handled tick.
    Scheduler::JobRunner runner() {
        return [this](int row, QString&, QString&) {
            runs << QStringLiteral("%1:%2").arg(tick).arg(row);
        };
    }
    // tick is raised before Timer1Tick, so a job run during the tick is recorded with the tick
    // that caused it.
    void ticks(Scheduler& scheduler, int count) {
        for (int i = 0; i < count; ++i) {
            ++tick;
            scheduler.Timer1Tick();
        }
    }
};

} // namespace

class TestScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void schedule_data();
    void schedule();
    void newJobJoinsRunningCount();
    void dueJobWithEmptyCellIsReported();
    void getBackupPathsKeepsCellsUntrimmed();
    void everySecondPassedIsCounted_data();
    void everySecondPassedIsCounted();
    void stoppedTimeIsNotCounted();
    void nestedPassDoesNothing();
    void countNeverOverflows();
    void queuesDueJobsAsScheduledRuns();
    void readsJobsFromTableModel();
};

void TestScheduler::schedule_data() {
    QTest::addColumn<QStringList>("minutes"); // 备份时间 cells in 序号 order
    QTest::addColumn<int>("wrapTicks");
    QTest::addColumn<int>("startCount");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("runs"); // "tick:row"
    QTest::addColumn<int>("finalCount");

    // The count reaches 60 on ticks 60, 120 and 180 and wraps to 0 each time, so after 181 ticks
    // it is 1.
    QTest::newRow("one 1-minute job, wrap at 60")
        << QStringList{"1"} << 60 << 0 << 181 << QStringList{"60:0", "120:0", "180:0"} << 1;
    // Count 120 runs the 2-minute job, and count 180 runs the 3-minute job and wraps to 0. The
    // 2-minute job therefore next runs at count 120 again, tick 300, not at tick 240.
    QTest::newRow("2 and 3 minutes: 120, 300, 480 and 180, 360, 540")
        << QStringList{"2", "3"} << 180 << 0 << 540
        << QStringList{"120:0", "180:1", "300:0", "360:1", "480:0", "540:1"} << 0;
    QTest::newRow("2 and 5 minutes: gaps of 2 and 3 minutes")
        << QStringList{"2", "5"} << 300 << 0 << 600
        << QStringList{"120:0", "240:0", "300:1", "420:0", "540:0", "600:1"} << 0;
    // Both jobs are due at count 120, and they run in row order.
    QTest::newRow("same tick: 序号 order")
        << QStringList{"2", "1"} << 120 << 0 << 120 << QStringList{"60:1", "120:0", "120:1"} << 0;
    // Starting at 150, above a WrapTicks of 60, the count never meets 60 again. It runs the
    // 1-minute job at 180 and both jobs at 240 (ticks 30 and 90), and ends at 250.
    QTest::newRow("WrapTicks shrunk below the count: counts on")
        << QStringList{"1", "2"} << 60 << 150 << 100 << QStringList{"30:0", "90:0", "90:1"} << 250;
    QTest::newRow("WrapTicks 0: never wraps")
        << QStringList{"1"} << 0 << 0 << 120 << QStringList{"60:0", "120:0"} << 120;
    // The rows below would end every pass, and the wrap, in the original design.
    QTest::newRow("zero interval skipped, later jobs run and the count wraps")
        << QStringList{"0", "1"} << 60 << 0 << 61 << QStringList{"60:1"} << 1;
    // Text, empty, negative and fractional intervals are all skipped; only the fifth row runs.
    QTest::newRow("unreadable intervals skipped")
        << QStringList{"abc", "", "-2", "1.5", "1"} << 60 << 0 << 60 << QStringList{"60:4"} << 0;
    // The cell is read after trimming.
    QTest::newRow("interval with spaces read")
        << QStringList{" 1 "} << 60 << 0 << 60 << QStringList{"60:0"} << 0;
}

void TestScheduler::schedule() {
    QFETCH(QStringList, minutes);
    QFETCH(int, wrapTicks);
    QFETCH(int, startCount);
    QFETCH(int, ticks);
    QFETCH(QStringList, runs);
    QFETCH(int, finalCount);
    qv::test::FakeDialogService dialogs;
    Jobs jobs;
    for (const QString& m : minutes)
        jobs.add(m);
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(wrapTicks);
    scheduler.setTickCount(startCount);
    recorder.ticks(scheduler, ticks);
    QCOMPARE(recorder.runs, runs);
    QCOMPARE(scheduler.TickCount(), finalCount);
    // None of these rows may raise a dialog, including those with unreadable intervals.
    QVERIFY(dialogs.shown.isEmpty());
}

// Changing WrapTicks mid-run keeps the count where it is.
void TestScheduler::newJobJoinsRunningCount() {
    Jobs jobs;
    jobs.add("1");
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(60);
    // 150 ticks at WrapTicks 60 wrap twice, leaving the count at 30.
    recorder.ticks(scheduler, 150);
    QCOMPARE(scheduler.TickCount(), 30);

    // Added with the editor: WrapTicks recomputed, the count goes on from 30.
    jobs.add("5");
    scheduler.setWrapTicks(300);
    recorder.runs.clear();
    // Recorder's tick is not reset, so these runs are labelled 151 to 450. The count is 60 at tick
    // 180 and 300 at tick 420, where both jobs run and the count wraps; 30 more ticks bring it
    // back to 30.
    recorder.ticks(scheduler, 300);
    // The new job first runs at count 300, 270 ticks after it was added.
    QCOMPARE(recorder.runs, (QStringList{"180:0", "240:0", "300:0", "360:0", "420:0", "420:1"}));
    QCOMPARE(scheduler.TickCount(), 30);
}

// A due job whose backup name is only spaces, or whose file name is empty, is not run. It raises a
// notice keyed by its 序号 instead, and no second notice for the same job appears while the first is
// open.
void TestScheduler::dueJobWithEmptyCellIsReported() {
    qv::test::FakeDialogService dialogs;
    Jobs jobs;
    jobs.add("1");
    jobs.add("1");
    jobs.add("1");
    // Spaces only: the cell counts as empty after trimming.
    jobs.rows[0][qv::ColBackupName] = QStringLiteral("   ");
    jobs.rows[1][qv::ColFileName].clear();
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(60);
    recorder.ticks(scheduler, 120);

    QCOMPARE(recorder.runs, (QStringList{"60:2", "120:2"}));
    // Notices, one per job while nobody closes it.
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.noticeKeys,
             (QStringList{qv::BackupQueue::noticeKey(1), qv::BackupQueue::noticeKey(2)}));
    // With the notices closed, the next due pass raises one for each job again, four in all.
    dialogs.closeNotices();
    recorder.ticks(scheduler, 60);
    QCOMPARE(dialogs.shown.size(), 4);
    for (const auto& box : dialogs.shown) {
        QCOMPARE(box.text, QStringLiteral("当前没有需要进行备份的数据，请先添加备份信息！"));
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.icon, qv::ui::MessageIcon::Exclamation);
    }
}

// GetBackupPaths returns the path cells as stored, spaces included.
void TestScheduler::getBackupPathsKeepsCellsUntrimmed() {
    Jobs jobs;
    jobs.add("1");
    jobs.rows[0][qv::ColPath] = QStringLiteral(" /data/a b.mdb ");
    Scheduler scheduler(jobs, Scheduler::JobRunner([](int, QString&, QString&) {}));
    QString source;
    QString target;
    QVERIFY(scheduler.GetBackupPaths(0, source, target));
    QCOMPARE(source, QStringLiteral(" /data/a b.mdb "));
    QCOMPARE(target, QStringLiteral("/bak/bak1.mdb"));
}

void TestScheduler::everySecondPassedIsCounted_data() {
    QTest::addColumn<QList<int>>("tickAtMs"); // when each timer tick is delivered
    QTest::addColumn<int>("finalCount");
    QTest::addColumn<QStringList>("runs"); // "second:row" (the second counted, not the tick)
    // Ticks delivered exactly on each second from the start.
    QList<int> onTime;
    for (int i = 1; i <= 120; ++i)
        onTime << i * 1000;
    QTest::newRow("ticks on time") << onTime << 120 << QStringList{"60:0", "120:0"};
    // The jump from 2 s to 75.5 s counts 73 seconds at once. The job still runs once, seeing count
    // 60, the second at which it was due.
    QTest::newRow("one late tick counts the seconds it missed")
        << QList<int>{1000, 2000, 75500} << 75 << QStringList{"60:0"};
    QTest::newRow("ticks delivered together")
        << QList<int>{59999, 60000, 60000, 60001} << 60 << QStringList{"60:0"};
    // 999 ms is short of a whole second, so the first tick counts 0. The remainder is kept, so the
    // tick at 2000 counts two.
    QTest::newRow("an early tick counts nothing, the next one two seconds")
        << QList<int>{999, 2000} << 2 << QStringList{};
    QTest::newRow("two minutes at once: both turns")
        << QList<int>{121000} << 121 << QStringList{"60:0", "120:0"};
}

void TestScheduler::everySecondPassedIsCounted() {
    QFETCH(QList<int>, tickAtMs);
    QFETCH(int, finalCount);
    QFETCH(QStringList, runs);
    Jobs jobs;
    jobs.add("1");
    // Seconds are measured from 5000 ms, not from clock zero.
    qint64 now = 5000; // the clock does not start at 0
    QStringList seen;
    // The runner reads the count through self, set once the scheduler exists, to record the second
    // at which each job ran.
    Scheduler* self = nullptr;
    Scheduler scheduler(jobs, [&](int row, QString&, QString&) {
        seen << QStringLiteral("%1:%2").arg(self->TickCount()).arg(row);
    });
    self = &scheduler;
    scheduler.setClock([&] { return now; });
    // WrapTicks 0 keeps the count growing, so it equals the seconds passed.
    scheduler.setWrapTicks(0);
    for (int at : tickAtMs) {
        now = 5000 + at;
        scheduler.Timer1Tick();
    }
    QCOMPARE(scheduler.TickCount(), finalCount);
    QCOMPARE(seen, runs);
}

// resetClock moves the reference time to now. The hour with the timer stopped adds nothing, and
// the next tick, 1 s later, takes the count from 30 to 31.
void TestScheduler::stoppedTimeIsNotCounted() {
    Jobs jobs;
    jobs.add("1");
    qint64 now = 0;
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setClock([&] { return now; });
    now = 30000;
    scheduler.Timer1Tick();
    QCOMPARE(scheduler.TickCount(), 30);
    // The list was empty for an hour; the window starts the timer again.
    now += 3600 * 1000;
    scheduler.resetClock();
    now += 1000;
    scheduler.Timer1Tick();
    QCOMPARE(scheduler.TickCount(), 31);
}

// A runner that calls CheckBackupTime during a pass gets false and the job runs only once; the
// pass flag is cleared afterwards.
void TestScheduler::nestedPassDoesNothing() {
    Jobs jobs;
    jobs.add("1");
    QList<bool> nested;
    Scheduler* self = nullptr;
    int runs = 0;
    Scheduler scheduler(jobs, [&](int, QString&, QString&) {
        ++runs;
        // Count 60 would make the job due, so the false can only come from the pass already
        // running.
        int count = 60;
        nested << self->CheckBackupTime(count);
    });
    self = &scheduler;
    scheduler.setTickCount(59);
    scheduler.Timer1Tick();
    QCOMPARE(runs, 1);
    QCOMPARE(nested, QList<bool>{false});
    QVERIFY(!scheduler.isPassRunning());
}

// The count starts at the qint32 maximum, above WrapTicks. It starts again from 0 instead of
// overflowing, reaches 60 on the 60th tick, runs the job there and wraps back to 0.
void TestScheduler::countNeverOverflows() {
    Jobs jobs;
    jobs.add("1");
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(60);
    scheduler.setTickCount(std::numeric_limits<qint32>::max());
    recorder.ticks(scheduler, 60);
    QCOMPARE(scheduler.TickCount(), 0);
    QCOMPARE(recorder.runs, QStringList{"60:0"});
}

// A Scheduler built over a BackupQueue only queues due jobs during the tick. The queue copies them
// afterwards, reports each run and then signals idle.
void TestScheduler::queuesDueJobsAsScheduledRuns() {
    qv::test::PrivateRegistry registry; // no path-check component here
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;
    const QString source = temp.write("data.mdb", "job bytes");
    Jobs jobs;
    // Job numbers come from the 序号 cells, 4 and 9, not from the row index. The overwrite cell of
    // job 4 has spaces around True.
    jobs.rows.append({"4", "data.mdb", source, "a.mdb", temp.file("out/a.mdb"), "1", " True "});
    jobs.rows.append({"9", "数据.mdb", source, "b.mdb", temp.file("out/b.mdb"), "2", "False"});
    qv::BackupQueue queue;
    queue.engine().setClock([] { return QDateTime(QDate(2009, 3, 15), QTime(14, 7, 9)); });
    QList<qv::BackupRun> finished;
    connect(&queue, &qv::BackupQueue::runFinished, this,
            [&](const qv::BackupRun& run) { finished << run; });
    Scheduler scheduler(jobs, queue);
    scheduler.setWrapTicks(120);
    // One tick takes the count to 120, where both the 1- and the 2-minute jobs are due.
    scheduler.setTickCount(119);
    QSignalSpy idle(&queue, &qv::BackupQueue::idle);
    scheduler.Timer1Tick();
    // Queued, not run inside the tick.
    QVERIFY(finished.isEmpty());
    QVERIFY(queue.contains(4) && queue.contains(9));
    // Waits up to 20 s for the queue to finish both copies.
    QVERIFY(idle.wait(20000));

    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished[0].jobNumber, 4);
    QCOMPARE(finished[0].fileName, QStringLiteral("data.mdb"));
    // Job 4's padded True is read as overwrite. Job 9's False gives a stamped target, and nothing
    // is written at the unstamped path.
    QCOMPARE(finished[0].overwrite, true);
    QCOMPARE(finished[0].kind, qv::RunKind::Scheduled);
    QCOMPARE(finished[1].jobNumber, 9);
    QCOMPARE(finished[1].fileName, QStringLiteral("数据.mdb"));
    QCOMPARE(finished[1].overwrite, false);
    QCOMPARE(finished[1].target, temp.file("out/b2009-3-15 14_07_09.mdb"));
    QCOMPARE(qv::test::readAll(temp.file("out/a.mdb")), QByteArray("job bytes"));
    QCOMPARE(qv::test::readAll(temp.file("out/b2009-3-15 14_07_09.mdb")), QByteArray("job bytes"));
    QVERIFY(!QFile::exists(temp.file("out/b.mdb")));
}

// Both rows have 序号 1, and the runs are identified by row index.
void TestScheduler::readsJobsFromTableModel() {
    auto* model = new QStandardItemModel(0, qv::JobColumnCount);
    for (const QString& minutes : {QStringLiteral("2"), QStringLiteral("1")}) {
        QList<QStandardItem*> row;
        for (const QString& cell :
             QStringList{"1", "a.mdb", "/a.mdb", "b.mdb", "/b.mdb", minutes, "True"})
            row << new QStandardItem(cell);
        model->appendRow(row);
    }
    qv::ModelJobList jobs(model);
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(120);
    recorder.ticks(scheduler, 120);
    QCOMPARE(recorder.runs, (QStringList{"60:1", "120:0", "120:1"}));

    // After the model is deleted, the list reports no rows and further ticks run nothing.
    delete model;
    QCOMPARE(jobs.rowCount(), 0);
    recorder.ticks(scheduler, 120);
    QCOMPARE(recorder.runs.size(), 3);
}

QTEST_MAIN(TestScheduler)
#include "test_scheduler.moc"
