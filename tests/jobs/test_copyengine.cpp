// One job run end to end through the copy engine, and every way it can fail.
#include "backup/jobs/CopyEngine.h"
#include "platform/ui/PathRules.h"

#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "ProgressHost.h"
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"
#include "platform/ui/SystemErrorText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using qv::CopyEngine;
using qv::test::FakeDialogService;
using qv::test::ProgressHost;
using qv::test::TempFolder;
using qv::test::WithoutPermissionOverride;

namespace {

// Drives CopyEngine::GoCopyFile against real files in a TempFolder. FakeDialogService catches
// every message box, and ProgressHost records the progress values and the state of the progress
// frame. Each test builds a source and any older backup, runs one copy, and then checks three
// things together: the dialogs shown (none on success, exactly one on failure), the bytes at the
// target and at any previous backup, and that no temporary copy named .qvbackup-* is left. The
// clock is pinned to kMoment so that stamped names are predictable, and a PrivateRegistry is held
// for the whole test case.
const QDateTime kMoment(QDate(2009, 3, 15), QTime(14, 7, 9));
// The stamp the engine inserts for kMoment has the month and day unpadded and the hours, minutes
// and seconds padded and joined by underscores. It goes before the extension, or at the end of a
// name that has none.
const QString kStamp = QStringLiteral("2009-3-15 14_07_09");

// Each byte is derived from its index, and seed changes the content for the same size, so a copy
// that is short, shifted or stale compares unequal. The i / 509 term keeps the sequence from
// repeating every 256 bytes.
QByteArray pattern(qint64 size, int seed = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + i / 509) & 0xff);
    return bytes;
}

// The tests compare against the text this helper gives for an errno, not against a
// platform-specific literal.
QString systemText(int err) {
    return qv::ui::SystemErrorText(err);
}

// Temporary copies left anywhere below the folder.
QStringList leftovers(const QString& folder) {
    QStringList found;
    // Hidden is needed because the temporary names start with a dot; System also lists entries
    // such as broken symbolic links.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1String(".qvbackup-")))
            found << path;
    }
    return found;
}

// While alive, files this process writes can't grow beyond `bytes`, as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of killing the
    // test process. Only the soft limit is lowered, and the old limits are kept for restoring.
    // active_ is false when setrlimit fails.
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // The saved limit is put back before the old signal handler, so no write happens under the
    // lowered limit without SIGXFSZ being ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Not copyable, so the limits and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace

class TestCopyEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No path-check component here: the engine's own folder chain is what these tests see.
    void initTestCase() { registry_ = std::make_unique<qv::test::PrivateRegistry>(); }
    void cleanupTestCase() { registry_.reset(); }
    void runsJob_data();
    void runsJob();
    void sameSecondTwiceLeavesOneStampedCopy();
    void refusedTarget_data();
    void refusedTarget();
    void failedCopy_data();
    void failedCopy();
    void sameFileIsLeftIntact_data();
    void sameFileIsLeftIntact();
    void unreadableSource();
    void sourceShrinkingWhileCopied();
    void fullDisk();

private:
    std::unique_ptr<qv::test::PrivateRegistry> registry_;
};

// targetText is what the user typed and can carry trailing spaces. written is where the copy must
// land: trimmed and, for any mode other than exactly True after trimming, with kStamp inserted.
void TestCopyEngine::runsJob_data() {
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("targetText"); // relative to the temporary folder
    QTest::addColumn<QString>("overwrite");
    QTest::addColumn<QString>("written"); // the file the run must write
    QTest::addColumn<bool>("oldTarget");  // an older file at the target path beforehand
    QTest::newRow("overwrite replaces the old target") << "data.mdb"
                                                       << "bak/data.mdb"
                                                       << "True"
                                                       << "bak/data.mdb" << true;
    QTest::newRow("overwrite with spaces around True") << "data.mdb"
                                                       << "bak/data.mdb"
                                                       << "  True "
                                                       << "bak/data.mdb" << true;
    QTest::newRow("stamped copy in new nested folders")
        << "data.mdb"
        << "bak/2009/03/data.mdb"
        << "False"
        << "bak/2009/03/data" + kStamp + ".mdb" << false;
    QTest::newRow("stamped copy leaves the unstamped file alone")
        << "data.mdb"
        << "bak/data.mdb"
        << "False"
        << "bak/data" + kStamp + ".mdb" << true;
    QTest::newRow("unknown mode text means stamped") << "data.mdb"
                                                     << "bak/data.mdb"
                                                     << "true"
                                                     << "bak/data" + kStamp + ".mdb" << false;
    QTest::newRow("no extension: stamp at the end") << "notes"
                                                    << "bak/notes"
                                                    << "False"
                                                    << "bak/notes" + kStamp << false;
    QTest::newRow("spaces, quotes and CJK in both paths") << "my docs/it's 数据.mdb"
                                                          << "备份 目录/o'brien 副本.mdb"
                                                          << "True"
                                                          << "备份 目录/o'brien 副本.mdb" << true;
    QTest::newRow("same, stamped") << "my docs/it's 数据.mdb"
                                   << "备份 目录/o'brien 副本.mdb"
                                   << "False"
                                   << "备份 目录/o'brien 副本" + kStamp + ".mdb" << false;
    QTest::newRow("target trimmed") << "data.mdb"
                                    << "bak/data.mdb   "
                                    << "True"
                                    << "bak/data.mdb" << false;
}

