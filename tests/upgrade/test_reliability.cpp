// Crashes in the middle of the work. A forked child runs the upgrade or the password change and
// ends with _exit() right before its n-th file change through the database engine (a write,
// truncation or removal), for every n until the work finishes first: the files are then what a
// process killed at that moment leaves. The parent checks what is left and what the next run
// makes of it.
#include "CrashInjection.h"
#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The crashes here are of the process, not of the machine: what was written stays in the
// system's page cache either way, so waiting for the disk adds nothing but time. The engine's
// calls to this resolve to this test's definition.
extern "C" int fdatasync(int) {
    return 0;
}

using qv::com::ComPtr;
using qv::com::IDbUpdate;
using qv::com::VbBool;
using qv::test::ChildEnd;
using qv::test::KorrinthFixture;

namespace {

const QString kPwd = QString::fromLatin1(KorrinthFixture::kPassword);

void runUpgrade(const QString& db) {
    ComPtr<IDbUpdate> object;
    *object.out() = KorrinthFixture::createDbUpdate();
    if (!object)
        return;
    QString cn = KorrinthFixture::connectionText(db);
    QString ver = QStringLiteral("2.2");
    QString path = db;
    QString pwd = kPwd;
    VbBool bEnd = 0;
    VbBool result = 0;
    object->UpdateDatabase(cn, ver, path, pwd, 0, &bEnd, &result);
}

void changePassword(const QString& db, const QString& oldPwd, const QString& newPwd) {
    ComPtr<IDbUpdate> object;
    *object.out() = KorrinthFixture::createDbUpdate();
    if (!object)
        return;
    QString d = db;
    QString o = oldPwd;
    QString n = newPwd;
    VbBool result = 0;
    object->ModifyDatabasePwd1(d, o, n, &result);
}

// The database's mode in these rounds: the group may read, others may not.
constexpr mode_t kMode = 0640;

// A fresh copy of the template, with nothing left over from the last round; run as root, the
// copy belongs to another user, as a user's database does.
void restore(const QString& templ, const QString& db) {
    const QDir folder = QFileInfo(db).dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    QVERIFY(QFile::copy(templ, db));
    const QByteArray name = QFile::encodeName(db);
    QCOMPARE(::chmod(name.constData(), kMode), 0);
    if (::geteuid() == 0)
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
}

// Files beside the database that more people may read or write than the database allows.
QStringList widerThanDatabase(const QString& db) {
    QStringList wider;
    const QDir folder = QFileInfo(db).dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder.filePath(name)).constData(), &st) == 0 &&
            (st.st_mode & 0777 & ~kMode) != 0)
            wider << QStringLiteral("%1 %2").arg(name, QString::number(st.st_mode & 0777, 8));
    }
    return wider;
}

QStringList filesBeside(const QString& db) {
    return QFileInfo(db).dir().entryList(QDir::Files | QDir::Hidden);
}

// The next start after a crash: its compaction clears what the crash left, without a word, and
// the database keeps its jobs, mode and owner.
void nextStart(const QString& db, const QString& password, const QStringList& rows,
               qv::test::FakeDialogService& dialogs) {
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(db).constData(), &before), 0);
    qv::CompactJobDatabase(db, password);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    QCOMPARE(filesBeside(db).join(QLatin1Char(' ')), QFileInfo(db).fileName());
    QCOMPARE(KorrinthFixture::userRows(db, password), rows);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(db).constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, kMode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT

