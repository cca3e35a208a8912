// System error numbers as a user reads them inside a message.
#include "platform/ui/SystemErrorText.h"

#include <QtTest>

#include <cerrno>

using qv::ui::SystemErrorText;

// Checks that SystemErrorText turns errno values into text for the user: fixed Chinese sentences
// for the common causes listed, and the system's own wording for any other.
class SystemErrorTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commonCausesInChinese_data();
    void commonCausesInChinese();
    void otherCausesInTheSystemsWords();
};

// Each row pairs an errno constant from <cerrno> with the exact sentence expected, so changing a
// sentence means changing its row too.
void SystemErrorTextTest::commonCausesInChinese_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing file") << ENOENT << "文件或文件夹不存在";
    QTest::newRow("no permission") << EACCES << "没有访问权限";
    QTest::newRow("operation not permitted") << EPERM << "不允许执行此操作";
    QTest::newRow("disk full") << ENOSPC << "磁盘空间不足";
    QTest::newRow("quota") << EDQUOT << "超出磁盘配额";
    QTest::newRow("read-only file system") << EROFS << "文件系统是只读的";
    QTest::newRow("name too long") << ENAMETOOLONG << "文件名或路径太长";
    QTest::newRow("is a folder") << EISDIR << "这是一个文件夹";
    QTest::newRow("not a folder") << ENOTDIR << "路径中有一部分不是文件夹";
    QTest::newRow("input/output error") << EIO << "输入/输出错误（磁盘或设备可能有故障）";
    QTest::newRow("too many links") << EMLINK << "链接数太多";
    QTest::newRow("symbolic link loop") << ELOOP << "符号链接的层数太多";
    QTest::newRow("file too large") << EFBIG << "文件太大，超过了允许的大小";
    QTest::newRow("busy") << EBUSY << "设备或资源正忙";
    QTest::newRow("program running from it") << ETXTBSY << "文件正在被执行，无法写入";
    QTest::newRow("too many open files") << EMFILE << "打开的文件太多";
}

void SystemErrorTextTest::commonCausesInChinese() {
    QFETCH(int, err);
    QFETCH(QString, text);
    QCOMPARE(SystemErrorText(err), text);
}

// ECHILD has no sentence of its own. Its result must equal qt_error_string for the same number and
// must not be empty.
void SystemErrorTextTest::otherCausesInTheSystemsWords() {
    // Rare causes keep the system's description rather than a vague one of ours.
    QCOMPARE(SystemErrorText(ECHILD), qt_error_string(ECHILD));
    QVERIFY(!SystemErrorText(ECHILD).isEmpty());
}

QTEST_MAIN(SystemErrorTextTest)
#include "test_systemerrortext.moc"
