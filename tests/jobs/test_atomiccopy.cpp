// The byte copy under a backup: what the backup file looks like afterwards (bytes, mode, owner,
// times), what it leaves behind, and how it fails.
#include "backup/jobs/AtomicCopy.h"

#include "TempFolder.h"
#include "WithoutPermissionOverride.h"
#include "platform/ui/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qv::AtomicCopy;
using qv::test::TempFolder;
using qv::test::WithoutPermissionOverride;

namespace {

// Byte i is (13 i + seed + i / 509) mod 256; the i / 509 term shifts the run every 509 bytes so
// blocks do not repeat every 256. For i = 510, seed 0: 6630 + 1 = 6631, and 6631 & 0xff = 231. A
// different seed gives an old backup contents the new copy can't match.
QByteArray pattern(qint64 size, int seed = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + i / 509) & 0xff);
    return bytes;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// lstat does not follow a link, so a link's own type and mode are reported; a missing path gives
// an all-zero struct.
struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(native(path).constData(), &info);
    return info;
}

void setMode(const QString& path, mode_t mode) {
    QCOMPARE(::chmod(native(path).constData(), mode), 0);
}

// The program's temporary files in a folder.
QStringList temporaries(const QString& folder) {
    // Folders, links and system entries are listed too, so a leftover of any kind named
    // .qvbackup-* shows up.
    return QDir(folder).entryList({QStringLiteral(".qvbackup-*")}, QDir::Files | QDir::Hidden |
                                                                       QDir::System | QDir::Dirs |
                                                                       QDir::NoDotAndDotDot);
}

// Sends the error into a throwaway string when the caller does not ask for it.
bool copy(const QString& source, const QString& target, QString* error = nullptr,
          const qv::CopyProgress& progress = {}) {
    QString ignored;
    return AtomicCopy(source, target, progress, error ? error : &ignored);
}

// A small file system of its own, to meet a full disk for real; needs the right to mount.
class SmallDisk {
public:
    // Mounts a tmpfs of the given size at the folder; without the right to mount, mounted_ stays
    // false and the test skips. MNT_DETACH in the destructor unmounts even while something still
    // holds it.
    SmallDisk(const QString& folder, const char* size) : folder_(native(folder)) {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

} // namespace

class TestAtomicCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsModeAndTime_data();
    void keepsModeAndTime();
    void temporaryFileIsPrivateAndLocked();
    void keepsOwnerAsRoot();
    void groupAsUser_data();
    void groupAsUser();
    void unwritableFolderAsUser();
    void leftovers_data();
    void leftovers();
    void concurrentCopiesIntoOneFolder();
    void fullDisk_data();
    void fullDisk();
    void fileSizeLimitInChild();
    void pseudoFile_data();
    void pseudoFile();
    void pseudoFileWithoutData();
    void sourceChangedWhileCopied_data();
    void sourceChangedWhileCopied();
    void systemTextsAreChinese_data();
    void systemTextsAreChinese();
};

// Each row expects the source mode ANDed with the old backup's mode when one exists, and the
// source mode alone otherwise: 0644 over a 0640 backup gives 0640, 0600 over 0644 gives 0600.
void TestAtomicCopy::keepsModeAndTime_data() {
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<int>("oldMode"); // -1: no backup there yet
    QTest::addColumn<int>("expected");
    QTest::newRow("0600 source, new backup") << 0600 << -1 << 0600;
    QTest::newRow("0640 source, new backup") << 0640 << -1 << 0640;
    QTest::newRow("0644 source, new backup") << 0644 << -1 << 0644;
    QTest::newRow("0755 program, new backup") << 0755 << -1 << 0755;
    QTest::newRow("0600 source over a 0644 backup") << 0600 << 0644 << 0600;
    QTest::newRow("0640 source over a backup tightened to 0600") << 0640 << 0600 << 0600;
    QTest::newRow("0644 source over a backup tightened to 0600") << 0644 << 0600 << 0600;
    QTest::newRow("0644 source over a backup tightened to 0640") << 0644 << 0640 << 0640;
    QTest::newRow("0644 source over a 0644 backup") << 0644 << 0644 << 0644;
}