// Runs one copy per row. It checks that GoCopyFile rewrote target to the path it actually wrote,
// that the bytes match, and that progress came as 34, 68, 100. Those are 3000 bytes in 1024-byte
// chunks: 1024 and 2048 of 3000 are about 34.1% and 68.3%.
void TestCopyEngine::runsJob() {
    QFETCH(QString, sourceName);
    QFETCH(QString, targetText);
    QFETCH(QString, overwrite);
    QFETCH(QString, written);
    QFETCH(bool, oldTarget);
    FakeDialogService dialogs;
    TempFolder temp;
    const QByteArray bytes = pattern(3000);
    QString source = temp.write(sourceName, bytes);
    const QString old = temp.path() + "/bak/data.mdb";
    // For stamped rows the older file sits at the unstamped path, which the run must leave alone;
    // otherwise it sits at the path the run must overwrite.
    if (oldTarget)
        temp.write(written.contains(kStamp) ? QStringLiteral("bak/data.mdb") : written,
                   "an older, longer backup of the same file, which must be replaced");

    ProgressHost host;
    CopyEngine engine(&host);
    engine.setClock([] { return kMoment; });
    QString target = temp.path() + "/" + targetText;
    // GoCopyFile takes target by reference and rewrites it; the comparison below depends on that.
    engine.GoCopyFile(source, target, overwrite);

    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QCOMPARE(target, temp.path() + "/" + written);
    QCOMPARE(qv::test::readAll(target), bytes);
    QCOMPARE(host.values, (QList<int>{34, 68, 100}));
    QVERIFY(host.frame()->isHidden());
    QVERIFY(!engine.isRunning());
    // A stamped run must leave the older unstamped backup as it was.
    if (oldTarget && written.contains(kStamp))
        QVERIFY(qv::test::readAll(old).startsWith("an older"));
    QCOMPARE(leftovers(temp.path()), QStringList());
}

// Two stamped runs in the same second produce the same name. The second run must replace the first
// copy, and bak must end with that single file and no temporary copy; Hidden makes temporary
// copies visible to entryList.
void TestCopyEngine::sameSecondTwiceLeavesOneStampedCopy() {
    FakeDialogService dialogs;
    TempFolder temp;
    QString source = temp.write("data.mdb", pattern(100));
    CopyEngine engine;
    engine.setClock([] { return kMoment; });
    for (int run = 0; run < 2; ++run) {
        // The second run copies different bytes, so the final content shows which copy won.
        if (run == 1)
            temp.write("data.mdb", pattern(200, 1));
        // Rebuilt on every run because GoCopyFile rewrites it to the stamped path.
        QString target = temp.file("bak/data.mdb");
        engine.GoCopyFile(source, target, QStringLiteral("False"));
    }
    QCOMPARE(QDir(temp.file("bak")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"data" + kStamp + ".mdb"});
    QCOMPARE(qv::test::readAll(temp.file("bak/data" + kStamp + ".mdb")), pattern(200, 1));
    QVERIFY(dialogs.shown.isEmpty());
}

// Both targets are refused by the Windows path rules before anything is written: a drive letter
// with no slash after it, and a colon inside a file name.
void TestCopyEngine::refusedTarget_data() {
    QTest::addColumn<QString>("target"); // "@" stands for the temporary folder
    QTest::newRow("drive-relative C:data.mdb") << "C:data.mdb";
    QTest::newRow("colon in the file name") << "@/bak/C:data.mdb";
}

void TestCopyEngine::refusedTarget() {
    QFETCH(QString, target);
    // The colon rule belongs to the Windows path rules.
    qv::paths::setPathRules(qv::paths::PathRules::Windows);
    // Restores the platform rules on every exit, including the early return a failing QCOMPARE
    // makes, so later tests do not run under Windows rules.
    struct Restore {
        ~Restore() { qv::paths::setPathRules(qv::paths::platformPathRules()); }
    } restore;
    FakeDialogService dialogs;
    TempFolder temp;
    QString source = temp.write("data.mdb", pattern(10));
    target.replace(QLatin1Char('@'), temp.path());
    ProgressHost host;
    CopyEngine engine(&host);
    engine.GoCopyFile(source, target, QStringLiteral("True"));

    // A refused target gives one notice with its own text and title and reports no progress. No
    // folder or file is made: only the source remains, and nothing named C:data.mdb appears in the
    // working directory.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("备份目标路径为非法字符串！"));
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Exclamation);
    QVERIFY(host.values.isEmpty());
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"data.mdb"});
    QVERIFY(!QFile::exists(QStringLiteral("C:data.mdb")));
}

