/*
 * Checks where the job database lives and how a private copy is seeded. JobDataFolder and
 * MakeJobDataFolder must choose between the program folder and a folder under the XDG data home,
 * or under HOME when that is unset. SeedJobDatabase must copy the shipped database there once and
 * never overwrite the user's copy. init builds, in a fresh TempFolder, a program folder holding a
 * read-only shipped database, points HOME into the TempFolder and unsets XDG_DATA_HOME. cleanup
 * restores both variables and the program folder's write bit.
 */
#include "FakeDialogService.h"
#include "JobDatabaseFixture.h"
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"
#include "backup/data/JobDataFolder.h"
#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qv;

namespace {

// Read and enter for everyone and write for no one; adding QFile::WriteOwner makes a folder
// writable for its owner.
const auto kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                       QFile::ReadOther | QFile::ExeOther;

// Permission bits of `path`, or -1 when stat fails, e.g. 0700 for a folder only its owner may use.
int modeOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Where the job database lives: beside a program the user may write (portable), in the user's
// data folder for an installed one, seeded there from the shipped database.
class DataFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void databaseFollowsTheProgramFolder_data();
    void databaseFollowsTheProgramFolder();
    void firstStartSeedsAPrivateCopy();
    void laterStartsKeepTheUsersCopy();
    void nothingShippedLeavesNothingBehind();

private:
    std::unique_ptr<test::TempFolder> temp_;
    QByteArray savedData_, savedHome_;
    QString program() const { return temp_->file("opt/quorvel"); }
    QString data() const { return temp_->file("home/.local/share/Quorvel"); }
};

void DataFolderTest::init() {
    temp_ = std::make_unique<test::TempFolder>();
    // qgetenv gives a null QByteArray for an unset variable, which cleanup uses to unset it again.
    savedData_ = qgetenv("XDG_DATA_HOME");
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", temp_->file("home").toUtf8());
    qunsetenv("XDG_DATA_HOME");
    QVERIFY(QDir().mkpath(program()));
    test::makeJobDatabase(program() + "/QvBackupDatabase.mdb");
    QFile::setPermissions(program() + "/QvBackupDatabase.mdb", kReadOnly);
}

void DataFolderTest::cleanup() {
    // Gives the owner's write bit back to the program folder, which several tests take away.
    QFile::setPermissions(program(), kReadOnly | QFile::WriteOwner);
    SetProgramFolder({});
    qputenv("HOME", savedHome_);
    if (savedData_.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData_);
    temp_.reset();
}

void DataFolderTest::databaseFollowsTheProgramFolder_data() {
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<QString>("dataHome"); // XDG_DATA_HOME, "@" the test's folder; "-" unset
    QTest::addColumn<QString>("expected");
    QTest::newRow("portable folder: beside the program") << true << "-"
                                                         << "@/opt/quorvel";
    QTest::newRow("portable folder, data home set: still beside the program")
        << true << "@/xdg-data"
        << "@/opt/quorvel";
    QTest::newRow("installed folder: the user's data folder") << false << "-"
                                                              << "@/home/.local/share/Quorvel";
    QTest::newRow("installed folder, data home set") << false << "@/xdg-data"
                                                     << "@/xdg-data/Quorvel";
    QTest::newRow("installed folder, relative data home is ignored")
        << false << "share"
        << "@/home/.local/share/Quorvel";
}

// "@" stands for the TempFolder path. The relative "share" row has none, so it is set as is and
// must be ignored in favour of the HOME default.
void DataFolderTest::databaseFollowsTheProgramFolder() {
    QFETCH(bool, programWritable);
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);
    const QString at = temp_->path();
    if (dataHome != "-")
        qputenv("XDG_DATA_HOME", dataHome.replace("@", at).toUtf8());
    QFile::setPermissions(program(), programWritable ? kReadOnly | QFile::WriteOwner : kReadOnly);
    SetProgramFolder(program());
    test::WithoutPermissionOverride asUser;
    // The guard must take effect; as root the write-permission checks would otherwise always pass.
    QVERIFY(asUser.active());
    expected.replace("@", at);
    QCOMPARE(JobDataFolder(program()), expected);
    GetConnectionString();
    QCOMPARE(DatabasePath(), expected + "/QvBackupDatabase.mdb");
    QCOMPARE(MakeJobDataFolder(program()), expected);
    QVERIFY(QFileInfo(expected).isDir());
    // A data folder made for an installed program must be private to its owner.
    if (!programWritable)
        QCOMPARE(modeOf(expected), 0700);
}

// With a read-only program folder, seeding copies the shipped database to the data folder with
// mode 0600. The following start-up then compacts it and writes a job there without any message,
// while the program folder stays exactly as shipped.
void DataFolderTest::firstStartSeedsAPrivateCopy() {
    test::FakeDialogService dialogs;
    const QByteArray shipped = test::readAll(program() + "/QvBackupDatabase.mdb");
    QFile::setPermissions(program(), kReadOnly);
    SetProgramFolder(program());
    {
        test::WithoutPermissionOverride asUser;
        QVERIFY(asUser.active());
        QString why;
        QVERIFY2(SeedJobDatabase(program(), &why), qPrintable(why));
        QCOMPARE(modeOf(data() + "/QvBackupDatabase.mdb"), 0600);
        // The start-up that follows: compaction in the data folder, then the job list.
        const QString cn = GetConnectionString();
        CompactJobDatabase(DatabasePath(), DatabasePassword());
        OptionDba dba;
        QVERIFY(dba.Execute("insert into Table_Files (文件名) values ('x')", cn));
        QCOMPARE(dba.ExecuteValue("select count(*) from Table_Files", cn).toInt(), 1);
    }
    QVERIFY(dialogs.shown.isEmpty());
    const QString copy = data() + "/QvBackupDatabase.mdb";
    QCOMPARE(DatabasePath(), copy);
    QCOMPARE(modeOf(data()), 0700);
    QCOMPARE(QDir(data()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"QvBackupDatabase.mdb"});
    // The program folder is as it was shipped.
    QCOMPARE(test::readAll(program() + "/QvBackupDatabase.mdb"), shipped);
    QCOMPARE(QDir(program()).entryList(QDir::Files), QStringList{"QvBackupDatabase.mdb"});
}

// An existing copy, even one that is not a database, is kept byte for byte and seeding still
// reports success.
void DataFolderTest::laterStartsKeepTheUsersCopy() {
    QFile::setPermissions(program(), kReadOnly);
    QVERIFY(QDir().mkpath(data()));
    const QByteArray mine = "the user's own jobs";
    temp_->write("home/.local/share/Quorvel/QvBackupDatabase.mdb", mine);
    test::WithoutPermissionOverride asUser;
    QVERIFY(SeedJobDatabase(program()));
    QCOMPARE(test::readAll(data() + "/QvBackupDatabase.mdb"), mine);
}

// With nothing shipped, seeding fails, gives the missing shipped path as its reason, and leaves no
// file in the data folder.
void DataFolderTest::nothingShippedLeavesNothingBehind() {
    QFile::setPermissions(program(), kReadOnly | QFile::WriteOwner);
    QVERIFY(QFile::remove(program() + "/QvBackupDatabase.mdb"));
    QFile::setPermissions(program(), kReadOnly);
    test::WithoutPermissionOverride asUser;
    QString why;
    QVERIFY(!SeedJobDatabase(program(), &why));
    QVERIFY2(why.contains(program() + "/QvBackupDatabase.mdb"), qPrintable(why));
    QCOMPARE(QDir(data()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "test_datafolder.moc"
