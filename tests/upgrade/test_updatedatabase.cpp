// The upgrade run through the component, as the program reaches it: created by class identifier
// from a private registry, on real job databases made from the shipped schema.
#include "FakeDialogService.h"
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"
#include "ProgressWatcher.h"
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"

#include "platform/jet/Connection.h"
#include "script/ScriptUnit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <unistd.h>

using qv::com::ComPtr;
using qv::com::IDbUpdate;
using qv::com::VbBool;
using qv::test::KorrinthFixture;
using Stored = qv::test::KorrinthFixture::Stored;

// Registers Stored with Qt's metatype system so that versions_data can use it as a column type
// through addColumn<Stored>.
Q_DECLARE_METATYPE(Stored)

namespace {

// The label expected on the progress window while the 2.1-to-2.2 step runs; versions and
// traditionalScript compare against it.
const QString kStepLabel = QStringLiteral("正在将V2.1版本数据库升级致V2.2版本，请稍候。。。。。。");
// The steps a ProgressWatcher records for a run that carries out the schema step. stepFails
// expects the same start, but with hide coming straight after bar 25.
const QStringList kStepShown = {QStringLiteral("show 0"), QStringLiteral("bar 25"),
                                QStringLiteral("bar 100"), QStringLiteral("hide")};
// The last message expected when the schema step fails. versionTableFailures checks that its first
// message is not this text.
const QString kFallbackError = QStringLiteral("错误！\r\n错误原因：未知！");

// Builds the expected start of the warning for a database newer than the software: %1 takes the
// software version and %2 the database version, e.g. ("2.1", "2.2"). Callers compare with
// startsWith because the library adds a closing line.
QString newerWarning(const QString& software, const QString& database) {
    return QStringLiteral("警告：当前软件版本(V%1)低于数据库版本(V%2)\r\n\r\n"
                          "为了避免错误，本软件数据库不兼容低于自身版本的软件版本！\r\n\r\n")
        .arg(software, database);
}

// Holds what UpdateDatabase can write back: the result, the end flag, and the version and
// connection strings, which are passed by reference. bEnd starts false so a test can see whether
// the call set it.
struct Call {
    VbBool result = 0;
    VbBool bEnd = qv::com::kVbFalse;
    QString strVer;
    QString cnStr;
};

// Creates the component through the fixture and calls UpdateDatabase. If no object is created,
// result stays 0; if the call returns a failure code, result is forced to 0. Either way a test
// expecting kVbTrue catches it.
Call update(QString cnStr, const QString& software, QString path,
            QString password = QString::fromLatin1(KorrinthFixture::kPassword),
            qint16 fontStyle = 0) {
    ComPtr<IDbUpdate> object;
    Call call;
    *object.out() = KorrinthFixture::createDbUpdate();
    if (!object)
        return call;
    call.strVer = software;
    call.cnStr = cnStr;
    // strVer and cnStr are passed from inside the Call, so anything the method writes into them is
    // visible to the test. For example, software " 2.20 " comes back as "2.20".
    const auto hr = object->UpdateDatabase(call.cnStr, call.strVer, path, password, fontStyle,
                                           &call.bEnd, &call.result);
    if (qv::com::failed(hr))
        call.result = 0;
    return call;
}

// Overwrites the middle of the page that holds the engine's table of counters (read by every
// insert into a table with a counter): the file still opens and reads, but such inserts fail.
void damageCounterPage(const QString& db) {
    // toInt gives 0 when the query finds no row, so the page > 1 check below also fails in that
    // case.
    int page = 0;
    {
        // The connection is scoped so that it closes before the file is opened as raw bytes below.
        qv::jet::Connection c =
            qv::jet::Connection::openFile(db, QString::fromLatin1(KorrinthFixture::kPassword));
        // The engine keeps its counter table under the name sqlite_sequence; rootpage counts pages
        // from 1.
        page = c.value(QStringLiteral("select rootpage from sqlite_master where "
                                      "name='sqlite_sequence'"))
                   .toInt();
    }
    // Page 1 holds the file header; requiring a later page keeps the overwrite away from it.
    QVERIFY(page > 1);
    QFile file(db);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The offset assumes 1024-byte pages. For page 3 the write starts at 2048 + 200 = 2248 and its
    // 300 bytes end at 2548, still inside the page.
    QVERIFY(file.seek(qint64(page - 1) * 1024 + 200));
    QCOMPARE(file.write(QByteArray(300, '\x5a')), qint64(300));
}

} // namespace

