// What the windows show of the runs and what they let the user set: the job list's two columns,
// the records window, the editor's "保留份数", and what an ended run leaves behind.
#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "RecordsFixture.h"
#include "WindowTestUtil.h"

#include "backup/data/KeepCopiesTable.h"
#include "backup/data/RunRecordTable.h"
#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/JobTable.h"
#include "backup/ui/RunRecordModel.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Add.h"
#include "backup/ui/frm_Main.h"
#include "backup/ui/frm_Modify.h"
#include "backup/ui/frm_Records.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::RecordsFixture;

namespace {

void closeAll() {
    qv::ExitingFlag = qv::ExitingFlagExiting;
    qv::test::closeAllWindows();
    qv::ExitingFlag = 0;
}

QTableView* grid(QWidget& w, const char* name = "MSHFlexGrid1") {
    return w.findChild<QTableView*>(name);
}

QString shown(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

int rowOf(const frm_Main& main, qint64 number) {
    for (int row = 0; row < main.JobList().rowCount(); ++row) {
        if (main.JobList().cellText(row, ColNumber).toLongLong() == number)
            return row;
    }
    return -1;
}

} // namespace

class TestRecordWindows : public QObject {
    Q_OBJECT

private:
    // No component registered elsewhere on this machine is loaded by the copies here.
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    void init() {
        qv::SetProgramEndHandler([] {});
    }
    void cleanup() {
        closeAll();
        qv::SetProgramEndHandler({});
    }

    void listShowsLastBackupAndStatus() {
        RecordsFixture program;
        const qint64 good = program.addJob("/d/a.xls", "/e/a.xls", "5", true);
        const qint64 failing = program.addJob("/d/b.xls", "/e/b.xls", "5", true);
        const qint64 fresh = program.addJob("/d/c.xls", "/e/c.xls", "5", true);
        const qint64 zero = program.addJob("/d/z.xls", "/e/z.xls", "0", true);
        const qint64 negative = program.addJob("/d/n.xls", "/e/n.xls", "-3", true);
        const qint64 words = program.addJob("/d/w.xls", "/e/w.xls", "'soon'", true);
        BackupRun ok = RecordsFixture::run(good, true, 3600);
        QVERIFY(RunRecordTable::write(ok));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(failing, true, 7200)));
        QVERIFY(RunRecordTable::write(
            RecordsFixture::run(failing, false, 60, RunKind::Scheduled, "找不到文件“/d/b.xls”。")));
        FakeDialogService dialogs;
        frm_Main main;
        QTableView* view = grid(main);
        QCOMPARE(view->model()->columnCount(), 9);
        QCOMPARE(view->model()->headerData(7, Qt::Horizontal).toString(), QString("上次备份"));
        QCOMPARE(view->model()->headerData(8, Qt::Horizontal).toString(), QString("状态"));
        QCOMPARE(view->model()->headerData(6, Qt::Horizontal).toString(), QString("覆盖方式"));

        QCOMPARE(shown(view, rowOf(main, good), 7),
                 ok.finished.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(shown(view, rowOf(main, good), 8), QString("成功"));
        QVERIFY(!shown(view, rowOf(main, failing), 7).isEmpty());
        QCOMPARE(shown(view, rowOf(main, failing), 8), QString("找不到文件“/d/b.xls”。"));
        QCOMPARE(view->model()->index(rowOf(main, failing), 8).data(Qt::ForegroundRole).isValid(),
                 true);
        QCOMPARE(shown(view, rowOf(main, fresh), 7), QString());
        QCOMPARE(shown(view, rowOf(main, fresh), 8), QString());
        QCOMPARE(shown(view, rowOf(main, zero), 8), QString("备份时间间隔为 0，不会按时备份"));
        QCOMPARE(shown(view, rowOf(main, negative), 8),
                 QString("备份时间间隔为负数，不会按时备份"));
        QCOMPARE(shown(view, rowOf(main, words), 8), QString("备份时间间隔无法识别，不会按时备份"));
        // What the scheduler reads is the table's seven columns, unchanged.
        QCOMPARE(main.JobList().cellText(rowOf(main, good), ColOverwrite), QString("True"));
        QCOMPARE(main.JobList().cellText(rowOf(main, good), 7), QString());

        // A run that ends shows at once.
        main.RecordRun(RecordsFixture::run(fresh, false, 0, RunKind::CatchUp, "磁盘已满"));
        QCOMPARE(shown(view, rowOf(main, fresh), 8), QString("磁盘已满"));
        QVERIFY(dialogs.shown.isEmpty());
        // The empty list has the two headers too.
        for (qint64 n : {good, failing, fresh, zero, negative, words})
            program.exec(JobTable::deleteSql(n));
        main.ShowList();
        QCOMPARE(view->model()->columnCount(), 9);
        QCOMPARE(view->model()->headerData(8, Qt::Horizontal).toString(), QString("状态"));
    }

