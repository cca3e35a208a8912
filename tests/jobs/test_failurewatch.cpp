// When a failing job is announced and how long the user is warned.
#include "backup/jobs/FailureWatch.h"

#include <QSignalSpy>
#include <QtTest>

using qv::BackupRun;
using qv::FailureWatch;

// Feeds FailureWatch, row by row, a sequence of finished runs and acknowledgements. It checks
// which jobs startedFailing announced, in order, and the final warning state, both through
// warning() and through the last warningChanged value.
class TestFailureWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void announcesAndWarns_data();
    void announcesAndWarns();
};

// A job is announced on its first failure and again only after a success in between. The warning
// ends when every failed job has since succeeded or the user looks. After a look, a repeated
// failure of the same job does not raise it, but another job's failure does.
void TestFailureWatch::announcesAndWarns_data() {
    // Steps: "<序号>+" a run of that job succeeded, "<序号>-" it failed, "look" the user opened
    // the job list.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("announced"); // jobs announced as failing, in order
    QTest::addColumn<bool>("warning");          // at the end

    QTest::newRow("healthy job: nothing") << QStringList{"1+", "1+"} << QStringList{} << false;
    QTest::newRow("failing at every turn: announced once")
        << QStringList{"1-", "1-", "1-"} << QStringList{"1"} << true;
    QTest::newRow("again only after a success in between")
        << QStringList{"1-", "1-", "1+", "1-"} << QStringList{"1", "1"} << true;
    QTest::newRow("success of the failed job ends the warning")
        << QStringList{"1-", "2+", "1+"} << QStringList{"1"} << false;
    QTest::newRow("warning stays until every failed job succeeded")
        << QStringList{"1-", "2-", "1+"} << QStringList{"1", "2"} << true;
    QTest::newRow("looking ends the warning")
        << QStringList{"1-", "look"} << QStringList{"1"} << false;
    QTest::newRow("still failing after a look: no new warning")
        << QStringList{"1-", "look", "1-"} << QStringList{"1"} << false;
    QTest::newRow("another job failing after a look warns again")
        << QStringList{"1-", "look", "2-"} << QStringList{"1", "2"} << true;
}

void TestFailureWatch::announcesAndWarns() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, announced);
    QFETCH(bool, warning);
    FailureWatch watch;
    QStringList seen;
    // The run sent with the signal must carry the error text set on the failing run.
    connect(&watch, &FailureWatch::startedFailing, this, [&](const BackupRun& run) {
        seen << QString::number(run.jobNumber);
        QCOMPARE(run.error, QStringLiteral("failure of %1").arg(run.jobNumber));
    });
    QSignalSpy changes(&watch, &FailureWatch::warningChanged);
    bool last = false;
    for (const QString& step : steps) {
        if (step == "look") {
            watch.acknowledge();
        } else {
            BackupRun run;
            // Only the first character is read as the job number, so steps use single-digit jobs.
            run.jobNumber = step.left(1).toLongLong();
            run.ok = step.endsWith('+');
            if (!run.ok)
                run.error = QStringLiteral("failure of %1").arg(run.jobNumber);
            watch.runFinished(run);
        }
        // last keeps the newest warningChanged value and stays false if the signal never fired, so
        // a true final warning also proves the signal was sent.
        if (!changes.isEmpty())
            last = changes.last().at(0).toBool();
    }
    QCOMPARE(seen, announced);
    QCOMPARE(watch.warning(), warning);
    QCOMPARE(last, warning);
}

QTEST_MAIN(TestFailureWatch)
#include "test_failurewatch.moc"
