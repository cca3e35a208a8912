// The password operations of dbUpdate through the component, on real job databases.
#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <QTest>

using qv::com::ComPtr;
using qv::com::IDbUpdate;
using qv::com::VbBool;
using qv::test::KorrinthFixture;

namespace {

const QString kOld = QString::fromLatin1(KorrinthFixture::kPassword);

ComPtr<IDbUpdate> newObject() {
    ComPtr<IDbUpdate> object;
    *object.out() = KorrinthFixture::createDbUpdate();
    return object;
}

VbBool callModify(QString dBase, QString oldPwd, QString newPwd) {
    ComPtr<IDbUpdate> object = newObject();
    VbBool result = 0;
    if (!object || qv::com::failed(object->ModifyDatabasePwd1(dBase, oldPwd, newPwd, &result)))
        return 0;
    return result;
}

VbBool callTest(QString cnStr, QString dBase, QString oldPwd, QString newPwd) {
    ComPtr<IDbUpdate> object = newObject();
    VbBool result = 0;
    if (!object || qv::com::failed(object->TestPassword1(cnStr, dBase, oldPwd, newPwd, &result)))
        return 0;
    return result;
}

} // namespace

class TestPasswords : public QObject {
    Q_OBJECT

private:
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    void initTestCase() { QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath())); }

    // ModifyDatabasePwd1: which password opens the file afterwards, and what the user saw.
    void modify_data() {
        QTest::addColumn<QString>("initial"); // the file's password before
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("opensWith"); // the file's password after
        QTest::addColumn<bool>("errorShown");

        QTest::newRow("changed") << kOld << kOld << "neu 42"
                                 << "neu 42" << false;
        QTest::newRow("blanks around passwords are not part of them") << kOld << " 3846 "
                                                                      << "  neu  "
                                                                      << "neu" << false;
        QTest::newRow("empty new password removes it") << kOld << kOld << ""
                                                       << "" << false;
        QTest::newRow("empty old password sets the first one") << ""
                                                               << ""
                                                               << "erst"
                                                               << "erst" << false;
        QTest::newRow("wrong old password changes nothing") << kOld << "9999"
                                                            << "neu" << kOld << true;
        QTest::newRow("old password left out on a protected file") << kOld << ""
                                                                   << "neu" << kOld << true;
    }
    void modify() {
        QFETCH(QString, initial);
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, opensWith);
        QFETCH(bool, errorShown);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db, initial);
        const QStringList rows = KorrinthFixture::userRows(db, initial);

        qv::test::FakeDialogService dialogs;
        QCOMPARE(callModify(db, oldPwd, newPwd), qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), errorShown ? 1 : 0);
        if (errorShown) {
            QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
            QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Critical);
            QVERIFY(!dialogs.shown[0].text.isEmpty());
        }
        QVERIFY(KorrinthFixture::opensWith(db, opensWith));
        QCOMPARE(KorrinthFixture::userRows(db, opensWith), rows);
        if (!opensWith.isEmpty() && opensWith != initial)
            QVERIFY(!KorrinthFixture::opensWith(db, initial));
        if (!opensWith.isEmpty())
            QVERIFY(!KorrinthFixture::opensWith(db, QString()));
    }

    void modifyWithoutFileName() {
        qv::test::FakeDialogService dialogs;
        QCOMPARE(callModify(QStringLiteral("   "), kOld, QStringLiteral("neu")), qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("请输入需要管理的数据库文件名"));
        QCOMPARE(dialogs.shown[0].title, QStringLiteral("系统提示信息"));
        QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Information);
    }

    // The change needs the file alone: a connection held elsewhere keeps it out.
    void modifyWhileFileHeldElsewhere() {
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        qv::test::FakeDialogService dialogs;
        {
            qv::jet::Connection held = qv::jet::Connection::openFile(db, kOld);
            QCOMPARE(callModify(db, kOld, QStringLiteral("neu")), qv::com::kVbTrue);
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
        }
        QVERIFY(KorrinthFixture::opensWith(db, kOld));
    }

    // TestPassword1 proves the old password as given (blanks count) before it changes anything.
    void testPassword_data() {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("dBase");
        QTest::addColumn<bool>("changed");
        QTest::newRow("right old password: changed") << kOld << "<db>" << true;
        QTest::newRow("wrong old password: nothing changed or shown") << "9999"
                                                                      << "<db>" << false;
        QTest::newRow("blanks count when proving the old password") << " 3846"
                                                                    << "<db>" << false;
        QTest::newRow("missing file: nothing shown") << kOld << "<missing>" << false;
        QTest::newRow("no file name: nothing shown") << kOld << "  " << false;
    }
    void testPassword() {
        QFETCH(QString, oldPwd);
        QFETCH(QString, dBase);
        QFETCH(bool, changed);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        const QStringList rows = KorrinthFixture::userRows(db);
        dBase.replace(QStringLiteral("<db>"), db);
        dBase.replace(QStringLiteral("<missing>"), folder.file(QStringLiteral("none.mdb")));
        const QString newPwd = QStringLiteral("neu");

        qv::test::FakeDialogService dialogs;
        QCOMPARE(callTest(KorrinthFixture::connectionText(db, newPwd), dBase, oldPwd, newPwd),
                 qv::com::kVbTrue);
        QVERIFY(dialogs.shown.isEmpty());
        const QString now = changed ? newPwd : kOld;
        QVERIFY(KorrinthFixture::opensWith(db, now));
        QCOMPARE(KorrinthFixture::userRows(db, now), rows);
        if (changed)
            QVERIFY(!KorrinthFixture::opensWith(db, kOld));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("none.mdb"))));
    }

    // After a change the component's connection is open again on cnStr, so the file is not
    // free for an exclusive open until the next upgrade run closes it.
    void testPasswordReopensComponentConnection() {
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        qv::test::FakeDialogService dialogs;
        const QString cn = KorrinthFixture::connectionText(db, QStringLiteral("neu"));
        QCOMPARE(callTest(cn, db, kOld, QStringLiteral("neu")), qv::com::kVbTrue);
        bool keptOut = false;
        try {
            qv::jet::Connection::openFile(db, QStringLiteral("neu"),
                                          qv::jet::Connection::Mode::Exclusive);
        } catch (const qv::jet::JetError& e) {
            keptOut = e.kind() == qv::jet::JetError::InUse;
        }
        QVERIFY(keptOut);
        // Right after, a second change must close that connection itself first.
        QCOMPARE(callTest(KorrinthFixture::connectionText(db, QStringLiteral("dritte")), db,
                          QStringLiteral("neu"), QStringLiteral("dritte")),
                 qv::com::kVbTrue);
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(KorrinthFixture::opensWith(db, QStringLiteral("dritte")));

        // An upgrade run ends with the component connection closed.
        ComPtr<IDbUpdate> object = newObject();
        QString ver = QStringLiteral("2.2");
        QString path = db;
        QString pwd = QStringLiteral("dritte");
        QString cn3 = KorrinthFixture::connectionText(db, pwd);
        VbBool result = 0;
        object->UpdateDatabase(cn3, ver, path, pwd, 0, nullptr, &result);
        qv::jet::Connection alone =
            qv::jet::Connection::openFile(db, pwd, qv::jet::Connection::Mode::Exclusive);
        QVERIFY(alone.isOpen());
    }

    // Another connection holds the file: the old password is proven, but the change is refused
    // with the engine's message and the component connection stays closed.
    void testPasswordWhileFileHeldElsewhere() {
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        qv::test::FakeDialogService dialogs;
        {
            qv::jet::Connection held = qv::jet::Connection::openFile(db, kOld);
            QCOMPARE(callTest(KorrinthFixture::connectionText(db, QStringLiteral("neu")), db, kOld,
                              QStringLiteral("neu")),
                     qv::com::kVbTrue);
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
            QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Critical);
        }
        QVERIFY(KorrinthFixture::opensWith(db, kOld));
        qv::jet::Connection alone =
            qv::jet::Connection::openFile(db, kOld, qv::jet::Connection::Mode::Exclusive);
        QVERIFY(alone.isOpen());
    }
};

QTEST_MAIN(TestPasswords)
#include "test_passwords.moc"