    void recordsWindowFromTheMenu() {
        RecordsFixture program;
        const qint64 a = program.addJob("/d/a.xls", "/e/a.xls", "5", true);
        const qint64 b = program.addJob("/d/b.xls", "/e/b.xls", "5", true);
        QVERIFY(RunRecordTable::write(RecordsFixture::run(a, true, 300)));
        QVERIFY(RunRecordTable::write(
            RecordsFixture::run(b, false, 200, RunKind::CatchUp, "磁盘已满")));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(a, true, 100, RunKind::Manual)));
        FakeDialogService dialogs;
        frm_Main main;
        main.show();
        // After the window's own menu entries.
        const QList<QAction*> entries = main.menuBar()->actions();
        auto* records_entry = main.findChild<QAction*>("RunRecords");
        QVERIFY(records_entry);
        QCOMPARE(records_entry->text(), QString("备份记录"));
        QCOMPARE(entries.first()->objectName(), QString("ModifySecrt"));
        QVERIFY(entries.indexOf(main.findChild<QMenu*>("Help")->menuAction()) <
                entries.indexOf(records_entry));
        records_entry->trigger();

        auto* records = main.findChild<frm_Records*>("frm_Records");
        QVERIFY(records && records->isVisible());
        QCOMPARE(records->windowTitle(), QString("备份记录"));
        QTableView* view = grid(*records, "Grid1");
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(shown(view, 0, RunRecordModel::Kind), QString("手动"));
        QCOMPARE(shown(view, 1, RunRecordModel::Result), QString("失败：磁盘已满"));
        QCOMPARE(shown(view, 1, RunRecordModel::Kind), QString("补做"));
        QVERIFY(view->model()->index(1, RunRecordModel::Result).data(Qt::ForegroundRole).isValid());
        QCOMPARE(shown(view, 2, RunRecordModel::Result), QString("成功"));
        QVERIFY(!view->model()->index(2, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(shown(view, 2, RunRecordModel::Duration), QString("2 秒"));

        // One job's records; a deleted job's records stay to be seen.
        program.exec(JobTable::deleteSql(a));
        records->ShowJob(a);
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(shown(view, 0, RunRecordModel::Number), QString::number(a));
        QCOMPARE(*records->shownJob(), a);
        // A run that ends while the window is open shows up in it.
        main.RecordRun(RecordsFixture::run(a, true, 0));
        QCOMPARE(view->model()->rowCount(), 3);
        records->ShowJob(std::nullopt);
        QCOMPARE(view->model()->rowCount(), 4);
        // The menu again brings the same window back.
        records_entry->trigger();
        QCOMPARE(main.findChildren<frm_Records*>().size(), 1);
        QVERIFY(dialogs.shown.isEmpty());
    }

    void durations_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(2400) << "2 秒";
        QTest::newRow("minutes") << qint64(125000) << "2 分 5 秒";
        QTest::newRow("hours") << qint64(3 * 3600000 + 60000) << "3 时 1 分";
        QTest::newRow("clock set back an hour during the run") << qint64(-3599000) << "—";
    }
    void durations() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        const QDateTime start(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
        QCOMPARE(RunRecordModel::durationText(start, start.addMSecs(ms)), text);
        QCOMPARE(RunRecordModel::durationText(start, QDateTime()), QString("—"));
    }

    void editorKeepsCopiesSetting() {
        RecordsFixture program;
        const QString source = program.folder().write("src/a.xls", "x");
        FakeDialogService dialogs;
        frm_Main main;
        auto* add = new frm_Add(&main);
        QSpinBox* keep = add->KeepCopies();
        QVERIFY(keep);
        QCOMPARE(keep->value(), 0);
        QCOMPARE(keep->specialValueText(), QString("全部保留"));
        QCOMPARE(add->Lbl(7)->text(), QString("保留份数："));
        QVERIFY(keep->isEnabled()); // "不覆盖旧文件" is the add window's choice
        add->findChild<QRadioButton*>("Option1")->setChecked(true);
        QVERIFY(!keep->isEnabled());
        add->findChild<QRadioButton*>("Option2")->setChecked(true);
        QVERIFY(keep->isEnabled());

        dialogs.fileAnswers << source << program.path() + "/bak/a.xls";
        add->findChild<QPushButton*>("Command1")->click();
        add->findChild<QPushButton*>("Command2")->click();
        add->Txt(5)->setText("5");
        keep->setValue(3);
        add->findChild<QPushButton*>("Command3")->click();
        QCOMPARE(dialogs.texts(), QStringList{"添加成功！"});
        const qint64 number = program.value("select max(序号) from Table_Files").toLongLong();
        QCOMPARE(KeepCopiesTable::read(number), 3);

        CurrentRecordId = int(number);
        auto* modify = new frm_Modify(&main);
        QCOMPARE(modify->KeepCopies()->value(), 3);
        modify->KeepCopies()->setValue(0);
        modify->findChild<QPushButton*>("Command3")->click();
        QCOMPARE(KeepCopiesTable::read(number), 0);
        QCOMPARE(program.count("Table_KeepCopies"), qint64(0));

        // Deleting the job deletes its setting; its records stay.
        QVERIFY(KeepCopiesTable::write(number, 2));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(number, true)));
        main.ShowList();
        grid(main)->setCurrentIndex(grid(main)->model()->index(rowOf(main, number), 0));
        dialogs.clear();
        main.findChild<QPushButton*>("Command3")->click(); // answered Yes
        QCOMPARE(program.count("Table_Files"), qint64(0));
        QCOMPARE(program.count("Table_KeepCopies"), qint64(0));
        QCOMPARE(RunRecordTable::read(number).size(), 1);
    }

    // After a successful stamped copy the job's oldest copies beyond its number go; a failed run
    // deletes nothing, so the last good copy is never lost.
    void endedRunAppliesKeptCopies() {
        RecordsFixture program;
        const QString dir = program.path() + "/bak/";
        const qint64 job = program.addJob("/d/r.xls", dir + "r.xls", "1", false);
        QVERIFY(KeepCopiesTable::write(job, 1));
        const QString good = program.folder().write("bak/r2026-1-9 10_00_00.xls", "good");
        const QString older = program.folder().write("bak/r2026-1-8 10_00_00.xls", "older");
        const QString lookAlike = program.folder().write("bak/r2026-1-7 10_00_00.doc", "other");
        FakeDialogService dialogs;
        frm_Main main;

        BackupRun failed = RecordsFixture::run(job, false, 0, RunKind::Scheduled, "磁盘已满");
        failed.overwrite = false;
        failed.target = dir + "r2026-1-10 10_00_00.xls";
        main.RecordRun(failed);
        QVERIFY(QFile::exists(good) && QFile::exists(older));

        const QString fresh = program.folder().write("bak/r2026-1-10 10_00_00.xls", "new");
        BackupRun ok = RecordsFixture::run(job, true);
        ok.overwrite = false;
        ok.target = fresh;
        main.RecordRun(ok);
        QVERIFY(QFile::exists(fresh));
        QVERIFY(!QFile::exists(good));
        QVERIFY(!QFile::exists(older));
        QVERIFY(QFile::exists(lookAlike));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // The backup is reported and shown even when its record cannot be stored.
    void failingRecordWriteChangesNothingElse() {
        RecordsFixture program;
        const qint64 job = program.addJob("/d/a.xls", "/e/a.xls", "5", true);
        program.exec("create table Table_RunRecords([ID] integer primary key, [x] text)");
        FakeDialogService dialogs;
        frm_Main main;
        QSignalSpy recorded(&main, &frm_Main::runRecorded);
        main.RecordRun(RecordsFixture::run(job, true));
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(shown(grid(main), 0, 8), QString("成功"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // At start-up a job never run, or last run longer ago than its interval, runs at once; a job
    // that ran within its interval waits for its tick.
    void catchUpPicksMissedJobs() {
        RecordsFixture program;
        const qint64 never = program.addJob("/d/a.xls", "/e/a.xls", "60", true);
        const qint64 recent = program.addJob("/d/b.xls", "/e/b.xls", "60", true);
        const qint64 old = program.addJob("/d/c.xls", "/e/c.xls", "60", true);
        const qint64 skipped = program.addJob("/d/z.xls", "/e/z.xls", "0", true);
        QVERIFY(RunRecordTable::write(RecordsFixture::run(recent, true, 600)));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(old, true, 7200)));
        Q_UNUSED(skipped)
        FakeDialogService dialogs;
        frm_Main main;
        QDateTime wall = QDateTime::currentDateTimeUtc();
        qint64 steady = 0;
        main.setCatchUpClock(ClockJump([&wall] { return wall; }, [&steady] { return steady; }));
        QSignalSpy recorded(&main, &frm_Main::runRecorded);
        QCOMPARE(main.RunCatchUp(), (QVector<qint64>{never, old}));
        // Queued in 序号 order, recorded as catch-up runs (their sources do not exist).
        while (recorded.size() < 2)
            QVERIFY(recorded.wait(10000));
        QCOMPARE(recorded[0][0].value<BackupRun>().jobNumber, never);
        QCOMPARE(recorded[1][0].value<BackupRun>().jobNumber, old);
        QCOMPARE(recorded[1][0].value<BackupRun>().kind, RunKind::CatchUp);
        QCOMPARE(RunRecordTable::read(never).size(), 1);
        // A failed catch-up waits for its tick: asked again at once, only what is still due runs.
        QCOMPARE(main.RunCatchUp(), (QVector<qint64>{never, old}));
        while (recorded.size() < 4)
            QVERIFY(recorded.wait(10000));
    }

    // The whole road of a caught-up run: copied by the queue, recorded, shown, and the job's
    // stamped copies beyond its number removed; a failing run removes nothing.
    void caughtUpRunCopiesRecordsAndKeeps() {
        RecordsFixture program;
        const QString source = program.folder().write("src/r.xls", "new content");
        const QString dir = program.path() + "/bak/";
        const qint64 over = program.addJob(source, dir + "over/r.xls", "1440", true);
        const qint64 stamped = program.addJob(source, dir + "r.xls", "1440", false);
        QVERIFY(KeepCopiesTable::write(stamped, 1));
        const QString old1 = program.folder().write("bak/r2020-1-9 10_00_00.xls", "old");
        const QString old2 = program.folder().write("bak/r2020-10-1 10_00_00.xls", "old");
        const QString other = program.folder().write("bak/r2020-1-9 10_00_00.doc", "other");
        FakeDialogService dialogs;
        frm_Main main;
        QSignalSpy recorded(&main, &frm_Main::runRecorded);
        QCOMPARE(main.RunCatchUp(), (QVector<qint64>{over, stamped}));
        while (recorded.size() < 2)
            QVERIFY(recorded.wait(10000));
        QCOMPARE(qv::test::readAll(dir + "over/r.xls"), QByteArray("new content"));
        const BackupRun copy = recorded[1][0].value<BackupRun>();
        QVERIFY2(copy.ok, qPrintable(copy.error));
        QVERIFY(QFile::exists(copy.target));
        QVERIFY(!QFile::exists(old1) && !QFile::exists(old2));
        QVERIFY(QFile::exists(other));
        const QVector<RunRecord> records = RunRecordTable::read();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].target, copy.target);
        QCOMPARE(records[0].kind, RunKind::CatchUp);
        QCOMPARE(records[0].bytes, qint64(11));
        QCOMPARE(shown(grid(main), rowOf(main, stamped), 8), QString("成功"));

        // Both ran within their interval: nothing is due any more.
        QCOMPARE(main.RunCatchUp(), QVector<qint64>());
        // Keeping one, a failing copy never costs the last good one.
        QVERIFY(QFile::remove(source));
        BackupRun failing;
        failing.jobNumber = stamped;
        failing.fileName = "r.xls";
        failing.source = source;
        failing.target = dir + "r.xls";
        failing.overwrite = false;
        QVERIFY(main.backupQueue().enqueue(failing));
        QVERIFY(recorded.wait(10000));
        QVERIFY(!recorded.last()[0].value<BackupRun>().ok);
        QVERIFY(QFile::exists(copy.target));
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2); // the good copy and the look-alike
    }

    // Timer1 watches the wall clock: after a wake-up a job whose interval passed runs at once.
    void wakeUpCatchesUp() {
        RecordsFixture program;
        const QString source = program.folder().write("src/a.txt", "a");
        const qint64 job = program.addJob(source, program.path() + "/bak/a.txt", "60", true);
        FakeDialogService dialogs;
        frm_Main main;
        QDateTime wall = QDateTime::currentDateTimeUtc();
        qint64 steady = 0;
        main.setCatchUpClock(ClockJump([&wall] { return wall; }, [&steady] { return steady; }));
        main.RecordRun(RecordsFixture::run(job, true));
        QSignalSpy recorded(&main, &frm_Main::runRecorded);
        QVERIFY(QMetaObject::invokeMethod(main.Timer1, "timeout"));
        wall = wall.addSecs(3 * 3600); // asleep for three hours
        steady += 1000;
        QVERIFY(QMetaObject::invokeMethod(main.Timer1, "timeout"));
        QVERIFY(recorded.wait(10000));
        QCOMPARE(recorded[0][0].value<BackupRun>().kind, RunKind::CatchUp);
        QVERIFY(recorded[0][0].value<BackupRun>().ok);
    }

    // The wall clock set back an hour between two ticks: a catch-up pass runs, but a job that has
    // just succeeded is not run again for it.
    void clockSetBackRunsNothingTwice() {
        RecordsFixture program;
        const qint64 job = program.addJob("/d/a.xls", "/e/a.xls", "1", true);
        FakeDialogService dialogs;
        frm_Main main;
        QDateTime wall = QDateTime::currentDateTimeUtc();
        qint64 steady = 0;
        main.setCatchUpClock(ClockJump([&wall] { return wall; }, [&steady] { return steady; }));
        main.RecordRun(RecordsFixture::run(job, true));
        QSignalSpy recorded(&main, &frm_Main::runRecorded);
        // Timer1's ticks watch the clock.
        QVERIFY(QMetaObject::invokeMethod(main.Timer1, "timeout"));
        wall = wall.addSecs(-3600);
        steady += 1000;
        QVERIFY(QMetaObject::invokeMethod(main.Timer1, "timeout"));
        QCoreApplication::processEvents();
        QCOMPARE(recorded.size(), 0);
        QCOMPARE(main.RunCatchUp(), QVector<qint64>());
        // Woken an hour later (by the clock it now shows) the job is due again.
        wall = wall.addSecs(2 * 3600);
        QCOMPARE(main.RunCatchUp(), QVector<qint64>{job});
    }
};

QTEST_MAIN(TestRecordWindows)
#include "test_recordwindows.moc"