void TestAtomicCopy::keepsModeAndTime() {
    QFETCH(int, sourceMode);
    QFETCH(int, oldMode);
    QFETCH(int, expected);
    TempFolder temp;
    // 3 MiB of pattern bytes.
    const QByteArray bytes = pattern(3 << 20);
    const QString source = temp.write("key.pem", bytes);
    setMode(source, mode_t(sourceMode));
    // A time the copy could not get by chance.
    const struct timespec times[2] = {{1237125229, 123456789}, {1237125229, 987654321}};
    QCOMPARE(::utimensat(AT_FDCWD, native(source).constData(), times, 0), 0);
    const QString target = temp.file("bak/key.pem");
    if (oldMode >= 0) {
        temp.write("bak/key.pem", "the previous backup");
        setMode(target, mode_t(oldMode));
    } else {
        QDir().mkpath(temp.file("bak"));
    }

    QString error;
    QVERIFY2(copy(source, target, &error), qPrintable(error));
    QCOMPARE(qv::test::readAll(target), bytes);
    const struct stat backup = statOf(target);
    QCOMPARE(int(backup.st_mode & 07777), expected);
    // Only the modification time is compared, down to the nanosecond.
    QCOMPARE(qint64(backup.st_mtim.tv_sec), qint64(times[1].tv_sec));
    QCOMPARE(qint64(backup.st_mtim.tv_nsec), qint64(times[1].tv_nsec));
    // A successful copy leaves no temporary file in the backup folder.
    QCOMPARE(temporaries(temp.file("bak")), QStringList());
}

void TestAtomicCopy::temporaryFileIsPrivateAndLocked() {
    TempFolder temp;
    const QString source = temp.write("data.mdb", pattern(3 << 20));
    setMode(source, 0644);
    QDir().mkpath(temp.file("bak"));
    const QString target = temp.file("bak/data.mdb");
    int checked = 0;
    // Called by AtomicCopy while it copies: exactly one temporary must exist then, with no group
    // or other bits, and an exclusive non-blocking flock from a new open must fail with
    // EWOULDBLOCK.
    const auto duringCopy = [&](qint64, qint64) {
        const QStringList found = temporaries(temp.file("bak"));
        QCOMPARE(found.size(), 1);
        const QString path = temp.file("bak/" + found[0]);
        QCOMPARE(int(statOf(path).st_mode & 0077), 0);
        // Another open of the file can't take the lock the copy holds.
        const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        QCOMPARE(errno, EWOULDBLOCK);
        ::close(fd);
        ++checked;
    };
    QString error;
    QVERIFY2(copy(source, target, &error, duringCopy), qPrintable(error));
    QVERIFY(checked > 0);
    // After the copy the backup carries the source's 0644, not the temporary's private mode.
    QCOMPARE(int(statOf(target).st_mode & 0777), 0644);
}

void TestAtomicCopy::keepsOwnerAsRoot() {
    if (::geteuid() != 0)
        QSKIP("only root gives a backup another user's ownership");
    TempFolder temp;
    const QString source = temp.write("mail.box", pattern(5000));
    QCOMPARE(::chown(native(source).constData(), 65534, 65534), 0);
    setMode(source, 0640);
    const QString target = temp.file("mail.box.bak");
    QString error;
    QVERIFY2(copy(source, target, &error), qPrintable(error));
    const struct stat backup = statOf(target);
    QCOMPARE(backup.st_uid, uid_t(65534));
    QCOMPARE(backup.st_gid, gid_t(65534));
    QCOMPARE(int(backup.st_mode & 0777), 0640);
}

