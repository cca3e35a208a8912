/*
 * Tests Writ, the selector-based front end over RegistryStore. ReadData, WritData and Del_Reg take
 * a numeric root selector, a backslash key path and a value name. Each test builds a Writ over a
 * RegistryStore in a fresh temp folder. The tests pin down that ReadData returns an empty string
 * for every kind of miss, that selectors without a root create no files, and that Del_Reg on a
 * missing key creates it only under some roots. They also check that a damaged root file is
 * reported by dialog on write and delete, and never on read.
 */
#include "FakeDialogService.h"
#include "TempFolder.h"
#include "backup/registry/Writ.h"

#include <QDir>
#include <QtTest>

using namespace qv;

class WritTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readData_data();
    void readData();
    void selectorWithoutRootTouchesNothing_data();
    void selectorWithoutRootTouchesNothing();
    void deleteOpensOrCreatesKeyByRoot_data();
    void deleteOpensOrCreatesKeyByRoot();
    void damagedStoreIsReportedByWriteAndDelete();

private:
    std::unique_ptr<test::TempFolder> folder_;
    // Returns a new store object on each call, always over the same folder, so data written
    // through one is seen through another.
    registry::RegistryStore store() const { return registry::RegistryStore(folder_->path()); }
};

void WritTest::init() {
    folder_ = std::make_unique<test::TempFolder>();
}

void WritTest::readData_data() {
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("expected");
    const QString key = "SOFTWARE\\Quorvel\\Infomation";
    QTest::newRow("stored value") << 2 << key << "SoftName"
                                  << "Backup.exe";
    // Each root has its own file, so the same key under selector 1 (current user) is absent.
    QTest::newRow("same key under another root") << 1 << key << "SoftName"
                                                 << "";
    QTest::newRow("missing value") << 2 << key << "NoSuchValue"
                                   << "";
    QTest::newRow("missing key") << 2 << "SOFTWARE\\Nobody"
                                 << "SoftName"
                                 << "";
    // Blanks around the key path are ignored (this row), but blanks in the value name are not
    // (next row).
    QTest::newRow("key path with surrounding blanks") << 2 << "  " + key + " "
                                                      << "SoftName"
                                                      << "Backup.exe";
    QTest::newRow("value name is not trimmed") << 2 << key << " SoftName"
                                               << "";
    // WithNul is stored as "abc", NUL, "def"; ReadData returns text only up to the first NUL, so
    // "abc".
    QTest::newRow("text ends at its first NUL") << 2 << key << "WithNul"
                                                << "abc";
    // Selectors 4, 6 and -1 name no root; each read yields an empty string.
    QTest::newRow("selector 4 names no root") << 4 << key << "SoftName"
                                              << "";
    QTest::newRow("selector outside the table") << 6 << key << "SoftName"
                                                << "";
    QTest::newRow("negative selector") << -1 << key << "SoftName"
                                       << "";
}

void WritTest::readData() {
    QFETCH(int, selector);
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QFETCH(QString, expected);
    test::FakeDialogService dialogs;
    Writ writ(store());
    writ.WritData(2, "SOFTWARE\\Quorvel\\Infomation", "SoftName", "Backup.exe");
    writ.WritData(2, "SOFTWARE\\Quorvel\\Infomation", "WithNul", QString("abc") + QChar(0) + "def");
    QCOMPARE(writ.ReadData(qint16(selector), keyPath, valueName), expected);
    // No row, not even a miss, brings up a dialog.
    QVERIFY(dialogs.shown.isEmpty());
}

void WritTest::selectorWithoutRootTouchesNothing_data() {
    QTest::addColumn<int>("selector");
    QTest::newRow("4") << 4;
    QTest::newRow("7") << 7;
    QTest::newRow("-2") << -2;
}

// For a selector with no root, write, delete and read all do nothing: the store's folder is never
// even created.
void WritTest::selectorWithoutRootTouchesNothing() {
    QFETCH(int, selector);
    test::FakeDialogService dialogs;
    const QString dir = folder_->file("untouched");
    Writ writ{registry::RegistryStore(dir)};
    writ.WritData(qint16(selector), "SOFTWARE\\X", "a", "b");
    writ.Del_Reg(qint16(selector), "SOFTWARE\\X", "a");
    QCOMPARE(writ.ReadData(qint16(selector), "SOFTWARE\\X", "a"), QString());
    QVERIFY(!QFileInfo::exists(dir));
    QVERIFY(dialogs.shown.isEmpty());
}

// Del_Reg on a missing key: selectors 1, 3 and 5 create the key, while 0 and 2 only try to open it
// and leave nothing behind.
void WritTest::deleteOpensOrCreatesKeyByRoot_data() {
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("missingKeyCreated");
    QTest::newRow("classes root opens only") << 0 << false;
    QTest::newRow("current user creates") << 1 << true;
    QTest::newRow("local machine opens only") << 2 << false;
    QTest::newRow("users creates") << 3 << true;
    QTest::newRow("current config creates") << 5 << true;
}

void WritTest::deleteOpensOrCreatesKeyByRoot() {
    QFETCH(int, selector);
    QFETCH(bool, missingKeyCreated);
    test::FakeDialogService dialogs;
    // Kept so the store can be asked directly, with keyExists, after Writ's calls.
    const auto s = store();
    Writ writ(s);
    writ.WritData(qint16(selector), "Software\\Present", "a", "1");
    writ.WritData(qint16(selector), "Software\\Present", "b", "2");
    // Deleting "a" must leave its sibling "b" in the same key.
    writ.Del_Reg(qint16(selector), "Software\\Present", "a");
    QCOMPARE(writ.ReadData(qint16(selector), "Software\\Present", "a"), QString());
    QCOMPARE(writ.ReadData(qint16(selector), "Software\\Present", "b"), QString("2"));

    writ.Del_Reg(qint16(selector), "Software\\Missing", "a");
    // ok() is true only if Del_Reg created the missing key under this root.
    QCOMPARE(s.keyExists(selector, "Software\\Missing").ok(), missingKeyCreated);
    QVERIFY(dialogs.shown.isEmpty());
}

// With a damaged current-user file, the write and the delete each show one dialog, two in all; the
// read shows none, and the file is left as it was.
void WritTest::damagedStoreIsReportedByWriteAndDelete() {
    const QByteArray damaged = "not json at all";
    folder_->write("HKEY_CURRENT_USER.json", damaged);
    test::FakeDialogService dialogs;
    Writ writ(store());
    writ.WritData(1, "Software\\X", "a", "b");
    writ.Del_Reg(1, "Software\\X", "a");
    QCOMPARE(writ.ReadData(1, "Software\\X", "a"), QString());
    QCOMPARE(dialogs.texts(), QStringList({"注册表文件损坏！", "注册表文件损坏！"}));
    QCOMPARE(dialogs.shown.at(0).title, QString("错误!"));
    QCOMPARE(dialogs.shown.at(0).icon, ui::MessageIcon::Exclamation);
    QCOMPARE(test::readAll(folder_->file("HKEY_CURRENT_USER.json")), damaged);
}

QTEST_MAIN(WritTest)
#include "test_writ.moc"
