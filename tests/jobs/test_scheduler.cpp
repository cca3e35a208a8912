// The scheduler: which job runs at which tick, the wrap, and the passes that must not nest.
#include "backup/jobs/CopyEngine.h"
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/ModelJobList.h"
#include "backup/jobs/Scheduler.h"

#include "FakeDialogService.h"
#include "TempFolder.h"

#include <QStandardItemModel>
#include <QtTest>

#include <functional>
#include <limits>

using qv::Scheduler;

namespace {

// A job list as the main window's grid would show it.
class Jobs : public qv::JobListProvider {
public:
    qv::JobList rows;
    int rowCount() const override { return int(rows.size()); }
    QString cellText(int row, int column) const override {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return {};
        return rows[row][column];
    }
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
    Scheduler::JobRunner runner() {
        return [this](int row, QString&, QString&) {
            runs << QStringLiteral("%1:%2").arg(tick).arg(row);
        };
    }
    void ticks(Scheduler& scheduler, int count) {
        for (int i = 0; i < count; ++i) {
            ++tick;
            scheduler.Timer1Tick();
        }
    }
};

// Delivers a timer tick whenever a box is shown, as a real box's event loop would.
class TickingDialogs : public qv::test::FakeDialogService {
public:
    std::function<void()> tick;
    int message(const qv::ui::MessageBoxRequest& request) override {
        if (tick)
            tick();
        return FakeDialogService::message(request);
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
    void tickDuringRunIsDropped();
    void tickDuringBoxIsDropped();
    void tickWhileEngineBusyIsDropped();
    void countNeverOverflows();
    void runsDueJobThroughEngine();
    void readsJobsFromTableModel();
};

void TestScheduler::schedule_data() {
    QTest::addColumn<QStringList>("minutes"); // 备份时间 cells in 序号 order
    QTest::addColumn<int>("wrapTicks");
    QTest::addColumn<int>("startCount");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("runs"); // "tick:row"
    QTest::addColumn<int>("finalCount");

    QTest::newRow("one 1-minute job, wrap at 60")
        << QStringList{"1"} << 60 << 0 << 181 << QStringList{"60:0", "120:0", "180:0"} << 1;
    QTest::newRow("2 and 3 minutes: 120, 300, 480 and 180, 360, 540")
        << QStringList{"2", "3"} << 180 << 0 << 540
        << QStringList{"120:0", "180:1", "300:0", "360:1", "480:0", "540:1"} << 0;
    QTest::newRow("2 and 5 minutes: gaps of 2 and 3 minutes")
        << QStringList{"2", "5"} << 300 << 0 << 600
        << QStringList{"120:0", "240:0", "300:1", "420:0", "540:0", "600:1"} << 0;
    QTest::newRow("same tick: 序号 order")
        << QStringList{"2", "1"} << 120 << 0 << 120 << QStringList{"60:1", "120:0", "120:1"} << 0;
    QTest::newRow("WrapTicks shrunk below the count: counts on")
        << QStringList{"1", "2"} << 60 << 150 << 100 << QStringList{"30:0", "90:0", "90:1"} << 250;
    QTest::newRow("WrapTicks 0: never wraps")
        << QStringList{"1"} << 0 << 0 << 120 << QStringList{"60:0", "120:0"} << 120;
    // The rows below would end every pass, and the wrap, in the original design.
    QTest::newRow("zero interval skipped, later jobs run and the count wraps")
        << QStringList{"0", "1"} << 60 << 0 << 61 << QStringList{"60:1"} << 1;
    QTest::newRow("unreadable intervals skipped")
        << QStringList{"abc", "", "-2", "1.5", "1"} << 60 << 0 << 60 << QStringList{"60:4"} << 0;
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
    QVERIFY(dialogs.shown.isEmpty());
}

void TestScheduler::newJobJoinsRunningCount() {
    Jobs jobs;
    jobs.add("1");
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(60);
    recorder.ticks(scheduler, 150);
    QCOMPARE(scheduler.TickCount(), 30);

    // Added with the editor: WrapTicks recomputed, the count goes on from 30.
    jobs.add("5");
    scheduler.setWrapTicks(300);
    recorder.runs.clear();
    recorder.ticks(scheduler, 300);
    // The new job first runs at count 300, 270 ticks after it was added.
    QCOMPARE(recorder.runs, (QStringList{"180:0", "240:0", "300:0", "360:0", "420:0", "420:1"}));
    QCOMPARE(scheduler.TickCount(), 30);
}

void TestScheduler::dueJobWithEmptyCellIsReported() {
    qv::test::FakeDialogService dialogs;
    Jobs jobs;
    jobs.add("1");
    jobs.add("1");
    jobs.add("1");
    jobs.rows[0][qv::ColBackupName] = QStringLiteral("   ");
    jobs.rows[1][qv::ColFileName].clear();
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner());
    scheduler.setWrapTicks(60);
    recorder.ticks(scheduler, 120);

