// The password operations of dbUpdate through the component, on real job databases.
#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using qv::com::ComPtr;
using qv::com::IDbUpdate;
using qv::com::VbBool;
using qv::test::KorrinthFixture;

namespace {

// The fixture's default password, which createDatabase uses when none is given, as a QString for
// comparisons and calls.
const QString kOld = QString::fromLatin1(KorrinthFixture::kPassword);

// A fresh dbUpdate object for each call; it stays empty when the runtime cannot create one.
ComPtr<IDbUpdate> newObject() {
    ComPtr<IDbUpdate> object;
    *object.out() = KorrinthFixture::createDbUpdate();
    return object;
}

// Returns 0 when the object is missing or the call fails, so comparing with kVbTrue separates a
// broken call from a refusal, which the component reports with a dialog while still returning
// kVbTrue, as the tests below expect.
VbBool callModify(QString dBase, QString oldPwd, QString newPwd) {
    ComPtr<IDbUpdate> object = newObject();
    VbBool result = 0;
    if (!object || qv::com::failed(object->ModifyDatabasePwd1(dBase, oldPwd, newPwd, &result)))
        return 0;
    return result;
}

// Same as callModify for TestPassword1; cnStr is the connection text handed to the component
// alongside the file name.
VbBool callTest(QString cnStr, QString dBase, QString oldPwd, QString newPwd) {
    ComPtr<IDbUpdate> object = newObject();
    VbBool result = 0;
    if (!object || qv::com::failed(object->TestPassword1(cnStr, dBase, oldPwd, newPwd, &result)))
        return 0;
    return result;
}

// Single quotes, double quotes and a doubled single quote, the characters most likely to end or
// escape a quoted value.
const QString kQuotes = QStringLiteral("it's \"quoted\" ''");
const QString kCjk = QStringLiteral("备份密码·二〇二六");
const QString kLong = QStringLiteral("长密码-long-").repeated(500); // 5,000 characters

// Permission bits, owner and group of a file, compared as a whole so that a rewritten file must
// match the original in all three.
struct FileIdentity {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    bool operator==(const FileIdentity& o) const {
        return mode == o.mode && uid == o.uid && gid == o.gid;
    }
};

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits; a failed stat leaves all three fields at zero.
FileIdentity identityOf(const QString& path) {
    struct stat st {};
    FileIdentity id;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        id = {mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
    return id;
}

// QTest uses this overload to print a FileIdentity in a failed QCOMPARE, for example "mode 640
// owner 65534:65534"; qstrdup allocates the copy QTest frees.
char* toString(const FileIdentity& id) {
    return qstrdup(QStringLiteral("mode %1 owner %2:%3")
                       .arg(QString::number(id.mode, 8))
                       .arg(id.uid)
                       .arg(id.gid)
                       .toLocal8Bit()
                       .constData());
}

} // namespace

// Each case builds its own database in a fresh temporary folder; only the registry and its one
// registration in initTestCase are shared.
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
        // Every row returns kVbTrue; errorShown says whether a refusal was reported, and opensWith
        // which password the file answers to afterwards.
        QTest::addColumn<bool>("errorShown");

        QTest::newRow("changed") << kOld << kOld << "neu 42"
                                 << "neu 42" << false;
        // Both passwords are trimmed: " 3846 " proves the old one and "  neu  " is stored as
        // "neu".
        QTest::newRow("blanks around passwords are not part of them") << kOld << " 3846 "
                                                                      << "  neu  "
                                                                      << "neu" << false;
        // An empty new password leaves the file without one, so it opens under the empty password.
        QTest::newRow("empty new password removes it") << kOld << kOld << ""
                                                       << "" << false;
        // A file created with no password takes its first one with an empty old password.
        QTest::newRow("empty old password sets the first one") << ""
                                                               << ""
                                                               << "erst"
                                                               << "erst" << false;
        // A refused change keeps the file under its initial password and shows one error.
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
        // An empty initial password creates a file without one.
        KorrinthFixture::createDatabase(db, initial);
        const QStringList rows = KorrinthFixture::userRows(db, initial);

