// Which jobs are caught up, and when the clock counts as having jumped.
#include "backup/jobs/CatchUp.h"
#include "backup/jobs/IntervalRule.h"

#include <QTest>

using qv::CatchUp;
using qv::ClockJump;
using qv::IntervalRule;

// Registers the enum so it can serve as a QtTest data column.
Q_DECLARE_METATYPE(IntervalRule::Problem)

namespace {

// A fixed UTC "now" keeps every row's times exact.
const QDateTime kNow(QDate(2026, 3, 15), QTime(8, 0), Qt::UTC);

} // namespace

class TestCatchUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A job is due when it has never succeeded or its last success is at least the interval old,
    // and only whole positive minutes count as an interval. For example, with 60 minutes a success
    // 3600 s ago is due but one 3599 s ago is not.
    void decision_data() {
        QTest::addColumn<QString>("interval");   // minutes, as the list shows them
        QTest::addColumn<qint64>("successAgoS"); // last success this long before now; -1: none
        QTest::addColumn<bool>("due");

        QTest::newRow("never run") << "60" << qint64(-1) << true;
        QTest::newRow("last success older than the interval") << "60" << qint64(3601) << true;
        QTest::newRow("last success exactly the interval ago") << "60" << qint64(3600) << true;
        QTest::newRow("last success newer than the interval") << "60" << qint64(3599) << false;
        // 15 + 24 hours is far beyond the 1440-minute day.
        QTest::newRow("a daily job after a night switched off")
            << "1440" << qint64(15 * 3600 + 24 * 3600) << true;
        // A negative age puts the success in the future, and that does not make the job due.
        QTest::newRow("last success ahead of a clock set back an hour")
            << "1" << qint64(-3600) << false;
        QTest::newRow("interval 0 is never caught up") << "0" << qint64(-1) << false;
        QTest::newRow("negative interval") << "-5" << qint64(-1) << false;
        QTest::newRow("fractional interval") << "1.5" << qint64(-1) << false;
        QTest::newRow("unreadable interval") << "abc" << qint64(-1) << false;
        // Blanks around the number are ignored: 5 minutes is 300 s, and 301 s have passed.
        QTest::newRow("blanks around the interval") << " 5 " << qint64(301) << true;
    }
    // In rows with -1, lastSuccess stays a null QDateTime, which counts as never having succeeded.
    void decision() {
        QFETCH(QString, interval);
        QFETCH(qint64, successAgoS);
        QFETCH(bool, due);
        CatchUp::Job job;
        job.number = 7;
        job.intervalCell = interval;
        // -3600 stands for a success an hour ahead of the clock.
        if (successAgoS != -1)
            job.lastSuccess = kNow.addSecs(-successAgoS);
        QCOMPARE(CatchUp::isDue(job, kNow), due);
    }

    // A failure after the last success does not make a job due sooner, nor later: only the last
    // success counts.
    void failedLastTimeCountsItsLastSuccess() {
        // The braces fill number, interval cell and last success. Only job 4 (two hours ago) and
        // job 5 (never) are due; job 3 succeeded ten minutes ago.
        CatchUp::Job recent{3, QStringLiteral("60"), kNow.addSecs(-600)};
        CatchUp::Job old{4, QStringLiteral("60"), kNow.addSecs(-7200)};
        CatchUp::Job neverSucceeded{5, QStringLiteral("60"), QDateTime()};
        QCOMPARE(CatchUp::dueJobs({recent, old, neverSucceeded}, kNow), (QVector<qint64>{4, 5}));
    }

    // Job 7 has interval 0 and is skipped. The other jobs have never run, and they come back
    // sorted by number, not in input order.
    void dueJobsRunInNumberOrder() {
        const QVector<CatchUp::Job> jobs = {
            {12, "1", {}}, {3, "1", {}}, {7, "0", {}}, {5, "1", {}}};
        QCOMPARE(CatchUp::dueJobs(jobs, kNow), (QVector<qint64>{3, 5, 12}));
    }

    // Only plain whole-number text is accepted. An exponent is Unreadable even though it is
    // numeric, and a value too big for the counter is TooLarge.
    void intervalProblems_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<IntervalRule::Problem>("problem");
        QTest::newRow("whole minutes") << "30" << IntervalRule::None;
        QTest::newRow("zero") << "0" << IntervalRule::Zero;
        QTest::newRow("negative") << "-3" << IntervalRule::Negative;
        QTest::newRow("negative fraction") << "-0.5" << IntervalRule::Negative;
        QTest::newRow("fraction") << "2.5" << IntervalRule::Fractional;
        QTest::newRow("letters") << "soon" << IntervalRule::Unreadable;
        QTest::newRow("empty") << "" << IntervalRule::Unreadable;
        QTest::newRow("exponent") << "1e3" << IntervalRule::Unreadable;
        QTest::newRow("beyond the counter") << "99999999" << IntervalRule::TooLarge;
    }
    void intervalProblems() {
        QFETCH(QString, cell);
        QFETCH(IntervalRule::Problem, problem);
        QCOMPARE(IntervalRule::check(cell), problem);
        // skipReason gives text for every problem and an empty string for None.
        QCOMPARE(IntervalRule::skipReason(problem).isEmpty(), problem == IntervalRule::None);
    }

    // Readings of the wall clock and of the program's own clock at two ticks.
    void clockJump_data() {
        QTest::addColumn<qint64>("wallMovedMs");
        QTest::addColumn<qint64>("steadyMovedMs");
        QTest::addColumn<bool>("jumped");
        QTest::newRow("an ordinary tick") << qint64(1000) << qint64(1000) << false;
        QTest::newRow("a late tick, both clocks agree")
            << qint64(600000) << qint64(600000) << false;
        QTest::newRow("wake from an hour's sleep") << qint64(3600000) << qint64(1000) << true;
        QTest::newRow("clock moved on three minutes") << qint64(181000) << qint64(1000) << true;
        QTest::newRow("clock moved on just two minutes") << qint64(121000) << qint64(1000) << false;
        QTest::newRow("clock set back an hour") << qint64(-3599000) << qint64(1000) << true;
        QTest::newRow("clock set back a minute") << qint64(-59000) << qint64(1000) << false;
    }
    // The lambdas capture wall and steady by reference, so moving them between ticks changes what
    // ClockJump reads. A jump is the wall clock drifting from the steady clock: 180 s ahead counts
    // and 120 s does not; 3600 s behind counts and 60 s does not.
    void clockJump() {
        QFETCH(qint64, wallMovedMs);
        QFETCH(qint64, steadyMovedMs);
        QFETCH(bool, jumped);
        QDateTime wall = kNow;
        qint64 steady = 5000;
        ClockJump clock([&wall] { return wall; }, [&steady] { return steady; });
        QVERIFY2(!clock.tick(), "the first tick only takes the readings");
        wall = wall.addMSecs(wallMovedMs);
        steady += steadyMovedMs;
        QCOMPARE(clock.tick(), jumped);
        // The jump is seen once, not again at the next ordinary tick.
        wall = wall.addMSecs(1000);
        steady += 1000;
        QVERIFY(!clock.tick());
    }
};

QTEST_GUILESS_MAIN(TestCatchUp)
#include "test_catchup.moc"