void TestAtomicCopy::groupAsUser_data() {
    QTest::addColumn<int>("sourceGroup");
    QTest::addColumn<int>("backupGroup");
    QTest::addColumn<int>("expected");
    // The user (nobody, 65534) copies a 0640 file of its own into a folder whose new files get
    // group 100 (set-group-ID folder).
    QTest::newRow("user's own group: kept with its bits") << 65534 << 65534 << 0640;
    // The folder gives the file group 100, and since the user is not in the source's group 0, the
    // group bits drop to what others had (none): 0640 becomes 0600.
    QTest::newRow("group the user is not in: its members get no more than everybody")
        << 0 << 100 << 0600;
}

void TestAtomicCopy::groupAsUser() {
    QFETCH(int, sourceGroup);
    QFETCH(int, backupGroup);
    QFETCH(int, expected);
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    TempFolder temp;
    // 0711 lets nobody pass through the folder to the source and the shared folder without listing
    // it.
    setMode(temp.path(), 0711);
    const QString source = temp.write("own.txt", pattern(5000));
    QCOMPARE(::chown(native(source).constData(), 65534, gid_t(sourceGroup)), 0);
    setMode(source, 0640);
    const QString folder = temp.file("shared");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chown(native(folder).constData(), 65534, 100), 0);
    // The set-group-ID bit in 02775 makes new files in the folder take its group 100.
    setMode(folder, 02775);
    const QString target = folder + "/own.txt";

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Drops supplementary groups, then the group, then the user; after setuid the process
        // could no longer change its group. Exit 3 marks a failed drop and fails the status check.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        QString error;
        ::_exit(AtomicCopy(source, target, {}, &error) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    const struct stat backup = statOf(target);
    QCOMPARE(backup.st_uid, uid_t(65534));
    QCOMPARE(backup.st_gid, gid_t(backupGroup));
    QCOMPARE(int(backup.st_mode & 0777), expected);
    QCOMPARE(qv::test::readAll(target), pattern(5000));
}

void TestAtomicCopy::unwritableFolderAsUser() {
    TempFolder temp;
    const QString source = temp.write("data.mdb", pattern(5000));
    const QString target = temp.write("bak/data.mdb", "the previous backup");
    // With the folder at 0555 no entry can be created in it, so neither a temporary nor a new
    // backup can be made there.
    setMode(temp.file("bak"), 0555);
    QString error;
    bool copied = false;
    {
        WithoutPermissionOverride asUser;
        // Root ignores folder modes, so the case is skipped when the override can't be given up.
        if (::geteuid() == 0 && !asUser.active())
            QSKIP("running as root and unable to give up the permission override");
        copied = copy(source, target, &error);
    }
    // The mode is restored before any check, so the folder can still be removed when a check ends
    // the test early.
    setMode(temp.file("bak"), 0755);
    QVERIFY(!copied);
    QCOMPARE(error, QStringLiteral("无法写入备份文件“%1”：没有访问权限").arg(target));
    QCOMPARE(qv::test::readAll(target), QByteArray("the previous backup"));
}

void TestAtomicCopy::leftovers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, locked (held by a running copy), folder, link
    QTest::addColumn<bool>("removed");
    QTest::newRow("leftover of a killed copy") << ".qvbackup-3k9x0q1z.tmp"
                                               << "file" << true;
    QTest::newRow("file of a running copy") << ".qvbackup-7a2b.tmp"
                                            << "locked" << false;
    QTest::newRow("user's file with a similar name") << ".qvbackup-notes.tmp.txt"
                                                     << "file" << false;
    QTest::newRow("capitals: not a name the copy makes") << ".qvbackup-ABC.tmp"
                                                         << "file" << false;
    QTest::newRow("no random part") << ".qvbackup-.tmp"
                                    << "file" << false;
    QTest::newRow("other program's temporary file") << "data.tmp"
                                                    << "file" << false;
    QTest::newRow("folder with the copy's name") << ".qvbackup-abc.tmp"
                                                 << "folder" << false;
    QTest::newRow("link with the copy's name") << ".qvbackup-def.tmp"
                                               << "link" << false;
}