// reportedPath is the path the message must name: the source when it can't be read, the target
// when it can't be written.
void TestCopyEngine::failedCopy_data() {
    QTest::addColumn<QString>("source");       // relative to the temporary folder
    QTest::addColumn<QString>("target");       // relative to the temporary folder
    QTest::addColumn<QString>("reportedPath"); // the path the message names
    QTest::addColumn<int>("reason");           // the errno whose description it carries
    QTest::newRow("source missing") << "missing.mdb"
                                    << "bak/data.mdb"
                                    << "missing.mdb" << ENOENT;
    QTest::newRow("source is a folder") << "folder"
                                        << "bak/data.mdb"
                                        << "folder" << EISDIR;
    // blocker already exists as a file, so the folder for the target can't be created below it.
    QTest::newRow("target folder blocked by a file") << "data.mdb"
                                                     << "blocker/data.mdb"
                                                     << "blocker/data.mdb" << ENOTDIR;
    QTest::newRow("target is a folder") << "data.mdb"
                                        << "bak/data.mdb/"
                                        << "bak/data.mdb/" << EISDIR;
}

void TestCopyEngine::failedCopy() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, reportedPath);
    QFETCH(int, reason);
    FakeDialogService dialogs;
    TempFolder temp;
    temp.write("data.mdb", pattern(3000));
    // Every row starts from the same tree: a source, a file where a folder is expected, a folder
    // used as a source, and a previous backup at bak/data.mdb.
    temp.write("blocker", "a file where a folder should be");
    temp.write("folder/inside", "x");
    const QString old = temp.write("bak/data.mdb", "the previous backup");

    ProgressHost host;
    CopyEngine engine(&host);
    QString sourcePath = temp.path() + "/" + source;
    QString targetPath = temp.path() + "/" + target;
    // For the folder row, the previous backup is removed and bak/data.mdb becomes a folder holding
    // sub. The trailing slash only marks the row; it is chopped from both the path passed and the
    // path expected in the message.
    if (target.endsWith('/')) {
        // A folder stands where the backup file should go.
        QFile::remove(old);
        QVERIFY(QDir().mkpath(temp.path() + "/" + target + "sub"));
        targetPath.chop(1);
        reportedPath.chop(1);
    }
    engine.GoCopyFile(sourcePath, targetPath, QStringLiteral("True"));

    // Every failure here gives exactly one box. Its title differs from the refused-target notice,
    // it names the path and carries the system text for the errno, and no progress value is
    // reported.
    QCOMPARE(dialogs.shown.size(), 1);
    const auto& box = dialogs.shown[0];
    QCOMPARE(box.title, QStringLiteral("错误提示"));
    QCOMPARE(box.icon, qv::ui::MessageIcon::Exclamation);
    QVERIFY2(box.text.contains(temp.path() + "/" + reportedPath), qPrintable(box.text));
    QVERIFY2(box.text.contains(systemText(reason)), qPrintable(box.text));
    QVERIFY(host.frame()->isHidden());
    QVERIFY(host.values.isEmpty());
    QVERIFY(!engine.isRunning());
    // Whatever failed, the previous backup (or the folder standing in its place) and the blocker
    // file stay as they were.
    if (!target.endsWith('/'))
        QCOMPARE(qv::test::readAll(old), QByteArray("the previous backup"));
    else
        QVERIFY(QFileInfo(temp.path() + "/" + target + "sub").isDir());
    QCOMPARE(qv::test::readAll(temp.file("blocker")),
             QByteArray("a file where a folder should be"));
    QCOMPARE(leftovers(temp.path()), QStringList());
}

// Three ways for the target to name the source file itself. The test checks that the source bytes
// are unchanged and that a message names the source.
void TestCopyEngine::sameFileIsLeftIntact_data() {
    QTest::addColumn<QString>("link"); // how the target names the source
    QTest::newRow("same path") << "";
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("hard link") << "hardlink";
}