private:
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath()));
        // Load the library and create its window before forking, as the program would have.
        qv::test::TempFolder warm;
        const QString db = warm.file(QStringLiteral("warm.mdb"));
        KorrinthFixture::createDatabase(db);
        KorrinthFixture::setStoredVersion(db, KorrinthFixture::Stored::Text, QStringLiteral("2.0"));
        runUpgrade(db);
    }

    void upgradeKilledAnywhere() {
        qv::test::TempFolder folder;
        qv::test::TempFolder templates;
        const QString templ = templates.file(QStringLiteral("template.mdb"));
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(templ);
        const QStringList rows = KorrinthFixture::userRows(templ);
        qv::test::FakeDialogService dialogs;

        int n = 1;
        for (;; ++n) {
            QVERIFY2(n < 1000, "the upgrade never finished");
            restore(templ, db);
            const ChildEnd end = qv::test::runInChild([&] { runUpgrade(db); }, n);
            QVERIFY(end != ChildEnd::Failed);
            // Crashed or not: the file opens under its password with every row.
            QVERIFY2(KorrinthFixture::opensWith(db, kPwd), qPrintable(QString::number(n)));
            QCOMPARE(KorrinthFixture::userRows(db), rows);
            const QStringList version = KorrinthFixture::versionRows(db);
            if (end == ChildEnd::Finished) {
                QCOMPARE(version, QStringList{QStringLiteral("2.2")});
                QVERIFY(KorrinthFixture::acceptsEmptyPassword(db));
                break;
            }
            // The version never claims 2.2 before the schema change is in place.
            if (version == QStringList{QStringLiteral("2.2")})
                QVERIFY(KorrinthFixture::acceptsEmptyPassword(db));
            // The next start finishes the work.
            runUpgrade(db);
            QCOMPARE(KorrinthFixture::versionRows(db), QStringList{QStringLiteral("2.2")});
            QVERIFY(KorrinthFixture::acceptsEmptyPassword(db));
            QCOMPARE(KorrinthFixture::userRows(db), rows);
        }
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY(n > 5);
        qInfo("upgrade killed at each of %d file changes", n - 1);
    }

    void passwordChangeKilledAnywhere_data() {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::newRow("key changed in place") << kPwd << "neu";
        QTest::newRow("password removed") << kPwd << "";
        QTest::newRow("first password set") << ""
                                            << "erst";
    }
    void passwordChangeKilledAnywhere() {
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        qv::test::TempFolder folder;
        qv::test::TempFolder templates;
        const QString templ = templates.file(QStringLiteral("template.mdb"));
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(templ, oldPwd);
        const QStringList rows = KorrinthFixture::userRows(templ, oldPwd);
        qv::test::FakeDialogService dialogs;

        int n = 1;
        for (;; ++n) {
            QVERIFY2(n < 1000, "the change never finished");
            restore(templ, db);
            const ChildEnd end =
                qv::test::runInChild([&] { changePassword(db, oldPwd, newPwd); }, n);
            QVERIFY(end != ChildEnd::Failed);
            const bool underNew = KorrinthFixture::opensWith(db, newPwd);
            const bool underOld = KorrinthFixture::opensWith(db, oldPwd);
            QVERIFY2(underNew || underOld, qPrintable(QStringLiteral("neither at %1").arg(n)));
            const QString now = underNew ? newPwd : oldPwd;
            QCOMPARE(KorrinthFixture::userRows(db, now), rows);
            QCOMPARE(widerThanDatabase(db), QStringList());
            if (end == ChildEnd::Finished) {
                QVERIFY(underNew);
                QCOMPARE(filesBeside(db), QStringList{QFileInfo(db).fileName()});
                break;
            }
            nextStart(db, now, rows, dialogs);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY(n > 2);
        qInfo("password change killed at each of %d file changes", n - 1);
    }

    // The start-up compaction, killed before each of its file changes: the database opens with
    // every job, nothing beside it is readable by more people than the database, and the next
    // start removes the half-written copy and compacts without a message.
    void compactionKilledAnywhere() {
        qv::test::TempFolder folder;
        qv::test::TempFolder templates;
        const QString templ = templates.file(QStringLiteral("template.mdb"));
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(templ);
        {
            qv::jet::Connection c = qv::jet::Connection::openFile(templ, kPwd);
            c.execute(QStringLiteral("begin"));
            for (int i = 0; i < 60; ++i)
                c.execute(QStringLiteral("insert into Table_Files([文件名],[路径],[备份文件名],"
                                         "[备份路径],[备份时间],[覆盖方式]) values('f%1',"
                                         "'/home/u/f%1','f%1','/mnt/b/f%1',%1,True)")
                              .arg(i));
            c.execute(QStringLiteral("commit"));
            c.execute(QStringLiteral("delete from Table_Files where [序号] > 20"));
        }
        const QStringList rows = KorrinthFixture::userRows(templ);
        qv::test::FakeDialogService dialogs;

        int n = 1;
        int leftCopies = 0;
        for (;; ++n) {
            QVERIFY2(n < 2000, "the compaction never finished");
            restore(templ, db);
            const ChildEnd end = qv::test::runInChild([&] { qv::CompactJobDatabase(db, kPwd); }, n);
            QVERIFY(end != ChildEnd::Failed);
            QVERIFY2(KorrinthFixture::opensWith(db, kPwd), qPrintable(QString::number(n)));
            QCOMPARE(KorrinthFixture::userRows(db), rows);
            QCOMPARE(widerThanDatabase(db), QStringList());
            if (end == ChildEnd::Finished) {
                QCOMPARE(filesBeside(db), QStringList{QFileInfo(db).fileName()});
                QVERIFY(QFileInfo(db).size() < QFileInfo(templ).size());
                break;
            }
            if (QFile::exists(folder.file(QStringLiteral("tempData.mdb"))))
                ++leftCopies;
            nextStart(db, kPwd, rows, dialogs);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(QFileInfo(db).size() < QFileInfo(templ).size());
        }
        QVERIFY(leftCopies > 0);
        qInfo("compaction killed at each of %d file changes, %d left tempData.mdb", n - 1,
              leftCopies);
    }

    // Writes that the system reports done but that never reach the file: the copy or the key
    // change is found not to open before anything relies on it, the user is told, and the old
    // password still opens the database with every job.
    void lostWritesAreCaught_data() {
        QTest::addColumn<bool>("compaction");
        QTest::addColumn<QString>("lostFile");
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::newRow("start-up compaction") << true << "tempData.mdb" << kPwd << kPwd;
        QTest::newRow("key changed in place") << false << "QvBackupDatabase.mdb" << kPwd << "neu";
        QTest::newRow("password removed") << false << "QvBackupDatabase.mdb.rekey" << kPwd << "";
        QTest::newRow("first password set") << false << "QvBackupDatabase.mdb.rekey"
                                            << ""
                                            << "erst";
    }
    void lostWritesAreCaught() {
        QFETCH(bool, compaction);
        QFETCH(QString, lostFile);
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db, oldPwd);
        const QStringList rows = KorrinthFixture::userRows(db, oldPwd);

        qv::test::FakeDialogService dialogs;
        qv::test::loseWritesTo(lostFile);
        if (compaction)
            qv::CompactJobDatabase(db, oldPwd);
        else
            changePassword(db, oldPwd, newPwd);
        qv::test::loseWritesTo(QString());

        QCOMPARE(dialogs.shown.size(), 1);
        qInfo("%s", qPrintable(dialogs.shown[0].text));
        QCOMPARE(dialogs.shown[0].title,
                 compaction ? QStringLiteral("Quorvel") : QStringLiteral("程序提示信息"));
        QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Critical);
        QVERIFY(KorrinthFixture::opensWith(db, oldPwd));
        QCOMPARE(KorrinthFixture::userRows(db, oldPwd), rows);
        if (!oldPwd.isEmpty() && newPwd != oldPwd)
            QVERIFY(!KorrinthFixture::opensWith(db, newPwd));
        QCOMPARE(filesBeside(db), QStringList{QFileInfo(db).fileName()});
    }
};

QTEST_MAIN(TestReliability)
#include "test_reliability.moc"