void TestAtomicCopy::leftovers() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    TempFolder temp;
    const QString source = temp.write("data.mdb", pattern(5000));
    const QString outside = temp.write("elsewhere.txt", "a link must not lead the copy here");
    const QString path = temp.file("bak/" + name);
    QDir().mkpath(temp.file("bak"));
    // holder keeps the lock during the whole copy, as a copy in another process would, and is
    // closed only afterwards.
    int holder = -1;
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "link") {
        QCOMPARE(::symlink(native(outside).constData(), native(path).constData()), 0);
    } else {
        temp.write("bak/" + name, "half a backup");
        if (kind == "locked") {
            holder = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holder >= 0);
            QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
    }

    QString error;
    const bool ok = copy(source, temp.file("bak/data.mdb"), &error);
    if (holder >= 0)
        ::close(holder);
    QVERIFY2(ok, qPrintable(error));
    // isSymLink counts a link as still present even though exists() follows it to its target.
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    // The link's target keeps its text: nothing was removed or written through the link.
    QCOMPARE(qv::test::readAll(outside), QByteArray("a link must not lead the copy here"));
    QCOMPARE(qv::test::readAll(temp.file("bak/data.mdb")), pattern(5000));
}

// Each copy clears leftovers in the folder while others are writing there: none may take a
// running copy's file for a leftover.
void TestAtomicCopy::concurrentCopiesIntoOneFolder() {
    // Three threads with 30 copies each make 90 backups with distinct names in one folder.
    TempFolder temp;
    const QString source = temp.write("data.mdb", pattern(300 * 1024));
    QDir().mkpath(temp.file("bak"));
    std::atomic_int failures{0};
    QList<QThread*> threads;
    for (int t = 0; t < 3; ++t) {
        threads << QThread::create([&, t] {
            for (int run = 0; run < 30; ++run) {
                QString error;
                const QString target = temp.file(QStringLiteral("bak/copy%1-%2").arg(t).arg(run));
                if (!AtomicCopy(source, target, {}, &error)) {
                    ++failures;
                    qWarning("%s", qPrintable(error));
                }
            }
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        // Each thread gets up to two minutes.
        QVERIFY(thread->wait(120000));
        delete thread;
    }
    QCOMPARE(failures.load(), 0);
    QCOMPARE(temporaries(temp.file("bak")), QStringList());
    QCOMPARE(QDir(temp.file("bak")).entryList(QDir::Files).size(), 90);
}

void TestAtomicCopy::fullDisk_data() {
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<qint64>("sourceSize");
    QTest::addColumn<QString>("needed");
    // 256 KiB disk: the new 200 KiB copy does not fit beside the 100 KiB old one.
    QTest::newRow("overwrite: no room beside the old backup")
        << true << qint64(200 * 1024) << "200.0 KB";
    QTest::newRow("new stamped copy larger than the disk")
        << false << qint64(300 * 1024) << "300.0 KB";
}

void TestAtomicCopy::fullDisk() {
    QFETCH(bool, replacing);
    QFETCH(qint64, sourceSize);
    QFETCH(QString, needed);
    TempFolder temp;
    const QString source = temp.write("data.mdb", pattern(sourceSize));
    SmallDisk disk(temp.file("disk"), "256k");
    if (!disk.mounted())
        QSKIP("no right to mount a small file system here");
    const QString target = temp.file("disk/data.mdb");
    // Seed 7 makes the old backup's bytes distinct from the source's, so an overwrite would show.
    if (replacing)
        temp.write("disk/data.mdb", pattern(100 * 1024, 7));

    QString error;
    QVERIFY(!copy(source, target, &error));
    QVERIFY2(error.startsWith(QStringLiteral("无法写入备份文件“%1”：磁盘空间不足。").arg(target)),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("约 %1 的可用空间").arg(needed)), qPrintable(error));
    // The two sentences about the old backup appear only when a backup stood there.
    QCOMPARE(error.contains(QStringLiteral("原有的备份文件保持不变。")), replacing);
    QCOMPARE(error.contains(QStringLiteral("原有备份的旁边")), replacing);
    if (replacing)
        QCOMPARE(qv::test::readAll(target), pattern(100 * 1024, 7));
    else
        QVERIFY(!QFile::exists(target));
    // Even on a full disk the failed copy leaves no temporary behind.
    QCOMPARE(temporaries(temp.file("disk")), QStringList());
}

// A file-size limit in a process that ignores SIGXFSZ, as the program does: the copy fails with
// its error and the process lives on.
void TestAtomicCopy::fileSizeLimitInChild() {
    TempFolder temp;
    const QString source = temp.write("data.mdb", pattern(256 * 1024));
    const QString target = temp.write("bak/data.mdb", "the previous backup");
    const QString report = temp.file("report.txt");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64 KiB limit below the 256 KiB source.
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        QString error;
        const bool ok = AtomicCopy(source, target, {}, &error);
        QFile out(report);
        if (!out.open(QIODevice::WriteOnly))
            ::_exit(4);
        out.write(error.toUtf8());
        out.close();
        ::_exit(ok ? 1 : 0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the copy ended the process");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(QString::fromUtf8(qv::test::readAll(report)),
             QStringLiteral("无法写入备份文件“%1”：文件太大，超过了允许的大小").arg(target));
    QCOMPARE(qv::test::readAll(target), QByteArray("the previous backup"));
    QCOMPARE(temporaries(temp.file("bak")), QStringList());
}

void TestAtomicCopy::pseudoFile_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("kernel version: length 0, text inside") << "/proc/version";
    QTest::newRow("mount table: length 0, longer text") << "/proc/self/mountinfo";
    QTest::newRow("setting: length 4096, a few bytes inside")
        << "/sys/kernel/mm/transparent_hugepage/enabled";
}

