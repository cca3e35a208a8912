// Kills a password change or the start-up compaction with SIGKILL at a random moment, round after
// round, and looks at what is left each time:
//   - the database opens with the old or the new password and holds every job;
//   - nothing beside it may be read or written by more people than the database allows;
//   - the next start (its compaction) clears what the kill left, without a message, and the
//     database keeps its jobs, mode and owner.
// Each round forks a child that does the work the way the program or a caller of Korrinth does;
// the parent waits a random time within the work's measured length and kills it.
// Prints its figures; exits 1 when any round broke a rule.
// Usage: dbkill_harness [kills, default 240] [jobs, default 2000] [seed]

#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "platform/jet/KeyCache.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using qv::test::KorrinthFixture;

namespace {

// Mode every restored database gets; any file beside it with a permission bit outside it fails
// (0644 has the 04 for others beyond 0640), and the next start must leave the database at exactly
// this mode.
constexpr mode_t kMode = 0640;
const QString kProgramPwd = QStringLiteral("3846");

// One kind of work: with compaction set, the child runs CompactJobDatabase under oldPwd; otherwise
// it changes the password from oldPwd to newPwd. check treats an empty password as a database file
// that starts with the plain SQLite header.
struct Scenario {
    const char* name;
    QString oldPwd;
    QString newPwd;
    bool compaction;
};

// Counts for one scenario; every count except failures and workMs is reset after the three
// measuring runs, so they cover the random rounds only.
struct Figures {
    int kills = 0;
    int finishedFirst = 0;
    int midWrite = 0; // kills that left the database changed or a file beside it
    int underOld = 0;
    int underNew = 0;
    int leftCopy = 0; // tempData.mdb or <database>.rekey left by the kill
    int leftJournal = 0;
    double workMs = 0;
    QStringList failures;
};

// Runs in the forked child; exit status 3 when the object cannot be created makes runAndKill
// report Failed. The outcome is judged afterwards by check from the files, not from result.
void changePassword(const QString& db, const QString& oldPwd, const QString& newPwd) {
    qv::com::ComPtr<qv::com::IDbUpdate> object;
    *object.out() = KorrinthFixture::createDbUpdate();
    if (!object)
        _exit(3);
    QString d = db;
    QString o = oldPwd;
    QString n = newPwd;
    qv::com::VbBool result = 0;
    object->ModifyDatabasePwd1(d, o, n, &result);
}

// Removes every file in the database's folder, including whatever a killed round left, and puts a
// fresh template copy back with kMode; as root the copy is also given uid and gid 65534, so the
// owner check after the next start compares against a user other than the running one.
void restore(const QString& templ, const QString& db) {
    const QDir folder = QFileInfo(db).dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    QFile::copy(templ, db);
    const QByteArray name = QFile::encodeName(db);
    ::chmod(name.constData(), kMode);
    if (::geteuid() == 0 && ::chown(name.constData(), 65534, 65534) != 0)
        std::printf("could not give the database to nobody\n");
}

// The list includes the database itself, so a folder with nothing left over gives exactly one
// name.
QStringList filesBeside(const QString& db) {
    return QFileInfo(db).dir().entryList(QDir::Files | QDir::Hidden);
}

enum class End { Killed, Finished, Failed };

// Runs the work in a child and kills it after delayUs (never when negative).
End runAndKill(const std::function<void()>& work, qint64 delayUs, double* elapsedMs = nullptr) {
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    // A delay of 1500000 us becomes 1 s and 500000000 ns; a negative delay skips the kill and
    // simply waits for the child to end.
    if (delayUs >= 0) {
        const timespec pause{time_t(delayUs / 1000000), long(delayUs % 1000000) * 1000};
        nanosleep(&pause, nullptr);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (elapsedMs)
        *elapsedMs = double(timer.nsecsElapsed()) / 1e6;
    // A child that ended before the signal arrived exits 0 and counts as Finished, not Killed.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return End::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
}

// Judges one round in order: counts changed state and leftovers, checks modes beside the database,
// finds the password that opens it and compares the jobs, then runs the next start's compaction
// and requires silence, only the database left, the same jobs, and unchanged mode and owner.
// Measuring runs pass round 0 and delay -1.
void check(const Scenario& s, const QString& templ, const QString& db, const QStringList& rows,
           int round, qint64 delayUs, qv::test::FakeDialogService& dialogs, Figures& f) {
    const auto fail = [&](const QString& what) {
        f.failures << QStringLiteral("%1, round %2, killed after %3 us: %4")
                          .arg(QLatin1String(s.name))
                          .arg(round)
                          .arg(delayUs)
                          .arg(what);
    };
    const QStringList beside = filesBeside(db);
    const QString dbName = QFileInfo(db).fileName();
    // A second file, or bytes that differ from the template, shows the kill came after the work
    // began writing.
    if (beside.size() > 1 || qv::test::readAll(db) != qv::test::readAll(templ))
        ++f.midWrite;
    for (const QString& name : beside) {
        if (name.endsWith(QLatin1String("-journal")))
            ++f.leftJournal;
        else if (name != dbName)
            ++f.leftCopy;
        struct stat st {};
        // Only bits beyond kMode fail: a leftover at 0600 passes, one at 0644 fails with "mode
        // 644".
        if (::stat(QFile::encodeName(QFileInfo(db).dir().filePath(name)).constData(), &st) == 0 &&
            (st.st_mode & 0777 & ~kMode) != 0)
            fail(QStringLiteral("%1 has mode %2").arg(name, QString::number(st.st_mode & 0777, 8)));
    }
    // A file without a password opens under any: it counts for the side whose password is
    // empty.
    const bool plain = qv::test::readAll(db).startsWith("SQLite format 3");
    const auto under = [&](const QString& password) {
        return password.isEmpty() == plain && KorrinthFixture::opensWith(db, password);
    };
    const bool underOld = under(s.oldPwd);
    // Tried only when the old password fails, so each round counts once; in "first password set"
    // the old password is empty, so an untouched plain file counts for the old side.
    const bool underNew = !underOld && under(s.newPwd);
    if (!underOld && !underNew) {
        fail(QStringLiteral("the database opens with neither password"));
        return;
    }
    f.underOld += underOld ? 1 : 0;
    f.underNew += underNew ? 1 : 0;
    const QString now = underOld ? s.oldPwd : s.newPwd;
    // rows were read from the template under the old password; the same list must come back under
    // whichever password opens the file now.
    if (KorrinthFixture::userRows(db, now) != rows)
        fail(QStringLiteral("jobs lost or changed"));

    struct stat before {};
    ::stat(QFile::encodeName(db).constData(), &before);
    // Runs in this process, where the FakeDialogService records any message the next start would
    // have shown.
    qv::CompactJobDatabase(db, now);
    if (!dialogs.shown.isEmpty())
        fail(QStringLiteral("the next start said: ") + dialogs.texts().join(QLatin1Char(' ')));
    dialogs.clear();
    if (filesBeside(db) != QStringList{dbName})
        fail(QStringLiteral("left after the next start: ") +
             filesBeside(db).join(QLatin1Char(' ')));
    if (!KorrinthFixture::opensWith(db, now) || KorrinthFixture::userRows(db, now) != rows)
        fail(QStringLiteral("jobs lost by the next start"));
    struct stat after {};
    ::stat(QFile::encodeName(db).constData(), &after);
    // Masking with 07777 also catches set-ID and sticky bits; owner and group are compared with
    // what stood just before this compaction.
    if ((after.st_mode & 07777) != kMode || after.st_uid != before.st_uid ||
        after.st_gid != before.st_gid)
        fail(QStringLiteral("mode or owner changed by the next start"));
}

// Builds the template every round is restored from, inserting the jobs inside one begin/commit
// pair; for i = 121 the row gets time 2 (1 + 121 % 120) and overwrite mode True.
void makeTemplate(const QString& templ, const QString& password, int jobs) {
    KorrinthFixture::createDatabase(templ, password);
    qv::jet::Connection c = qv::jet::Connection::openFile(templ, password);
    c.execute(QStringLiteral("begin"));
    for (int i = 0; i < jobs; ++i)
        c.execute(QStringLiteral("insert into Table_Files([文件名],[路径],[备份文件名],[备份路径],"
                                 "[备份时间],[覆盖方式]) values('报表%1.xls','/home/用户/数据/"
                                 "报表%1.xls','报表%1.xls','/mnt/备份/报表%1.xls',%2,%3)")
                      .arg(i)
                      .arg(1 + i % 120)
                      .arg(i % 2 ? QStringLiteral("True") : QStringLiteral("False")));
    c.execute(QStringLiteral("commit"));
    // Deleted jobs give the compaction something to give back.
    c.execute(QStringLiteral("delete from Table_Files where [序号] % 4 = 0"));
}

// Makes the template under the old password, records its jobs, measures the work three times
// unkilled, then runs random rounds, each restored from the template, killed at a random delay and
// checked.
Figures runScenario(const Scenario& s, int kills, int jobs, QRandomGenerator& random,
                    qv::test::FakeDialogService& dialogs) {
    Figures f;
    qv::test::TempFolder folder;
    qv::test::TempFolder templates;
    const QString templ = templates.file(QStringLiteral("template.mdb"));
    const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
    makeTemplate(templ, s.oldPwd, jobs);
    const QStringList rows = KorrinthFixture::userRows(templ, s.oldPwd);
    // Keys the child would otherwise spend its time deriving, where the salt is known.
    const QByteArray salt = qv::test::readAll(templ).left(qv::jet::KeyCache::saltLength);
    if (!s.newPwd.isEmpty())
        qv::jet::KeyCache::rawKey(s.newPwd, salt);
    // Captures by reference but runs only in forked children, each working on its own copy of this
    // process's memory.
    const auto work = [&] {
        if (s.compaction)
            qv::CompactJobDatabase(db, s.oldPwd);
        else
            changePassword(db, s.oldPwd, s.newPwd);
    };

    // The work's length, measured unkilled; kills fall anywhere within it.
    double longest = 0;
    // Three unkilled runs give the longest length; each is checked too, so a work that breaks a
    // rule even without a kill is reported.
    for (int i = 0; i < 3; ++i) {
        restore(templ, db);
        double ms = 0;
        if (runAndKill(work, -1, &ms) != End::Finished)
            f.failures << QStringLiteral("%1: the work failed unkilled").arg(QLatin1String(s.name));
        longest = std::max(longest, ms);
        check(s, templ, db, rows, 0, -1, dialogs, f);
    }
    f.workMs = longest;
    f.midWrite = f.leftCopy = f.leftJournal = f.underOld = f.underNew = 0;

    // Ends after kills killed rounds, or after kills * 20 rounds so work that keeps finishing
    // first cannot loop for ever; kills 60 allows at most 1199 rounds.
    for (int round = 1; f.kills < kills && round < kills * 20; ++round) {
        restore(templ, db);
        // Delays reach 10% past the longest measured length, so some rounds let the work finish;
        // with longest 80 ms the delay falls in [0, 88000) us.
        const qint64 delayUs = qint64(random.bounded(longest * 1.1) * 1000.0);
        const End end = runAndKill(work, delayUs);
        if (end == End::Killed)
            ++f.kills;
        else if (end == End::Finished)
            ++f.finishedFirst;
        else
            f.failures << QStringLiteral("%1, round %2: the work failed on its own")
                              .arg(QLatin1String(s.name))
                              .arg(round);
        check(s, templ, db, rows, round, delayUs, dialogs, f);
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start without a display; each variable is set only
    // when the caller left it empty.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QV_PROGRAM_DIR"))
        qputenv("QV_PROGRAM_DIR", QV_DEFAULT_PROGRAM_DIR);
    if (qEnvironmentVariableIsEmpty("QV_SOURCE_DIR"))
        qputenv("QV_SOURCE_DIR", QV_DEFAULT_SOURCE_DIR);
    QApplication app(argc, argv);
    // At least 4 kills so each of the four scenarios gets one; the split below rounds up: 240
    // gives 60 per scenario, 10 gives 3.
    const int kills = argc > 1 ? std::max(4, QByteArray(argv[1]).toInt()) : 240;
    const int jobs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2000;
    // Without a third argument the seed comes from the system generator; it is printed so a run
    // can be repeated.
    const quint32 seed =
        argc > 3 ? quint32(QByteArray(argv[3]).toUInt()) : QRandomGenerator::system()->generate();
    QRandomGenerator random(seed);

    qv::test::PrivateRegistry registry;
    // Registration lands in the private registry folder set just above and lasts only as long as
    // registry.
    if (!qv::test::runRegistrationTool(KorrinthFixture::korrinthPath())) {
        std::printf("Korrinth could not be registered from %s\n",
                    qPrintable(KorrinthFixture::korrinthPath()));
        return 2;
    }
    qv::test::FakeDialogService dialogs;

    // The middle two scenarios move between an empty and a non-empty password, which check sees as
    // a change between a plain file and one that is not.
    const Scenario scenarios[] = {
        {"key changed in place", kProgramPwd, QStringLiteral("新密码 it's"), false},
        {"password removed", kProgramPwd, QString(), false},
        {"first password set", QString(), kProgramPwd, false},
        {"start-up compaction", kProgramPwd, kProgramPwd, true},
    };
    const int perScenario = (kills + 3) / 4;
    std::printf("Database kill harness: %d jobs, %d kills per kind of work, seed %u, run as %s\n",
                jobs, perScenario, seed,
                ::geteuid() == 0 ? "root (database owned by nobody)" : "a user");
    std::printf("%-22s %8s %6s %8s %9s %9s %6s %8s %6s\n", "work", "length", "kills", "finished",
                "mid-write", "opens old", "new", "copy left", "journal");
    int totalKills = 0;
    int totalFailures = 0;
    QStringList failures;
    for (const Scenario& s : scenarios) {
        const Figures f = runScenario(s, perScenario, jobs, random, dialogs);
        totalKills += f.kills;
        totalFailures += int(f.failures.size());
        failures += f.failures;
        std::printf("%-22s %6.1fms %6d %8d %9d %9d %6d %8d %6d\n", s.name, f.workMs, f.kills,
                    f.finishedFirst, f.midWrite, f.underOld, f.underNew, f.leftCopy, f.leftJournal);
        std::fflush(stdout);
    }
    std::printf("%d kills in all; %d broke a rule\n", totalKills, totalFailures);
    // Prints at most the first 20 failures; the total above counts all of them.
    for (const QString& line : failures.mid(0, 20))
        std::printf("  %s\n", qPrintable(line));
    // Exit 1 when any rule broke, 2 (above) when registration failed, 0 otherwise.
    return totalFailures == 0 ? 0 : 1;
}
