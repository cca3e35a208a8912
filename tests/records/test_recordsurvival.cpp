// The program's own tables (run records, run state, kept copies) come through everything that
// rewrites the job database: the start-up compaction, the layout upgrade and a password change,
// each done by the real engine and the real upgrade component.
#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "RecordsFixture.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/KeepCopiesTable.h"
#include "backup/data/RunRecordTable.h"
#include "platform/com/interfaces/DbUpdate.h"
#include "platform/jet/Connection.h"
#include "platform/jet/ConnectionText.h"
#include "tests/data/JobDatabaseFixture.h"

#include <QTest>

using qv::RunKind;
using qv::RunRecordTable;
using qv::com::ComPtr;
using qv::com::IDbUpdate;
using qv::test::RecordsFixture;

namespace {

// Creates the upgrade component through the component factory and hands the made pointer to the
// ComPtr's out slot, so the ComPtr holds the reference that creation returned; if creation fails,
// the ComPtr stays empty, which is why callers check it with QVERIFY.
ComPtr<IDbUpdate> dbUpdate() {
    ComPtr<IDbUpdate> object;
    void* made = nullptr;
    if (qv::com::succeeded(
            qv::com::CreateInstance(qv::com::clsidDbUpdate(), qv::com::iidDbUpdate(), &made)))
        *object.out() = static_cast<IDbUpdate*>(made);
    return object;
}

// What the program's tables hold, rendered row by row.
QStringList ownRows(const QString& database, const QString& password) {
    // Opens the file with the password given, so a database whose password changed can only be
    // read here with the new one.
    auto c = qv::jet::Connection::openFile(database, password);
    QStringList rows;
    // Each table is read in the order of its key, so two renderings of the same contents compare
    // equal line by line in the same order.
    for (const char* sql :
         {"select [ID],[序号],[文件名],[备份文件],[开始时间],[用时],[字节数],[成功],[错误信息],"
          "[方式] from Table_RunRecords order by [ID]",
          "select * from Table_RunState order by [序号]",
          "select * from Table_KeepCopies order by [序号]"}) {
        qv::jet::Cursor cursor = c.query(QString::fromUtf8(sql));
        while (cursor.next()) {
            QStringList fields;
            for (int i = 0; i < cursor.fieldCount(); ++i)
                fields << (cursor.isNull(i) ? QStringLiteral("<null>") : cursor.text(i));
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Writes three records for jobs 1 and 2 and a keep-copies value for job 2, which gives the 3 + 2 +
// 1 rows the compaction test counts. A failing QVERIFY here returns only from this helper, but
// QtTest still marks the test failed.
void fillOwnTables() {
    QVERIFY(RunRecordTable::write(RecordsFixture::run(1, true, 90)));
    QVERIFY(RunRecordTable::write(
        RecordsFixture::run(2, false, 60, RunKind::CatchUp, QStringLiteral("磁盘已满"))));
    QVERIFY(RunRecordTable::write(RecordsFixture::run(1, true, 30, RunKind::Manual)));
    QVERIFY(qv::KeepCopiesTable::write(2, 5));
}

} // namespace

class TestRecordSurvival : public QObject {
    Q_OBJECT

private:
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    // The library has to be registered before dbUpdate() can create the upgrade component.
    void initTestCase() {
        QVERIFY(qv::test::runRegistrationTool(qEnvironmentVariable("QV_PROGRAM_DIR") +
                                              QStringLiteral("/libKorrinth.so")));
    }

    void compaction() {
        RecordsFixture program;
        fillOwnTables();
        const QStringList before = ownRows(program.database(), "3846");
        // Three run records, two run-state rows (jobs 1 and 2 each have runs), and one keep-copies
        // row.
        QCOMPARE(before.size(), 3 + 2 + 1);
        qv::test::FakeDialogService dialogs;
        qv::CompactJobDatabase(program.database(), "3846");
        // Any dialog the engine shows counts as a failure, and its texts make up the message.
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        QCOMPARE(ownRows(program.database(), "3846"), before);
        // The key goes on counting up: a new record is newer than every kept one.
        QVERIFY(RunRecordTable::write(RecordsFixture::run(3, true)));
        // read() returns the newest record first, so the record just written comes first.
        QCOMPARE(RunRecordTable::read().first().jobNumber, qint64(3));
    }

    void layoutUpgrade() {
        RecordsFixture program;
        // Back to the shipped layout 2.1, without the version table, with the records in it.
        QFile::remove(program.database());
        // Rebuilds the file from scratch in the older layout before the records are added.
        qv::test::makeJobDatabase(program.database());
        fillOwnTables();
        const QStringList before = ownRows(program.database(), "3846");
        qv::test::FakeDialogService dialogs;
        ComPtr<IDbUpdate> upgrade = dbUpdate();
        QVERIFY(upgrade);
        QString cn = qv::GetConnectionString();
        QString version = QStringLiteral("2.2");
        QString path = program.database();
        QString password = QStringLiteral("3846");
        // Both flags are only out values; the test checks just the call's status and, after it,
        // the version table.
        qv::com::VbBool end = qv::com::kVbFalse;
        qv::com::VbBool result = qv::com::kVbFalse;
        QVERIFY(qv::com::succeeded(
            upgrade->UpdateDatabase(cn, version, path, password, 0, &end, &result)));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        // The version table now exists and holds the target version.
        QCOMPARE(program.value("select bb from backup_rjbb").toString(), QStringLiteral("2.2"));
        QCOMPARE(ownRows(program.database(), "3846"), before);
    }

    void passwordChange_data() {
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("key changed in place") << "新 密码";
        // An empty new password removes the password, so the file is rewritten.
        QTest::newRow("password removed: file rewritten") << "";
    }
    void passwordChange() {
        QFETCH(QString, newPassword);
        RecordsFixture program;
        fillOwnTables();
        const QStringList before = ownRows(program.database(), "3846");
        qv::test::FakeDialogService dialogs;
        ComPtr<IDbUpdate> update = dbUpdate();
        QVERIFY(update);
        QString path = program.database();
        QString oldPwd = QStringLiteral("3846");
        QString newPwd = newPassword;
        qv::com::VbBool result = qv::com::kVbFalse;
        QVERIFY(qv::com::succeeded(update->ModifyDatabasePwd1(path, oldPwd, newPwd, &result)));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        // Opening with the new password proves the contents were carried over and are readable
        // under it.
        QCOMPARE(ownRows(program.database(), newPassword), before);
        // And back, so that the program's own password opens it and writing goes on.
        QString back = QStringLiteral("3846");
        // Set back to "3846" so that the writes below, which are not given a password, can open
        // the file.
        QVERIFY(qv::com::succeeded(update->ModifyDatabasePwd1(path, newPwd, back, &result)));
        QVERIFY(RunRecordTable::write(RecordsFixture::run(9, true)));
        // Three records from fillOwnTables plus the one just written.
        QCOMPARE(RunRecordTable::read().size(), 4);
    }
};

QTEST_MAIN(TestRecordSurvival)
#include "test_recordsurvival.moc"