// Each slot ending in _data supplies rows, and the slot of the same name without the suffix runs
// once for each row.
class TestUpdateDatabase : public QObject {
    Q_OBJECT

private:
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    void initTestCase() { QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath())); }

    // The layouts a database may be found in, against the software's layout.
    void versions_data() {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<QString>("software");
        QTest::addColumn<bool>("upgraded");     // the schema step ran
        QTest::addColumn<QStringList>("shown"); // what the progress window went through
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("bEnd");
        QTest::addColumn<QStringList>("rowsAfter");
        // The version string as the call leaves it, since the method can rewrite the string it was
        // given.
        QTest::addColumn<QString>("strVerAfter");

        const QStringList none;
        const QStringList v22 = {QStringLiteral("2.2")};
        QTest::newRow("same layout: nothing shown or done")
            << Stored::Text << "2.2"
            << "2.2" << false << none << none << false << v22 << "2.2";
        // In this row and the next few, a missing, empty, null, blank or prefixed stored version
        // counts as 2.1, so the step runs.
        QTest::newRow("no version table: created and upgraded")
            << Stored::NoTable << ""
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        QTest::newRow("empty version table reads as 2.1")
            << Stored::EmptyTable << ""
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        QTest::newRow("null version reads as 2.1")
            << Stored::NullValue << ""
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        QTest::newRow("blank version reads as 2.1")
            << Stored::Text << "   "
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        QTest::newRow("v2.1 with small v")
            << Stored::Text << "v2.1"
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        QTest::newRow("V2.1 with capital V")
            << Stored::Text << "V2.1"
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        // A stored version is cut to one decimal before comparing, so "2.15" upgrades, while
        // "2.20" in the next row equals 2.2 and is left alone.
        QTest::newRow("2.15 cut to 2.1")
            << Stored::Text << "2.15"
            << "2.2" << true << kStepShown << none << false << v22 << "2.2";
        QTest::newRow("2.20 cut to 2.2: nothing to do")
            << Stored::Text << "2.20"
            << "2.2" << false << none << none << false << QStringList{QStringLiteral("2.20")}
            << "2.2";
        // The software string is trimmed and returned as "2.20". It equals 2.2 in value, so no
        // step runs, yet the window is still shown and then hidden.
        QTest::newRow("software 2.20 equals 2.2 in value only: window shown, nothing done")
            << Stored::Text << "2.2"
            << " 2.20 " << false << QStringList{QStringLiteral("show 0"), QStringLiteral("hide")}
            << none << false << v22 << "2.20";
        QTest::newRow("software 2.3, database 2.1: step to 2.2, then no step")
            << Stored::Text << "2.1"
            << "2.3" << true << kStepShown << none << false << v22 << "2.3";
        // A database newer than the software sets bEnd and shows the warning, and the stored row
        // stays as it was.
        QTest::newRow("database newer than software: warning and end")
            << Stored::Text << "2.2"
            << "2.1" << false << none
            << QStringList{newerWarning(QStringLiteral("2.1"), QStringLiteral("2.2"))} << true
            << v22 << "2.1";
        // The warning shows the database version cut to one decimal and without the prefix, so
        // "V3.05" reads "3.0", while the stored row keeps "V3.05".
        QTest::newRow("database V3.05 newer: normalised in the warning")
            << Stored::Text << "V3.05"
            << "2.2" << false << none
            << QStringList{newerWarning(QStringLiteral("2.2"), QStringLiteral("3.0"))} << true
            << QStringList{QStringLiteral("V3.05")} << "2.2";
    }
    void versions() {
        QFETCH(Stored, stored);
        QFETCH(QString, storedText);
        QFETCH(QString, software);
        QFETCH(bool, upgraded);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, messages);
        QFETCH(bool, bEnd);
        QFETCH(QStringList, rowsAfter);
        QFETCH(QString, strVerAfter);

        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        KorrinthFixture::setStoredVersion(db, stored, storedText);
        const QStringList rowsBefore = KorrinthFixture::userRows(db);
        // Every fixture database starts with the password field rejecting empty text. If that
        // field accepts empty text afterwards, the schema step ran.
        QVERIFY(!KorrinthFixture::acceptsEmptyPassword(db));

        qv::test::FakeDialogService dialogs;
        // The watcher is built before the call so that it records every progress step of this run.
        qv::test::ProgressWatcher watcher;
        const Call call = update(KorrinthFixture::connectionText(db), software, db);

        // result is true in every row, the warning rows included; trouble shows up through the
        // messages and bEnd instead.
        QCOMPARE(call.result, qv::com::kVbTrue);
        QCOMPARE(watcher.steps, shown);
        QCOMPARE(dialogs.texts().size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            // The closing line (a support contact) is the library's own wording.
            QVERIFY2(dialogs.shown[i].text.startsWith(messages[i]),
                     qPrintable(dialogs.shown[i].text));
            // The message must go on past the expected start, that is, it must include the
            // library's closing line.
            QVERIFY(dialogs.shown[i].text.size() > messages[i].size());
            QCOMPARE(dialogs.shown[i].title, QStringLiteral("提示"));
            QCOMPARE(dialogs.shown[i].icon, qv::ui::MessageIcon::Exclamation);
        }
        QCOMPARE(qv::com::fromVb(call.bEnd), bEnd);
        QCOMPARE(call.strVer, strVerAfter);
        QCOMPARE(KorrinthFixture::versionRows(db), rowsAfter);
        // Only runs that carried out the schema step may leave the password field accepting empty
        // text.
        QCOMPARE(KorrinthFixture::acceptsEmptyPassword(db), upgraded);
        QCOMPARE(KorrinthFixture::userRows(db), rowsBefore);
        // window() is null when no run has created the window yet; if the window exists, it must
        // be hidden after the call.
        if (auto* w = qv::test::ProgressWatcher::window())
            QVERIFY(!w->isVisible());
        // There is no null check here because a run that upgraded must have created the window.
        if (upgraded) {
            auto* label = qv::test::ProgressWatcher::window()->findChild<QLabel*>("Lbl");
            QCOMPARE(label->text(), kStepLabel);
        }
        // The component's connection is gone: the file can be opened alone.
        qv::jet::Connection alone =
            qv::jet::Connection::openFile(db, QString::fromLatin1(KorrinthFixture::kPassword),
                                          qv::jet::Connection::Mode::Exclusive);
        QVERIFY(alone.isOpen());
    }

    // The first call upgrades the database. The watcher is built only after it, so only the second
    // run's steps are recorded.
    void secondRunIsHarmless() {
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        const QStringList rowsBefore = KorrinthFixture::userRows(db);
        qv::test::FakeDialogService dialogs;
        update(KorrinthFixture::connectionText(db), QStringLiteral("2.2"), db);
        qv::test::ProgressWatcher watcher;
        const Call again = update(KorrinthFixture::connectionText(db), QStringLiteral("2.2"), db);
        QCOMPARE(again.result, qv::com::kVbTrue);
        QVERIFY(watcher.steps.isEmpty());
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(KorrinthFixture::versionRows(db), QStringList{QStringLiteral("2.2")});
        QCOMPARE(KorrinthFixture::userRows(db), rowsBefore);
        // An empty login password can now be stored, which is what the layout is for.
        qv::jet::Connection c =
            qv::jet::Connection::openFile(db, QString::fromLatin1(KorrinthFixture::kPassword));
        // This statement succeeds only if the schema step let 密码 hold empty text.
        c.execute(QStringLiteral("update Table_System set [密码]='' where [ID]='555'"));
        // One window for the library's life, not one per run.
        int windows = 0;
        // Counts top-level widgets named frm_ProgressBar. Earlier slots in this process have
        // already run the component, so a count of 1 shows the window is reused.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += w->objectName() == QLatin1String("frm_ProgressBar");
        QCOMPARE(windows, 1);
    }

    // Runs that never start: nothing opened, nothing shown, the file untouched.
    void notStarted_data() {
        QTest::addColumn<QString>("cnStr");
        QTest::addColumn<QString>("software");
        QTest::newRow("empty connection text") << ""
                                               << "2.2";
        // The placeholders <db>, <wrong> and <missing> are replaced inside notStarted with real
        // connection texts.
        QTest::newRow("software version 0") << "<db>"
                                            << "0";
        QTest::newRow("software version not a number") << "<db>"
                                                       << "2.x";
        QTest::newRow("connection cannot open: wrong password") << "<wrong>"
                                                                << "2.2";
        QTest::newRow("connection cannot open: missing file") << "<missing>"
                                                              << "2.2";
    }
    void notStarted() {
        QFETCH(QString, cnStr);
        QFETCH(QString, software);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        // The raw bytes are saved so the test can show that the call left the file unchanged.
        const QByteArray before = qv::test::readAll(db);
        cnStr.replace(QStringLiteral("<db>"), KorrinthFixture::connectionText(db));
        // "9999" is a password that does not open the database, matching the row name.
        cnStr.replace(QStringLiteral("<wrong>"), KorrinthFixture::connectionText(db, "9999"));
        cnStr.replace(QStringLiteral("<missing>"),
                      KorrinthFixture::connectionText(folder.file(QStringLiteral("none.mdb"))));

        qv::test::FakeDialogService dialogs;
        qv::test::ProgressWatcher watcher;
        const Call call = update(cnStr, software, db);
        // A run that never starts still reports true and leaves bEnd false; only the absence of
        // messages and the unchanged file show that nothing happened.
        QCOMPARE(call.result, qv::com::kVbTrue);
        QCOMPARE(call.bEnd, qv::com::kVbFalse);
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(watcher.steps.isEmpty());
        QCOMPARE(qv::test::readAll(db), before);
    }

    // The schema step fails: the user is told, the version stays 2.1 and nothing else changes.
    void stepFails_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("messages");
        // A blank path gives only the fallback text, while a path to a missing file first shows
        // the engine's error.
        QTest::newRow("no file path for the step: fallback text only") << "  " << 1;
        QTest::newRow("file path names no file: its error, then the fallback") << "<missing>" << 2;
    }
    void stepFails() {
        QFETCH(QString, path);
        QFETCH(int, messages);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        const QStringList rowsBefore = KorrinthFixture::userRows(db);
        // none.mdb is never created, so this path names no file.
        path.replace(QStringLiteral("<missing>"), folder.file(QStringLiteral("none.mdb")));

        qv::test::FakeDialogService dialogs;
        qv::test::ProgressWatcher watcher;
        // The connection text still opens the real database; only the file path given for the step
        // is bad.
        const Call call = update(KorrinthFixture::connectionText(db), QStringLiteral("2.2"), path);
        QCOMPARE(call.result, qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), messages);
        // Whatever message comes first, the last one must be the fallback text.
        QCOMPARE(dialogs.shown.last().text, kFallbackError);
        for (const auto& box : dialogs.shown) {
            QCOMPARE(box.icon, qv::ui::MessageIcon::Critical);
            QCOMPARE(box.title, QStringLiteral("提示"));
        }
        // The window reaches 25 and is then hidden without reaching 100, which marks where the
        // step failed.
        QCOMPARE(watcher.steps, (QStringList{QStringLiteral("show 0"), QStringLiteral("bar 25"),
                                             QStringLiteral("hide")}));
        // After the failure the version table holds exactly one row, 2.1.
        QCOMPARE(KorrinthFixture::versionRows(db), QStringList{QStringLiteral("2.1")});
        QVERIFY(!KorrinthFixture::acceptsEmptyPassword(db));
        QCOMPARE(KorrinthFixture::userRows(db), rowsBefore);
    }

    // The version table cannot be created, or the version cannot be written: each failure shows
    // the engine's description, the run fails, and the version never claims 2.2.
    void versionTableFailures_data() {
        QTest::addColumn<QString>("database");  // "damaged" or "read-only"
        QTest::addColumn<bool>("tableBefore");  // a version table holding 2.1
        QTest::addColumn<bool>("changeBefore"); // 密码 already accepts the empty text
        QTest::addColumn<int>("messages");
        QTest::addColumn<QStringList>("versionAfter");
        // An empty versionAfter means the version table exists with no rows, while "<no table>" is
        // what versionRows gives when there is no table.
        QTest::newRow("damaged: version table cannot be created, then the write fails")
            << "damaged" << false << false << 2 << QStringList();
        QTest::newRow("damaged: version write fails, the table is left empty (reads 2.1)")
            << "damaged" << true << false << 1 << QStringList();
        QTest::newRow("read-only: version table cannot be created, then the write fails")
            << "read-only" << false << true << 2 << QStringList{QStringLiteral("<no table>")};
        QTest::newRow("read-only: version write fails")
            << "read-only" << true << true << 1 << QStringList{QStringLiteral("2.1")};
        // This row has one more message than the earlier read-only row because 密码 is left
        // unchanged here, so the layout change also fails and reports its own message.
        QTest::newRow("read-only: table and layout change both fail")
            << "read-only" << false << false << 3 << QStringList{QStringLiteral("<no table>")};
    }
    void versionTableFailures() {
        QFETCH(QString, database);
        QFETCH(bool, tableBefore);
        QFETCH(bool, changeBefore);
        QFETCH(int, messages);
        QFETCH(QStringList, versionAfter);
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        // Writes 2.1 into a version table before the run.
        if (tableBefore)
            KorrinthFixture::setStoredVersion(db, Stored::Text, QStringLiteral("2.1"));
        // Lets 密码 accept empty text ahead of time, so the layout change is already in place before
        // the run.
        if (changeBefore) {
            qv::jet::Connection c =
                qv::jet::Connection::openFile(db, QString::fromLatin1(KorrinthFixture::kPassword));
            c.setAllowZeroLength(QStringLiteral("Table_System"), QStringLiteral("密码"), true);
        }
        // Rows are read while the file is still undamaged and writable.
        const QStringList rowsBefore = KorrinthFixture::userRows(db);
        // Either overwrites the counter page or leaves the owner with read permission only; the
        // override is dropped below so that permission really applies.
        if (database == QLatin1String("damaged"))
            damageCounterPage(db);
        else
            QVERIFY(QFile::setPermissions(db, QFile::ReadOwner));
        // These bytes are taken after the damage or permission change, so the read-only rows can
        // check that nothing was written.
        const QByteArray before = qv::test::readAll(db);

        qv::test::FakeDialogService dialogs;
        Call call;
        {
            // The permission override is given up only inside this block, and the call runs within
            // it.
            qv::test::WithoutPermissionOverride asUser;
            // As root with the override still active, the read-only file could be written, so the
            // case is skipped instead.
            if (::geteuid() == 0 && !asUser.active())
                QSKIP("running as root and unable to give up the permission override");
            call = update(KorrinthFixture::connectionText(db), QStringLiteral("2.2"), db);
        }
        // Write permission is restored before any check, because a failing check returns from the
        // slot.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(call.result, qv::com::kVbTrue);
        QCOMPARE(call.bEnd, qv::com::kVbFalse);
        QStringList texts;
        for (const auto& box : dialogs.shown) {
            texts << box.text;
            QCOMPARE(box.icon, qv::ui::MessageIcon::Critical);
            QCOMPARE(box.title, QStringLiteral("提示"));
        }
        QVERIFY2(texts.size() == messages, qPrintable(texts.join(QLatin1Char('\n'))));
        // The first message must be the engine's own description, not the fallback text.
        QVERIFY(!texts.first().isEmpty() && texts.first() != kFallbackError);
        QCOMPARE(KorrinthFixture::versionRows(db), versionAfter);
        QCOMPARE(KorrinthFixture::userRows(db), rowsBefore);
        // Unchanged bytes are checked only for the read-only file.
        if (database == QLatin1String("read-only"))
            QCOMPARE(qv::test::readAll(db), before);
    }

    // FontStyle 1: the label and every message in Traditional characters; back to Simplified
    // with the next call's 0.
    void traditionalScript() {
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        qv::test::FakeDialogService dialogs;
        qv::test::ProgressWatcher watcher;
        // fontStyle 1 on a new fixture database, which gets upgraded, so the window shows the step
        // label.
        update(KorrinthFixture::connectionText(db), QStringLiteral("2.2"), db,
               QString::fromLatin1(KorrinthFixture::kPassword), 1);
        // The inequality check makes sure the conversion changes the label; otherwise the
        // comparison below would prove nothing.
        const QString traditionalLabel = qv::script::ToTraditional(kStepLabel);
        QVERIFY(traditionalLabel != kStepLabel);
        QVERIFY(!watcher.labels.isEmpty());
        for (const QString& label : watcher.labels)
            QCOMPARE(label, traditionalLabel);

        // Software 2.1 against the database that is now 2.2 produces the newer-database warning,
        // this time with style 1.
        const Call newer = update(KorrinthFixture::connectionText(db), QStringLiteral("2.1"), db,
                                  QString::fromLatin1(KorrinthFixture::kPassword), 1);
        QCOMPARE(newer.bEnd, qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), 1);
        const QString simplified = newerWarning(QStringLiteral("2.1"), QStringLiteral("2.2"));
        QVERIFY(dialogs.shown[0].text.startsWith(qv::script::ToTraditional(simplified)));
        // Rules out a warning that was left in Simplified characters.
        QVERIFY(!dialogs.shown[0].text.startsWith(simplified));
        QCOMPARE(dialogs.shown[0].title, qv::script::ToTraditional(QStringLiteral("提示")));

        // clear() drops the earlier messages so the next count covers the third call alone.
        dialogs.clear();
        // With the default fontStyle 0, the same warning comes back in Simplified, so the style
        // does not carry over between calls.
        update(KorrinthFixture::connectionText(db), QStringLiteral("2.1"), db);
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(dialogs.shown[0].text.startsWith(simplified));
    }

    // An engine's description names the database: under either setting only the words around
    // the path change script, and the path is shown as the folder is really spelled.
    void messagesKeepThePath_data() {
        QTest::addColumn<int>("fontStyle");
        QTest::addColumn<QString>("folderName");
        // Each row pairs the folder name with the script opposite to the message words, so
        // converting the whole text would change the path.
        QTest::newRow("Traditional words, Simplified folder") << 1 << QStringLiteral("备份资料");
        QTest::newRow("Simplified words, Traditional folder") << 0 << QStringLiteral("備份資料");
    }
    void messagesKeepThePath() {
        QFETCH(int, fontStyle);
        QFETCH(QString, folderName);
        qv::test::TempFolder folder;
        QVERIFY(QDir(folder.path()).mkdir(folderName));
        const QString db = folder.file(folderName + QStringLiteral("/QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        // The damaged counter page makes the run's inserts fail, so the engine shows descriptions
        // that name the file.
        damageCounterPage(db);
        qv::test::FakeDialogService dialogs;
        update(KorrinthFixture::connectionText(db), QStringLiteral("2.2"), db,
               QString::fromLatin1(KorrinthFixture::kPassword), qint16(fontStyle));
        QVERIFY(!dialogs.shown.isEmpty());
        // The expected opening of every message; the row's fontStyle decides which script it is
        // compared in.
        const QString words = QStringLiteral("数据库“");
        for (const auto& box : dialogs.shown) {
            // The full path, folder name included, must appear as spelled.
            QVERIFY2(box.text.contains(db), qPrintable(box.text));
            QVERIFY2(box.text.startsWith(fontStyle == 1 ? qv::script::ToTraditional(words) : words),
                     qPrintable(box.text));
        }
    }

    // BEnd may be left out, and is never set back to false.
    void endFlagOptionalAndSticky() {
        qv::test::TempFolder folder;
        const QString db = folder.file(QStringLiteral("QvBackupDatabase.mdb"));
        KorrinthFixture::createDatabase(db);
        KorrinthFixture::setStoredVersion(db, Stored::Text, QStringLiteral("2.2"));
        qv::test::FakeDialogService dialogs;
        ComPtr<IDbUpdate> object;
        *object.out() = KorrinthFixture::createDbUpdate();
        QVERIFY(object);
        QString cn = KorrinthFixture::connectionText(db);
        QString ver = QStringLiteral("2.1");
        QString path = db;
        QString pwd = QString::fromLatin1(KorrinthFixture::kPassword);
        VbBool result = 0;
        // nullptr for BEnd must be accepted; the newer-database warning still appears exactly
        // once.
        QVERIFY(
            qv::com::succeeded(object->UpdateDatabase(cn, ver, path, pwd, 0, nullptr, &result)));
        QCOMPARE(result, qv::com::kVbTrue);
        QCOMPARE(dialogs.shown.size(), 1);

        // bEnd starts true, and this run has nothing to do, so the flag must still be true
        // afterwards.
        VbBool bEnd = qv::com::kVbTrue;
        ver = QStringLiteral("2.2");
        QVERIFY(qv::com::succeeded(object->UpdateDatabase(cn, ver, path, pwd, 0, &bEnd, &result)));
        QCOMPARE(bEnd, qv::com::kVbTrue);
    }
};

QTEST_MAIN(TestUpdateDatabase)
#include "test_updatedatabase.moc"
