// The file copy worker: progress values, the progress frame, and how failures come out.
#include "backup/jobs/FileHandle.h"

#include "FakeDialogService.h"
#include "ProgressHost.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using qv::FileHandle;
using qv::test::ProgressHost;

namespace {

// Tests FileHandle's copy on real files. CopyFile's progress values are checked for sizes around
// its 1024-byte chunk, and DataBackup and DataUpdate are checked for their labels and for hiding
// the frame. The tests also cover how failures reach the caller. DataBackup leaves a failure to
// the caller through an error string and a frame still shown, while DataUpdate shows its own
// message box and hides the frame. A null host is accepted.
QByteArray pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Inclusive on both ends: range(0, 100) has 101 values.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int v = from; v <= to; ++v)
        out << v;
    return out;
}

} // namespace

class TestFileHandle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressValues_data();
    void progressValues();
    void dataBackupShowsFrameWhileCopying();
    void dataBackupFailureLeavesFrameForTheCaller();
    void dataUpdateReportsItsOwnFailure();
    void worksWithoutHost();
};

// Values are compared exactly, so a missing or repeated percentage fails the row. An empty source
// reports nothing at all.
void TestFileHandle::progressValues_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("empty source: no update") << qint64(0) << QList<int>{};
    QTest::newRow("exactly one chunk") << qint64(1024) << QList<int>{100};
    QTest::newRow("1025 bytes: 100 only after the second chunk") << qint64(1025) << QList<int>{100};
    QTest::newRow("2048 bytes: half, then all") << qint64(2048) << QList<int>{50, 100};
    // 1024 and 2048 of 3000 bytes are about 34.1% and 68.3%, hence 34 and 68 before 100.
    QTest::newRow("3000 bytes") << qint64(3000) << QList<int>{34, 68, 100};
    // Spans several I/O blocks: every percentage still shows, in order.
    QTest::newRow("3 MiB, every step") << qint64(3 << 20) << range(0, 100);
}

void TestFileHandle::progressValues() {
    QFETCH(qint64, size);
    QFETCH(QList<int>, values);
    qv::test::TempFolder temp;
    const QByteArray bytes = pattern(size);
    const QString source = temp.write("src.bin", bytes);
    const QString target = temp.file("dst.bin");

    ProgressHost host;
    QString error;
    // CopyFile returns false and fills error on failure; the error is printed if the check fails.
    QVERIFY2(FileHandle().CopyFile(&host, source, target, &error), qPrintable(error));
    QCOMPARE(host.values, values);
    QCOMPARE(host.bar()->minimum(), 0);
    QCOMPARE(host.bar()->maximum(), 100);
    QCOMPARE(qv::test::readAll(target), bytes);
    QVERIFY(QFileInfo(target).isFile());
}

void TestFileHandle::dataBackupShowsFrameWhileCopying() {
    qv::test::TempFolder temp;
    const QString source = temp.write("src.bin", pattern(3000));
    ProgressHost host;
    QVERIFY(FileHandle().DataBackup(&host, source, temp.file("dst.bin")));
    QCOMPARE(host.label()->text(), QStringLiteral("正在进行数据备份。。。"));
    // The frame was visible at each of the three progress values and is hidden again once the copy
    // succeeded.
    QCOMPARE(host.frameShownAtValue, (QList<bool>{true, true, true}));
    QVERIFY(host.frame()->isHidden());
}

void TestFileHandle::dataBackupFailureLeavesFrameForTheCaller() {
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;
    const QString missing = temp.file("missing.bin");
    ProgressHost host;
    QString error;
    QVERIFY(!FileHandle().DataBackup(&host, missing, temp.file("dst.bin"), &error));
    // On failure the frame stays shown and no dialog appears. The caller gets the message in
    // error, which names the missing source, and no target file is created.
    QVERIFY(!host.frame()->isHidden());
    QVERIFY2(error.contains(missing), qPrintable(error));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!QFile::exists(temp.file("dst.bin")));
}

void TestFileHandle::dataUpdateReportsItsOwnFailure() {
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;
    const QString missing = temp.file("missing.bin");
    const QString target = temp.write("dst.bin", "old");
    ProgressHost host;
    // The same failure through DataUpdate shows one box naming the source, hides the frame and
    // leaves the existing target as it was.
    QVERIFY(!FileHandle().DataUpdate(&host, missing, target));
    QCOMPARE(host.label()->text(), QStringLiteral("正在进行数据恢复。。。"));
    QVERIFY(host.frame()->isHidden());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误提示"));
    QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Exclamation);
    QVERIFY(dialogs.shown[0].text.contains(missing));
    QCOMPARE(qv::test::readAll(target), QByteArray("old"));

    const QString source = temp.write("src.bin", pattern(5000));
    // A later successful update on the same host replaces the target and adds no box.
    QVERIFY(FileHandle().DataUpdate(&host, source, target));
    QCOMPARE(qv::test::readAll(target), pattern(5000));
    QCOMPARE(dialogs.shown.size(), 1);
}

void TestFileHandle::worksWithoutHost() {
    qv::test::TempFolder temp;
    const QString source = temp.write("src.bin", pattern(4000));
    // With a null host the copy still happens, with no progress shown.
    QVERIFY(FileHandle().DataBackup(nullptr, source, temp.file("dst.bin")));
    QCOMPARE(qv::test::readAll(temp.file("dst.bin")), pattern(4000));
}

QTEST_MAIN(TestFileHandle)
#include "test_filehandle.moc"