void TestCopyEngine::sameFileIsLeftIntact() {
    QFETCH(QString, link);
    FakeDialogService dialogs;
    TempFolder temp;
    const QByteArray bytes = pattern(5000);
    QString source = temp.write("data.mdb", bytes);
    QString target = source;
    if (!link.isEmpty()) {
        target = temp.file("bak/data.mdb");
        QDir().mkpath(temp.file("bak"));
        const QByteArray from = QFile::encodeName(source);
        const QByteArray to = QFile::encodeName(target);
        // The test stops here if the link can't be made, since the row would otherwise copy to an
        // ordinary new file.
        QCOMPARE(link == "symlink" ? ::symlink(from.constData(), to.constData())
                                   : ::link(from.constData(), to.constData()),
                 0);
    }
    ProgressHost host;
    CopyEngine engine(&host);
    engine.GoCopyFile(source, target, QStringLiteral("True"));

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误提示"));
    QVERIFY2(dialogs.shown[0].text.contains(source), qPrintable(dialogs.shown[0].text));
    QCOMPARE(qv::test::readAll(source), bytes);
    QVERIFY(host.frame()->isHidden());
    QCOMPARE(leftovers(temp.path()), QStringList());
}

void TestCopyEngine::unreadableSource() {
    FakeDialogService dialogs;
    TempFolder temp;
    QString source = temp.write("data.mdb", pattern(3000));
    // Owner write only: the owner loses read permission, so opening the source is refused with
    // EACCES.
    QVERIFY(QFile::setPermissions(source, QFileDevice::WriteOwner));
    const QString old = temp.write("bak/data.mdb", "the previous backup");
    QString target = old;
    {
        // Root ignores file permissions, so the copy runs with that override dropped. The engine
        // is scoped inside this block so it is destroyed before the override returns.
        WithoutPermissionOverride asUser;
        if (geteuid() == 0 && !asUser.active())
            QSKIP("running as root and unable to give up the permission override");
        // Built without a progress host.
        CopyEngine engine;
        engine.GoCopyFile(source, target, QStringLiteral("True"));
    }
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误提示"));
    QVERIFY2(dialogs.shown[0].text.contains(source), qPrintable(dialogs.shown[0].text));
    QVERIFY2(dialogs.shown[0].text.contains(systemText(EACCES)), qPrintable(dialogs.shown[0].text));
    QCOMPARE(qv::test::readAll(old), QByteArray("the previous backup"));
    QCOMPARE(leftovers(temp.path()), QStringList());
}

void TestCopyEngine::sourceShrinkingWhileCopied() {
    FakeDialogService dialogs;
    TempFolder temp;
    // Larger than one I/O block, so the copy is still running at its first progress step.
    QString source = temp.file("data.mdb");
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize fills the file with zero bytes, so after shrinking the expected backup is 4096
        // zero bytes.
        QVERIFY(file.resize(3 << 20));
    }
    const QString old = temp.write("bak/data.mdb", "the previous backup");
    QString target = old;
    ProgressHost host;
    bool shrunk = false;
    // Shrinks the source once, at the first progress value. If the resize fails, shrunk stays
    // false, so it is tried again at the next value and checked below.
    host.onValue = [&](int) {
        if (!shrunk)
            shrunk = QFile::resize(source, 4096);
    };
    CopyEngine engine(&host);
    engine.GoCopyFile(source, target, QStringLiteral("True"));

    // The copy notices the change and copies the file again as it now is.
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QVERIFY(shrunk);
    // Only the 4096 bytes left are in the backup, not the 3 MiB first seen.
    QCOMPARE(qv::test::readAll(old), QByteArray(4096, '\0'));
    QVERIFY(host.frame()->isHidden());
    QCOMPARE(leftovers(temp.path()), QStringList());
}

// A 256 KiB source meets a 64 KiB file size limit, so writing the copy fails with EFBIG partway
// through. The message must name the target, the previous backup must survive, and no temporary
// copy may be left.
void TestCopyEngine::fullDisk() {
    FakeDialogService dialogs;
    TempFolder temp;
    QString source = temp.write("data.mdb", pattern(256 * 1024));
    const QString old = temp.write("bak/data.mdb", "the previous backup");
    QString target = old;
    ProgressHost host;
    {
        // Declared before the engine, so the engine is destroyed while the limit still holds.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.active());
        CopyEngine engine(&host);
        engine.GoCopyFile(source, target, QStringLiteral("True"));
    }
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误提示"));
    QVERIFY2(dialogs.shown[0].text.contains(old), qPrintable(dialogs.shown[0].text));
    QVERIFY2(dialogs.shown[0].text.contains(systemText(EFBIG)), qPrintable(dialogs.shown[0].text));
    QVERIFY(host.frame()->isHidden());
    QCOMPARE(qv::test::readAll(old), QByteArray("the previous backup"));
    QCOMPARE(leftovers(temp.path()), QStringList());
}

QTEST_MAIN(TestCopyEngine)
#include "test_copyengine.moc"
