// The component reaches job databases in folders whose paths hold ";", quotes, blanks and CJK:
// through the program's connection text and through the provider text it builds itself.
#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include <QDir>
#include <QTest>

using qv::com::ComPtr;
using qv::com::IDbUpdate;
using qv::com::VbBool;
using qv::test::KorrinthFixture;

// One private registry serves every row; the library is registered into it once in initTestCase.
class TestDataSource : public QObject {
    Q_OBJECT

private:
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    void initTestCase() { QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath())); }

    void folders_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("semicolon") << "备份;旧";
        QTest::newRow("double quotes and a semicolon") << "say \"hi\";x";
        // A folder name shaped like a password clause checks that the path is carried as a path
        // and not read as a connection option.
        QTest::newRow("a password clause in the name") << ";Jet OLEDB:database Password=1";
        QTest::newRow("blanks and CJK") << " 定时 备份 ";
    }

    // Upgrade with the program's text, then a password change proven with the component's own
    // text: both reach the database in that folder.
    void folders() {
        QFETCH(QString, folder);
        qv::test::TempFolder temp;
        // mkpath builds the odd folder under the temporary one; the database file inside it keeps
        // the program's file name.
        const QString program = temp.path() + "/" + folder;
        QVERIFY(QDir().mkpath(program));
        const QString db = program + "/QvBackupDatabase.mdb";
        KorrinthFixture::createDatabase(db);
        // Rows are read under the old password before anything changes, to be compared under the
        // new one at the end.
        const QStringList rows = KorrinthFixture::userRows(db);
        const QString old = QString::fromLatin1(KorrinthFixture::kPassword);
        qv::test::FakeDialogService dialogs;

        ComPtr<IDbUpdate> object;
        *object.out() = KorrinthFixture::createDbUpdate();
        QVERIFY(object);
        QString cnStr = KorrinthFixture::connectionText(db);
        QString ver = QStringLiteral("2.2");
        QString path = db;
        QString pwd = old;
        VbBool bEnd = qv::com::kVbFalse;
        // result starts at 0, so a call that never writes it fails the compare with kVbTrue.
        VbBool result = 0;
        QVERIFY(!qv::com::failed(object->UpdateDatabase(cnStr, ver, path, pwd, 0, &bEnd, &result)));
        QCOMPARE(result, qv::com::kVbTrue);
        QCOMPARE(KorrinthFixture::versionRows(db), QStringList{"2.2"});

        // The text given to TestPassword1 already holds the new password, while the old one is
        // proven separately.
        QString cnNew = KorrinthFixture::connectionText(db, QStringLiteral("neu"));
        QString dBase = db;
        QString oldPwd = old;
        QString newPwd = QStringLiteral("neu");
        QVERIFY(!qv::com::failed(object->TestPassword1(cnNew, dBase, oldPwd, newPwd, &result)));
        QCOMPARE(result, qv::com::kVbTrue);
        // No dialog may appear in either call, for any of these folders.
        QCOMPARE(dialogs.texts(), QStringList());
        QVERIFY(KorrinthFixture::opensWith(db, QStringLiteral("neu")));
        // The old password must no longer open the file, so the key really changed.
        QVERIFY(!KorrinthFixture::opensWith(db, old));
        QCOMPARE(KorrinthFixture::userRows(db, QStringLiteral("neu")), rows);
    }
};

QTEST_MAIN(TestDataSource)
#include "test_datasource.moc"
