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

#include <QFile>
#include <QTest>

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

// A fresh copy of the template, with nothing left over from the last round.
void restore(const QString& templ, const QString& db) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm", ".rekey"})
        QFile::remove(db + QLatin1String(suffix));
    QVERIFY(QFile::copy(templ, db));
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
        const QString templ = folder.file(QStringLiteral("template.mdb"));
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
        const QString templ = folder.file(QStringLiteral("template.mdb"));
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
            if (end == ChildEnd::Finished) {
                QVERIFY(underNew);
                break;
            }
        }
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY(n > 2);
        qInfo("password change killed at each of %d file changes", n - 1);
    }
};

QTEST_MAIN(TestReliability)
#include "test_reliability.moc"