void TestAtomicCopy::pseudoFile() {
    QFETCH(QString, source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        QSKIP("not present on this system");
    // The expected text is read here first and the copy afterwards, both in this process.
    const QByteArray expected = in.readAll();
    QVERIFY(!expected.isEmpty());
    TempFolder temp;
    const QString target = temp.file("copy.txt");
    QString error;
    QVERIFY2(copy(source, target, &error), qPrintable(error));
    const QByteArray copied = qv::test::readAll(target);
    QVERIFY(!copied.isEmpty());
    // The mount table is read in this process, whose mounts do not change meanwhile.
    QCOMPARE(copied, expected);
}

// A kernel file that reports a length but holds nothing: an empty copy would pass for a backup.
void TestAtomicCopy::pseudoFileWithoutData() {
    QString source;
    const QDir irqs(QStringLiteral("/sys/kernel/irq"));
    for (const QString& irq : irqs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = irqs.filePath(irq + "/actions");
        QFile in(candidate);
        // Looks for an irq actions file whose stat size is positive yet reads as empty.
        if (statOf(candidate).st_size > 0 && in.open(QIODevice::ReadOnly) &&
            in.readAll().isEmpty()) {
            source = candidate;
            break;
        }
    }
    if (source.isEmpty())
        QSKIP("no kernel file here that reports a length and holds nothing");
    TempFolder temp;
    const QString target = temp.file("actions");
    QString error;
    QVERIFY(!copy(source, target, &error));
    QVERIFY2(error.startsWith(QStringLiteral("源文件“%1”报告的长度为 ").arg(source)),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("，却读不出任何数据，备份没有完成。")),
             qPrintable(error));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(temporaries(temp.path()), QStringList());
}