    QCOMPARE(recorder.runs, (QStringList{"60:2", "120:2"}));
    QCOMPARE(dialogs.shown.size(), 4); // two rows, each on both due ticks
    for (const auto& box : dialogs.shown) {
        QCOMPARE(box.text, QStringLiteral("当前没有需要进行备份的数据，请先添加备份信息！"));
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.icon, qv::ui::MessageIcon::Exclamation);
    }
}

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

void TestScheduler::tickDuringRunIsDropped() {
    Jobs jobs;
    jobs.add("1");
    jobs.add("1");
    int runs = 0;
    QList<bool> nestedPasses;
    Scheduler* self = nullptr;
    Scheduler scheduler(jobs, [&](int, QString&, QString&) {
        ++runs;
        // Ticks that arrive while the copy holds the pass.
        self->Timer1Tick();
        self->Timer1Tick();
        int count = 60;
        nestedPasses << self->CheckBackupTime(count);
    });
    self = &scheduler;
    scheduler.setWrapTicks(120);
    for (int i = 0; i < 60; ++i)
        scheduler.Timer1Tick();
    QCOMPARE(runs, 2);
    QCOMPARE(scheduler.TickCount(), 60);
    QCOMPARE(nestedPasses, (QList<bool>{false, false}));
    QVERIFY(!scheduler.isPassRunning());
}

void TestScheduler::tickDuringBoxIsDropped() {
    TickingDialogs dialogs;
    Jobs jobs;
    jobs.add("1");
    jobs.rows[0][qv::ColPath].clear();
    int runs = 0;
    Scheduler scheduler(jobs, [&](int, QString&, QString&) { ++runs; });
    dialogs.tick = [&] {
        for (int i = 0; i < 5; ++i)
            scheduler.Timer1Tick();
    };
    scheduler.setWrapTicks(600);
    for (int i = 0; i < 120; ++i)
        scheduler.Timer1Tick();
    // One box per due tick, none piled up by the ticks delivered while it was open.
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(scheduler.TickCount(), 120);
    QCOMPARE(runs, 0);
}

void TestScheduler::tickWhileEngineBusyIsDropped() {
    Jobs jobs;
    jobs.add("1");
    bool busy = true;
    Recorder recorder;
    Scheduler scheduler(jobs, recorder.runner(), [&] { return busy; });
    scheduler.setWrapTicks(600);
    recorder.ticks(scheduler, 30);
    QCOMPARE(scheduler.TickCount(), 0);
    busy = false;
    recorder.ticks(scheduler, 60);
    QCOMPARE(recorder.runs, QStringList{"90:0"});
}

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

void TestScheduler::runsDueJobThroughEngine() {
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;
    const QString source = temp.write("data.mdb", "job bytes");
    Jobs jobs;
    jobs.rows.append({"1", "data.mdb", source, "a.mdb", temp.file("out/a.mdb"), "1", "True"});
    jobs.rows.append({"2", "data.mdb", source, "b.mdb", temp.file("out/b.mdb"), "2", "False"});
    qv::CopyEngine engine;
    engine.setClock([] { return QDateTime(QDate(2009, 3, 15), QTime(14, 7, 9)); });
    Scheduler scheduler(jobs, engine);
    scheduler.setWrapTicks(120);
    for (int i = 0; i < 120; ++i)
        scheduler.Timer1Tick();
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QCOMPARE(qv::test::readAll(temp.file("out/a.mdb")), QByteArray("job bytes"));
    QCOMPARE(qv::test::readAll(temp.file("out/b2009-3-15 14_07_09.mdb")), QByteArray("job bytes"));
    QVERIFY(!QFile::exists(temp.file("out/b.mdb")));
}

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

    delete model;
    QCOMPARE(jobs.rowCount(), 0);
    recorder.ticks(scheduler, 120);
    QCOMPARE(recorder.runs.size(), 3);
}

QTEST_MAIN(TestScheduler)
#include "test_scheduler.moc"