        qv::test::FakeDialogService dialogs;
        // kVbTrue in every row, refusals included, which show up only as the dialog.
        QCOMPARE(callModify(db, oldPwd, newPwd), qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), errorShown ? 1 : 0);
        if (errorShown) {
            // Errors of the change carry the program title and a critical icon; the text itself is
            // not pinned.
            QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
            QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Critical);
            QVERIFY(!dialogs.shown[0].text.isEmpty());
        }
        QVERIFY(KorrinthFixture::opensWith(db, opensWith));
        QCOMPARE(KorrinthFixture::userRows(db, opensWith), rows);
        // After a real change the initial password must stop working; this is skipped when the
        // file ends without a password, since such a file opens under any.
        if (!opensWith.isEmpty() && opensWith != initial)
            QVERIFY(!KorrinthFixture::opensWith(db, initial));
        // A protected file must refuse the empty password.
        if (!opensWith.isEmpty())
            QVERIFY(!KorrinthFixture::opensWith(db, QString()));
    }

    void modifyWithoutFileName() {
        qv::test::FakeDialogService dialogs;
        // A name made only of blanks counts as no name: kVbTrue is still returned, with one
        // information message asking for a file name.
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
            // The held connection stays open for the whole call and closes at the end of the
            // block, before the file is checked.
            qv::jet::Connection held = qv::jet::Connection::openFile(db, kOld);
            QCOMPARE(callModify(db, kOld, QStringLiteral("neu")), qv::com::kVbTrue);
            // The change fails with one error under the program title, and the old password still
            // opens the file afterwards.
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
        }
        QVERIFY(KorrinthFixture::opensWith(db, kOld));
    }

    // Passwords of every shape, through every kind of change: the new one opens the file, every
    // row is kept, and the file keeps its mode and (run as root) its owner and group, whether it
    // was changed in place or rewritten and renamed over.
    void passwordShapesAndFileMode_data() {
        QTest::addColumn<bool>("viaTestPassword");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("opensWith");
        QTest::newRow("quotes, key changed in place") << false << kOld << kQuotes << kQuotes;
        QTest::newRow("quotes, first password set") << false << "" << kQuotes << kQuotes;
        QTest::newRow("quotes, password removed") << false << kQuotes << ""
                                                  << "";
        QTest::newRow("CJK, key changed in place") << false << kOld << kCjk << kCjk;
        QTest::newRow("CJK, first password set via TestPassword1") << true << "" << kCjk << kCjk;
        QTest::newRow("blanks around the new password are dropped") << false << kOld << "  a b  "
                                                                    << "a b";
        QTest::newRow("5,000 characters, key changed in place") << false << kOld << kLong << kLong;
        QTest::newRow("5,000 characters, password removed via TestPassword1") << true << kLong << ""
                                                                              << "";
        QTest::newRow("the program's password set on a file without one")
            << false << "" << kOld << kOld;
    }
    void passwordShapesAndFileMode() {
        QFETCH(bool, viaTestPassword);
        QFETCH(QString, initial);
        QFETCH(QString, newPwd);
        QFETCH(QString, opensWith);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db, initial);
        const QStringList rows = KorrinthFixture::userRows(db, initial);
        // Mode 0640 and, when run as root, owner and group 65534 are set before the change; the
        // same identity must be found afterwards.
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Only root may hand a file to another owner, so other users check the mode alone.
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(db).constData(), 65534, 65534), 0);
        const FileIdentity before = identityOf(db);

        qv::test::FakeDialogService dialogs;
        // TestPassword1 is given a connection text for the password the file should end with.
        const VbBool result =
            viaTestPassword
                ? callTest(KorrinthFixture::connectionText(db, opensWith), db, initial, newPwd)
                : callModify(db, initial, newPwd);
        QCOMPARE(result, qv::com::kVbTrue);
        // On failure the message lists every dialog text shown.
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY(KorrinthFixture::opensWith(db, opensWith));
        QCOMPARE(KorrinthFixture::userRows(db, opensWith), rows);
        // (A file without a password opens under any.)
        if (!initial.isEmpty() && !opensWith.isEmpty() && initial != opensWith)
            QVERIFY(!KorrinthFixture::opensWith(db, initial));
        // The plain SQLite header is readable exactly when the file ends without a password, so an
        // encrypted file must not start with it.
        QCOMPARE(qv::test::readAll(db).startsWith("SQLite format 3"), opensWith.isEmpty());
        QCOMPARE(identityOf(db), before);
        // Only the database may remain in the folder: no journal, temporary copy or hidden file
        // left from a rewrite.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("QvBackupDatabase.mdb")});
    }

    // A new password the engine would read as a raw key, or one a connection text cannot carry,
    // is refused before anything is opened: the file stays byte for byte as it was.
    void unusableNewPasswordRefused_data() {
        QTest::addColumn<bool>("viaTestPassword");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("message");
        const QString rawKey =
            QStringLiteral("新密码不能是 x'…' 形式的十六进制密钥，无法进行密码修改！");
        const QString semicolon = QStringLiteral("新密码不能包含分号（;），无法进行密码修改！");
        // 64 hex digits, from sixteen repeated four times.
        const QString hex64 = QStringLiteral("0123456789abcdef").repeated(4);
        QTest::newRow("raw key") << false << "x'" + hex64 + "'" << rawKey;
        // 96 hex digits behind a capital X is still the raw-key form.
        QTest::newRow("raw key with salt, capital X")
            << false << "X'" + hex64 + hex64.left(32) + "'" << rawKey;
        // Blanks are trimmed first, and a short hex value in x'…' form is refused like a full key.
        QTest::newRow("short hex in raw-key form, blanks around")
            << false << "  x'00ff'  " << rawKey;
        QTest::newRow("raw key via TestPassword1") << true << "x'" + hex64 + "'" << rawKey;
        QTest::newRow("semicolon") << false << "ab;cd" << semicolon;
        // A lone semicolon is enough to be refused.
        QTest::newRow("semicolon via TestPassword1") << true << ";" << semicolon;
    }
    void unusableNewPasswordRefused() {
        QFETCH(bool, viaTestPassword);
        QFETCH(QString, newPwd);
        QFETCH(QString, message);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        // Whole file bytes, to prove nothing was written.
        const QByteArray before = qv::test::readAll(db);

        qv::test::FakeDialogService dialogs;
        const VbBool result = viaTestPassword
                                  ? callTest(KorrinthFixture::connectionText(db), db, kOld, newPwd)
                                  : callModify(db, kOld, newPwd);
        QCOMPARE(result, qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, message);
        // Refusals of the new password use the same title as the missing-file-name message, with
        // an exclamation icon, unlike the critical errors of a failed change.
        QCOMPARE(dialogs.shown[0].title, QStringLiteral("系统提示信息"));
        QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Exclamation);
        // Byte equality shows the file was not changed at all, not merely that the old password
        // still works.
        QCOMPARE(qv::test::readAll(db), before);
        QVERIFY(KorrinthFixture::opensWith(db, kOld));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("QvBackupDatabase.mdb")});
    }

    // The folder may not be written but the file may: the engine cannot keep a journal there,
    // so the key cannot change. That must be said, and the old password must still open it.
    void changeInFolderWithoutWriteRight_data() {
        QTest::addColumn<bool>("viaTestPassword");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("newPwd");
        QTest::newRow("ModifyDatabasePwd1, key changed in place") << false << kOld << "neu";
        QTest::newRow("TestPassword1, key changed in place") << true << kOld << "neu";
        QTest::newRow("ModifyDatabasePwd1, password removed") << false << kOld << "";
        QTest::newRow("ModifyDatabasePwd1, first password set") << false << ""
                                                                << "erst";
    }
    void changeInFolderWithoutWriteRight() {
        QFETCH(bool, viaTestPassword);
        QFETCH(QString, initial);
        QFETCH(QString, newPwd);
        qv::test::TempFolder folder;
        const QString dir = folder.file(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(dir));
        const QString db = dir + QStringLiteral("/QvBackupDatabase.mdb");
        KorrinthFixture::createDatabase(db, initial);
        // The file alone is writable by its owner; the folder is then made read and search only,
        // so no new entry can be made beside the file.
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner));
        const QStringList rows = KorrinthFixture::userRows(db, initial);
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));

        qv::test::FakeDialogService dialogs;
        {
            // Root bypasses permission checks, so the locked folder only matters once the override
            // is given up; when it cannot be, write right is restored before skipping so the
            // folder is not left locked.
            qv::test::WithoutPermissionOverride asUser;
            if (::geteuid() == 0 && !asUser.active()) {
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("running as root and unable to give up the permission override");
            }
            // TestPassword1 gets a text for the new password, as after a successful change.
            if (viaTestPassword)
                QCOMPARE(callTest(KorrinthFixture::connectionText(db, newPwd), db, initial, newPwd),
                         qv::com::kVbTrue);
            else
                QCOMPARE(callModify(db, initial, newPwd), qv::com::kVbTrue);
        }
        // Write right comes back before the checks, so a failing check below does not leave the
        // folder locked.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
        QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Critical);
        // The message must name the database's full path.
        QVERIFY2(dialogs.shown[0].text.contains(db), qPrintable(dialogs.shown[0].text));
        QVERIFY(KorrinthFixture::opensWith(db, initial));
        QCOMPARE(KorrinthFixture::userRows(db, initial), rows);
        // A protected file must not answer to the new password; an unprotected one must still
        // carry the plain SQLite header, so no encryption was applied.
        if (!initial.isEmpty())
            QVERIFY(!KorrinthFixture::opensWith(db, newPwd));
        else
            QVERIFY(qv::test::readAll(db).startsWith("SQLite format 3"));
        // The read-only folder must hold no journal left over from the attempt.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("QvBackupDatabase.mdb")});
    }

    // TestPassword1 proves the old password as given (blanks count) before it changes anything.
    void testPassword_data() {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("dBase");
        QTest::addColumn<bool>("changed");
        // "<db>" and "<missing>" are replaced in testPassword by paths inside that case's
        // temporary folder, which does not exist yet when the rows are made.
        QTest::newRow("right old password: changed") << kOld << "<db>" << true;
        QTest::newRow("wrong old password: nothing changed or shown") << "9999"
                                                                      << "<db>" << false;
        // Unlike ModifyDatabasePwd1, TestPassword1 does not trim the old password, so a leading
        // blank makes it wrong.
        QTest::newRow("blanks count when proving the old password") << " 3846"
                                                                    << "<db>" << false;
        QTest::newRow("missing file: nothing shown") << kOld << "<missing>" << false;
        // Blanks only count as no file name here as well, but TestPassword1 shows nothing for it.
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
        // Every row returns kVbTrue and shows no dialog; whether the key changed shows only in
        // which password opens the file.
        QCOMPARE(callTest(KorrinthFixture::connectionText(db, newPwd), dBase, oldPwd, newPwd),
                 qv::com::kVbTrue);
        QVERIFY(dialogs.shown.isEmpty());
        // The file answers to the new password only when the old one was proven.
        const QString now = changed ? newPwd : kOld;
        QVERIFY(KorrinthFixture::opensWith(db, now));
        QCOMPARE(KorrinthFixture::userRows(db, now), rows);
        if (changed)
            QVERIFY(!KorrinthFixture::opensWith(db, kOld));
        // The missing-file row must not create none.mdb; in the other rows the check holds
        // trivially.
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
        // An exclusive open must fail with InUse, because the component's connection is open again
        // on cn after the change.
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
        // No dialog during both changes shows the second one closed the component's connection
        // itself before changing the key.
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(KorrinthFixture::opensWith(db, QStringLiteral("dritte")));

        // An upgrade run ends with the component connection closed.
        ComPtr<IDbUpdate> object = newObject();
        QString ver = QStringLiteral("2.2");
        QString path = db;
        QString pwd = QStringLiteral("dritte");
        QString cn3 = KorrinthFixture::connectionText(db, pwd);
        VbBool result = 0;
        // The result and bEnd are not checked; only that the run leaves the file free for an
        // exclusive open.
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
            // A connection opened with the old password keeps the file busy during the call.
            qv::jet::Connection held = qv::jet::Connection::openFile(db, kOld);
            QCOMPARE(callTest(KorrinthFixture::connectionText(db, QStringLiteral("neu")), db, kOld,
                              QStringLiteral("neu")),
                     qv::com::kVbTrue);
            // One critical error under the program title, and no change: the old password still
            // opens the file.
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].title, QStringLiteral("程序提示信息"));
            QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Critical);
        }
        QVERIFY(KorrinthFixture::opensWith(db, kOld));
        // An exclusive open that succeeds after the held connection closes shows the component did
        // not reopen its own.
        qv::jet::Connection alone =
            qv::jet::Connection::openFile(db, kOld, qv::jet::Connection::Mode::Exclusive);
        QVERIFY(alone.isOpen());
    }
};

QTEST_MAIN(TestPasswords)
#include "test_passwords.moc"
