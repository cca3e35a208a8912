#include "FakeDialogService.h"
#include "JobDatabaseFixture.h"
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"
#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"

#include <QDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::TempFolder;

class CompactionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compactsInPlace_data();
    void compactsInPlace();
    void failuresAreShownAndStartUpGoesOn_data();
    void failuresAreShownAndStartUpGoesOn();
    void folderWithoutWriteRight();
};

void CompactionTest::compactsInPlace_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain folder") << "prog";
    QTest::newRow("dots and spaces in the folder names") << "my.app v2.1/Program Files";
}

void CompactionTest::compactsInPlace() {
    QFETCH(QString, folder);
    TempFolder dir;
    FakeDialogService dialogs;
    const QString programFolder = dir.file(folder);
    QVERIFY(QDir().mkpath(programFolder));
    SetProgramFolder(programFolder);
    GetConnectionString();
    qv::test::makeJobDatabase(DatabasePath());
    {
        jet::Connection c = jet::Connection::open(GetConnectionString());
        c.execute("begin");
        for (int i = 0; i < 100; ++i)
            c.execute(
                QStringLiteral("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,"
                               "覆盖方式) values('f%1','/s/f%1','b','/t/b',%1,1)")
                    .arg(i + 1));
        c.execute("commit");
        c.execute("delete * from Table_Files where 序号>10");
    }
    const qint64 before = QFileInfo(DatabasePath()).size();
    CompactJobDatabase(DatabasePath(), DatabasePassword());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QVERIFY(!QFile::exists(programFolder + "/tempData.mdb"));
    QVERIFY(QFileInfo(DatabasePath()).size() < before);
    jet::Connection c = jet::Connection::open(GetConnectionString());
    QCOMPARE(c.value("select count(*) from Table_Files").toInt(), 10);
    QCOMPARE(c.value("select 路径 from Table_Files where 序号=7").toString(),
             QStringLiteral("/s/f7"));
    QCOMPARE(QDir(programFolder).entryList(QDir::Files), QStringList({"QvBackupDatabase.mdb"}));
    SetProgramFolder(QString());
}

void CompactionTest::failuresAreShownAndStartUpGoesOn_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("database file missing") << "missing" << QStringLiteral("找不到");
    QTest::newRow("tempData.mdb left over") << "leftover"
                                            << "tempData.mdb";
    QTest::newRow("file in use") << "inuse" << QStringLiteral("使用");
    QTest::newRow("wrong password") << "password" << QStringLiteral("密码");
    QTest::newRow("not a database") << "random" << QStringLiteral("数据库");
    QTest::newRow("truncated database") << "truncated" << QStringLiteral("数据库");
}

void CompactionTest::failuresAreShownAndStartUpGoesOn() {
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    TempFolder dir;
    FakeDialogService dialogs;
    SetProgramFolder(dir.path());
    GetConnectionString();
    const QString db = DatabasePath();
    qv::test::makeJobDatabase(db);
    QString password = DatabasePassword();
    std::unique_ptr<jet::Connection> holder;
    if (setup == "missing") {
        QFile::remove(db);
    } else if (setup == "leftover") {
        dir.write("tempData.mdb", "from an earlier run");
    } else if (setup == "inuse") {
        holder = std::make_unique<jet::Connection>(jet::Connection::open(GetConnectionString()));
    } else if (setup == "password") {
        password = "0000";
    } else if (setup == "random") {
        QFile::remove(db);
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        dir.write("QvBackupDatabase.mdb", bytes);
    } else if (setup == "truncated") {
        const QByteArray whole = qv::test::readAll(db);
        QFile::remove(db);
        dir.write("QvBackupDatabase.mdb", whole.left(whole.size() / 2 + 10));
    }
    const QByteArray before = qv::test::readAll(db);
    const QByteArray tempBefore = qv::test::readAll(dir.file("tempData.mdb"));

    CompactJobDatabase(db, password);

    QCOMPARE(dialogs.shown.size(), 1);
    const ui::MessageBoxRequest box = dialogs.shown.first();
    QVERIFY2(box.text.contains(expected), qPrintable(box.text));
    QCOMPARE(box.title, QStringLiteral("Quorvel"));
    QCOMPARE(box.icon, ui::MessageIcon::Critical);
    QCOMPARE(box.buttons, ui::MessageButtons::Ok);
    QCOMPARE(QFile::exists(db), setup != "missing"); // never created, never removed
    QCOMPARE(qv::test::readAll(db), before);
    QCOMPARE(qv::test::readAll(dir.file("tempData.mdb")), tempBefore);
    if (setup == "inuse") {
        QCOMPARE(holder->value("select [ID] from Table_System").toString(), QStringLiteral("555"));
        holder.reset();
    }
    SetProgramFolder(QString());
}

void CompactionTest::folderWithoutWriteRight() {
    TempFolder dir;
    FakeDialogService dialogs;
    const QString folder = dir.file("locked");
    QVERIFY(QDir().mkpath(folder));
    const QString db = folder + "/QvBackupDatabase.mdb";
    qv::test::makeJobDatabase(db);
    const QByteArray before = qv::test::readAll(db);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        qv::test::WithoutPermissionOverride asUser;
        if (::geteuid() == 0 && !asUser.active()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("running as root and unable to give up the permission override");
        }
        CompactJobDatabase(db, "3846");
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown.first().text.contains("tempData.mdb"));
    QCOMPARE(dialogs.shown.first().title, QStringLiteral("Quorvel"));
    QCOMPARE(qv::test::readAll(db), before);
    QVERIFY(!QFile::exists(folder + "/tempData.mdb"));
}

QTEST_MAIN(CompactionTest)
#include "test_compaction.moc"
