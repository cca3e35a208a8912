// The program's start-up check against the component: created by class identifier, passed
// over silently whenever the component cannot be reached.
#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include "backup/data/CheckDatabaseVersion.h"
#include "backup/data/JobDatabase.h"

#include <QFile>
#include <QTest>

using qv::test::KorrinthFixture;

class TestCheckVersion : public QObject {
    Q_OBJECT

private:
    qv::test::TempFolder program_;
    QString db_;

private Q_SLOTS:
    void initTestCase() {
        // The check looks for its database in the program folder, so pointing it at the temporary
        // folder makes it find db_.
        qv::SetProgramFolder(program_.path());
        db_ = program_.file(QStringLiteral("QvBackupDatabase.mdb"));
    }
    void init() {
        // Each case starts from a fresh layout 2.1 file without a version table.
        QFile::remove(db_);
        KorrinthFixture::createDatabase(db_);
    }

    // Order matters: once the runtime has loaded the library it keeps it.
    void componentNotRegistered() {
        // Nothing is registered in this registry, so the component cannot be created: the check
        // returns false, shows nothing and leaves the file byte for byte.
        qv::test::PrivateRegistry registry;
        const QByteArray before = qv::test::readAll(db_);
        qv::test::FakeDialogService dialogs;
        QCOMPARE(qv::CheckDatabaseVersion(), false);
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(qv::test::readAll(db_), before);
    }

    void componentLibraryMissing() {
        qv::test::PrivateRegistry registry;
        qv::test::TempFolder elsewhere;
        // The registration points at a copy that is then deleted, so the class is registered but
        // its library is gone.
        const QString copy = elsewhere.file(QStringLiteral("libKorrinth.so"));
        QVERIFY(QFile::copy(KorrinthFixture::korrinthPath(), copy));
        QVERIFY(qv::test::runRegistrationTool(copy));
        QVERIFY(QFile::remove(copy));
        const QByteArray before = qv::test::readAll(db_);
        qv::test::FakeDialogService dialogs;
        QCOMPARE(qv::CheckDatabaseVersion(), false);
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(qv::test::readAll(db_), before);
    }

    void componentRegistered_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("end");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("after");
        // end is CheckDatabaseVersion's result, and false lets start-up go on; only a layout newer
        // than 2.2 gives one message and ends it, leaving the stored text as it was.
        QTest::newRow("layout 2.1 upgraded, start-up goes on") << "2.1" << false << 0 << "2.2";
        QTest::newRow("layout 2.2, start-up goes on") << "2.2" << false << 0 << "2.2";
        QTest::newRow("newer layout: warned, start-up ends") << "2.3" << true << 1 << "2.3";
    }
    void componentRegistered() {
        QFETCH(QString, stored);
        QFETCH(bool, end);
        QFETCH(int, messages);
        QFETCH(QString, after);
        qv::test::PrivateRegistry registry;
        QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath()));
        // The stored version is written after registration and before the check, as a single text
        // row.
        KorrinthFixture::setStoredVersion(db_, KorrinthFixture::Stored::Text, stored);
        qv::test::FakeDialogService dialogs;
        QCOMPARE(qv::CheckDatabaseVersion(), end);
        QCOMPARE(dialogs.shown.size(), messages);
        // Exactly one row must remain, holding the layout after the check.
        QCOMPARE(KorrinthFixture::versionRows(db_), QStringList{after});
    }
};

QTEST_MAIN(TestCheckVersion)
#include "test_checkversion.moc"