void TestAtomicCopy::sourceChangedWhileCopied_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("times"); // how many progress steps change the source
    QTest::addColumn<bool>("copied");
    QTest::newRow("appended to once: copied again") << "append" << 1 << true;
    QTest::newRow("cut short once: copied again") << "truncate" << 1 << true;
    QTest::newRow("rewritten in place once: copied again") << "rewrite" << 1 << true;
    // With 1000 the source changes at every progress step, so every attempt sees a change; the
    // failure message below names 4 copies.
    QTest::newRow("appended to three times: fourth copy holds") << "append" << 3 << true;
    QTest::newRow("never still: fails, old backup kept") << "append" << 1000 << false;
    QTest::newRow("rewritten at every step: fails") << "rewrite" << 1000 << false;
}

void TestAtomicCopy::sourceChangedWhileCopied() {
    QFETCH(QString, change);
    QFETCH(int, times);
    QFETCH(bool, copied);
    TempFolder temp;
    const QString source = temp.write("mail.box", pattern(3 << 20));
    const QString target = temp.write("bak/mail.box", "the previous backup");
    int changes = 0;
    int stamp = 0;
    // Progress callback: it changes the source during its first times calls and does nothing
    // after.
    const auto writer = [&](qint64, qint64) {
        if (changes >= times)
            return;
        ++changes;
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (change == "append") {
            file.seek(file.size());
            file.write(pattern(1000, changes));
        } else if (change == "truncate") {
            // Cuts the 3 MiB source down to 4096 bytes.
            file.resize(4096);
        } else {
            file.seek(100);
            file.write(pattern(100, changes));
            file.close();
            // The clock's granularity may hide a quick rewrite; a real writer's time moves.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + ++stamp, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, native(source).constData(), times, 0), 0);
        }
    };
    QString error;
    const bool ok = copy(source, target, &error, writer);
    QCOMPARE(ok, copied);
    if (copied) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The backup must equal the source as it ended, with every change in it.
        QCOMPARE(qv::test::readAll(target), qv::test::readAll(source));
    } else {
        QCOMPARE(error, QStringLiteral("源文件“%1”在复制过程中一直在被改动（已复制 4 次），"
                                       "无法得到完整一致的备份。原有的备份文件保持不变。")
                            .arg(source));
        QCOMPARE(qv::test::readAll(target), QByteArray("the previous backup"));
    }
    QCOMPARE(temporaries(temp.file("bak")), QStringList());
}

void TestAtomicCopy::systemTextsAreChinese_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected"); // "@" stands for the temporary folder
    QTest::newRow("missing source") << "missing"
                                    << "无法读取源文件“@/missing.mdb”：文件或文件夹不存在";
    QTest::newRow("source is a folder") << "folder"
                                        << "无法读取源文件“@/folder”：这是一个文件夹";
    QTest::newRow("target folder is a file") << "notdir"
                                             << "无法写入备份文件“@/blocker/data.mdb”："
                                                "路径中有一部分不是文件夹";
    // 300 characters go beyond Linux's 255-byte limit for one file name.
    QTest::newRow("target name too long")
        << "longname"
        << "无法写入备份文件“@/" + QString(300, 'n') + "”：文件名或路径太长";
}

void TestAtomicCopy::systemTextsAreChinese() {
    QFETCH(QString, situation);
    QFETCH(QString, expected);
    TempFolder temp;
    QString source = temp.write("data.mdb", pattern(100));
    QString target = temp.file("bak.mdb");
    temp.write("blocker", "x");
    if (situation == "missing")
        source = temp.file("missing.mdb");
    else if (situation == "folder")
        QDir().mkpath(source = temp.file("folder"));
    else if (situation == "notdir")
        target = temp.file("blocker/data.mdb");
    else
        target = temp.file(QString(300, 'n'));
    QString error;
    QVERIFY(!copy(source, target, &error));
    // Each "@" in the expected text is replaced with the temporary folder's path before comparing.
    QCOMPARE(error, QString(expected).replace('@', temp.path()));
}

QTEST_MAIN(TestAtomicCopy)
#include "test_atomiccopy.moc"
