// The run records in the job database: what is stored and read back, how many stay, and that
// a missing table, damaged rows or a failing write never break anything.
#include "RecordsFixture.h"

#include "backup/data/RunRecordTable.h"
#include "platform/jet/Connection.h"

#include <QFile>
#include <QTest>

using qv::BackupRun;
using qv::RunKind;
using qv::RunRecord;
using qv::RunRecordTable;
using qv::test::RecordsFixture;

class TestRunRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Records must be read back newest first, with the same values that were written.
    void storedAndReadNewestFirst() {
        RecordsFixture program;
        // The table does not exist until the first write creates it.
        QVERIFY(!program.value("select count(*) from sqlite_master where name='Table_RunRecords'")
                     .toBool());
        BackupRun first = RecordsFixture::run(1, true, 300);
        // The apostrophe and the non-ASCII path check that the values are quoted and stored as
        // they are.
        first.target = QStringLiteral("/备份/it's 报表2026-3-15 8_00_00.xls");
        first.overwrite = false;
        // The value 123456789012 does not fit in 32 bits, so the byte count has to be stored as 64
        // bits.
        first.bytes = 123456789012;
        const BackupRun failed = RecordsFixture::run(2, false, 200, RunKind::CatchUp,
                                                     QStringLiteral("无法读取“源”：it's gone"));
        const BackupRun manual = RecordsFixture::run(1, true, 100, RunKind::Manual);
        QString error;
        for (const BackupRun& r : {first, failed, manual})
            QVERIFY2(RunRecordTable::write(r, &error), qPrintable(error));

        // std::nullopt means every job's records.
        const QVector<RunRecord> all = RunRecordTable::read(std::nullopt, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(all.size(), 3);
        // The manual run was written last, so it reads first; the first run written reads last.
        QCOMPARE(all[0].kind, RunKind::Manual);
        QCOMPARE(all[1].jobNumber, qint64(2));
        QCOMPARE(all[1].ok, false);
        QCOMPARE(all[1].error, failed.error);
        QCOMPARE(all[1].kind, RunKind::CatchUp);
        QCOMPARE(all[2].target, first.target);
        QCOMPARE(all[2].fileName, first.fileName);
        QCOMPARE(all[2].bytes, first.bytes);
        // Whole seconds are kept, and the duration to the millisecond.
        QCOMPARE(all[2].started.toSecsSinceEpoch(), first.started.toSecsSinceEpoch());
        QCOMPARE(all[2].started.msecsTo(all[2].finished), first.started.msecsTo(first.finished));
        // Times come back as UTC, whatever the zone they were written in.
        QCOMPARE(all[2].finished.timeSpec(), Qt::UTC);

        const QVector<RunRecord> one = RunRecordTable::read(qint64(1));
        QCOMPARE(one.size(), 2);
        // A job's records are also ordered newest first, by descending ID.
        QCOMPARE(one[0].id > one[1].id, true);
    }

    // The last success survives a later failure; the last result is the newest run's.
    void stateFollowsTheRuns() {
        RecordsFixture program;
        QVERIFY(RunRecordTable::write(RecordsFixture::run(4, true, 600)));
        QVERIFY(RunRecordTable::write(
            RecordsFixture::run(4, false, 60, RunKind::Scheduled, QStringLiteral("磁盘已满"))));
        QVERIFY(RunRecordTable::write(
            RecordsFixture::run(5, false, 30, RunKind::Scheduled, QStringLiteral("找不到源文件"))));
        // Runs of two jobs give two state entries.
        const auto states = RunRecordTable::states();
        QCOMPARE(states.size(), 2);
        const qv::JobRunState four = states.value(4);
        QVERIFY(four.lastSuccess.isValid());
        // Five seconds of slack are allowed around the 600 seconds ago where run(4, true, 600)
        // puts that success.
        QVERIFY(qAbs(four.lastSuccess.secsTo(QDateTime::currentDateTimeUtc()) - 600) <= 5);
        QVERIFY(four.hasResult && !four.lastOk);
        QCOMPARE(four.lastError, QStringLiteral("磁盘已满"));
        QVERIFY(!states.value(5).lastSuccess.isValid());

        QVERIFY(RunRecordTable::write(RecordsFixture::run(4, true, 0)));
        QVERIFY(RunRecordTable::states().value(4).lastOk);
        QVERIFY(RunRecordTable::states().value(4).lastError.isEmpty());
        // Forgetting a job's state leaves its records.
        QVERIFY(RunRecordTable::removeState(4));
        QVERIFY(!RunRecordTable::states().contains(4));
        // All three of job 4's runs are still there.
        QCOMPARE(RunRecordTable::read(qint64(4)).size(), 3);
    }

    void keepsTheNewestRecords() {
        RecordsFixture program;
        QVERIFY(RunRecordTable::write(RecordsFixture::run(1, true)));
        {
            // The bulk insert goes straight to the table, so write's trimming never runs and the
            // count reaches kKept + 1.
            auto c = qv::jet::Connection::openFile(program.database(), "3846");
            c.execute("begin");
            for (int i = 0; i < RunRecordTable::kKept; ++i)
                c.execute(QStringLiteral("insert into Table_RunRecords([序号],[成功]) values(%1,1)")
                              .arg(100 + i));
            c.execute("commit");
        }
        QCOMPARE(program.count("Table_RunRecords"), qint64(RunRecordTable::kKept + 1));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(2, true)));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(3, true)));
        // After two more writes there are kKept + 3 rows, and the trimming brings them back to
        // kKept.
        QCOMPARE(program.count("Table_RunRecords"), qint64(RunRecordTable::kKept));
        const QVector<RunRecord> all = RunRecordTable::read();
        QCOMPARE(all.size(), RunRecordTable::kKept);
        QCOMPARE(all.first().jobNumber, qint64(3));
        // The three oldest went: the first record and the first two of the bulk.
        QCOMPARE(all.last().jobNumber, qint64(102));
    }

    // Dropped by hand or never there: made again by the next write.
    void missingTablesAreCreated() {
        RecordsFixture program;
        QVERIFY(RunRecordTable::write(RecordsFixture::run(1, true)));
        program.exec("drop table Table_RunRecords");
        QVERIFY(RunRecordTable::write(RecordsFixture::run(1, true)));
        program.exec("drop table Table_RunState");
        QVERIFY(RunRecordTable::write(RecordsFixture::run(1, false, 0, RunKind::Manual, "x")));
        // Dropping the table removed the first record, so only the two later writes remain; the
        // state table was dropped too and holds only the last write's job.
        QCOMPARE(program.count("Table_RunRecords"), qint64(2));
        QCOMPARE(program.count("Table_RunState"), qint64(1));
        // Reading a database that has never had them makes them too, and finds nothing.
        RecordsFixture fresh;
        QVERIFY(RunRecordTable::read().isEmpty());
        QVERIFY(RunRecordTable::states().isEmpty());
    }

    // Each row is a list of raw SQL values that is put straight into the inserts, so the stored
    // types and texts are whatever the row says.
    void damagedRowsReadWithoutHarm_data() {
        QTest::addColumn<QString>(
            "record"); // values of 序号,文件名,开始时间,结束时间,字节数,成功,方式
        QTest::addColumn<QString>("state"); // values of 序号,上次备份,上次成功
        QTest::newRow("nothing but NULLs") << "NULL,NULL,NULL,NULL,NULL,NULL,NULL"
                                           << "7,NULL,NULL";
        QTest::newRow("words where numbers and times belong")
            << "'sieben','a','gestern','heute','viel','ja','oft'"
            << "7,'letzte Woche','ja'";
        QTest::newRow("a time without zone, numbers out of range")
            << "7,'a','2026-01-01 10:00:00','2026-01-01T10:00:01',-5,9,99"
            << "7,'2026-01-01 10:00:00',5";
        QTest::newRow("a success stamped far ahead, in another zone")
            << "7,'a','2999-01-01T10:00:00.000+08:00',NULL,0,1,0"
            << "7,'2999-01-01T10:00:00.000+08:00',1";
    }
    void damagedRowsReadWithoutHarm() {
        QFETCH(QString, record);
        QFETCH(QString, state);
        RecordsFixture program;
        QVERIFY(RunRecordTable::write(RecordsFixture::run(1, true)));
        program.exec("insert into Table_RunRecords([序号],[文件名],[开始时间],[用时],[字节数],"
                     "[成功],[方式]) values(" +
                     record + ")");
        program.exec("insert into Table_RunState([序号],[上次备份],[上次成功]) values(" + state +
                     ")");

        QString error;
        const QVector<RunRecord> all = RunRecordTable::read(std::nullopt, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The damaged row is still read, next to the good one, and is not skipped.
        QCOMPARE(all.size(), 2);
        QVERIFY(!all[0].started.isValid() || all[0].started.timeSpec() == Qt::UTC);
        const auto states = RunRecordTable::states(&error);
        QVERIFY(error.isEmpty());
        QVERIFY(states.contains(1));
        // A missing, unreadable or far-future success time reads as no success.
        QVERIFY(!states.value(7).lastSuccess.isValid());
        // Writing goes on as before.
        QVERIFY(RunRecordTable::write(RecordsFixture::run(7, true), &error));
        // One real write for job 7 replaces the damaged state with a valid success.
        QVERIFY(RunRecordTable::states().value(7).lastSuccess.isValid());
    }

    void failingWriteReportsAndNeverThrows_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("database file missing") << "missing";
        QTest::newRow("database file is not a database") << "garbage";
        QTest::newRow("record table of another layout") << "layout";
    }
    void failingWriteReportsAndNeverThrows() {
        QFETCH(QString, damage);
        RecordsFixture program;
        if (damage == "missing") {
            QVERIFY(QFile::remove(program.database()));
        } else if (damage == "garbage") {
            QFile f(program.database());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 4096 bytes of 'x' leave the file there, but it is not a database.
            f.write(QByteArray(4096, 'x'));
        } else {
            // A record table with other columns makes the insert fail, even though the database
            // opens.
            program.exec("create table Table_RunRecords([ID] integer primary key, [x] text)");
        }
        QString error;
        QVERIFY(!RunRecordTable::write(RecordsFixture::run(1, true), &error));
        QVERIFY(!error.isEmpty());
        // Cleared so that the check below proves read set the error itself.
        error.clear();
        QVERIFY(RunRecordTable::read(std::nullopt, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

// No widgets are involved, so no GUI application is created.
QTEST_GUILESS_MAIN(TestRunRecords)
#include "test_runrecords.moc"
