// The path rules of the copy engine: the colon rule, the folder chain and the time stamp.
#include "backup/jobs/CopyEngine.h"
#include "backup/jobs/TargetPath.h"

#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using qv::CopyEngine;

class TestTargetPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void replaceColon_data();
    void replaceColon();
    void addTimeStamp_data();
    void addTimeStamp();
    void stampText_data();
    void stampText();
    void mkDirFolder_data();
    void mkDirFolder();
    void addNewFolderCreatesEveryLevelButTheLast();
    void addNewFolderIgnoresFailures();
    void checkTargetPathWithoutComponentIsSilent();
    void checkTargetPathAsksComponent();

private:
    std::unique_ptr<qv::test::PrivateRegistry> registry_;
};

void TestTargetPath::initTestCase() {
    registry_ = std::make_unique<qv::test::PrivateRegistry>();
}

void TestTargetPath::cleanupTestCase() {
    registry_.reset();
}

void TestTargetPath::replaceColon_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every colon") << "2009-3-15 14:07:09"
                                 << "2009-3-15 14_07_09";
    QTest::newRow("spaces trimmed, inner kept") << "  a: b  "
                                                << "a_ b";
    QTest::newRow("nothing to replace") << "abc"
                                        << "abc";
}

void TestTargetPath::replaceColon() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(qv::ReplaceColon(text), expected);
}

void TestTargetPath::addTimeStamp_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    const QString s = QStringLiteral("2009-3-15 14_07_09");
    QTest::newRow("before the extension") << "/bak/data.mdb"
                                          << "/bak/data" + s + ".mdb";
    QTest::newRow("no extension: at the end") << "/bak/notes"
                                              << "/bak/notes" + s;
    QTest::newRow("last dot of several") << "/bak/a.tar.gz"
                                         << "/bak/a.tar" + s + ".gz";
    QTest::newRow("target trimmed") << "  /bak/data.mdb  "
                                    << "/bak/data" + s + ".mdb";
    QTest::newRow("dot only in the folder name") << "/bak.old/notes"
                                                 << "/bak" + s + ".old/notes";
}

void TestTargetPath::addTimeStamp() {
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QVERIFY(qv::AddTimeStamp(target, QStringLiteral(" 2009-3-15 14:07:09 ")));
    QCOMPARE(target, expected);
}

void TestTargetPath::stampText_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no leading zeros in date and hour")
        << QDateTime(QDate(2009, 3, 15), QTime(4, 7, 9)) << "2009-3-15 4:07:09";
    QTest::newRow("two-digit fields")
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0)) << "2026-12-31 23:59:00";
}

void TestTargetPath::stampText() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(CopyEngine::StampText(moment), expected);
}

void TestTargetPath::mkDirFolder_data() {
    QTest::addColumn<QString>("target"); // "@" stands for the temporary folder
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("createdFolder"); // empty: nothing to check
    QTest::newRow("absolute, two new levels") << "@/a/b/x.mdb" << true << "@/a/b/x.mdb"
                                              << "@/a/b";
    QTest::newRow("spaces trimmed") << "  @/c/x.mdb  " << true << "@/c/x.mdb"
                                    << "@/c";
    QTest::newRow("drive-relative refused") << "C:data.mdb" << false << "C:data.mdb"
                                            << "";
    QTest::newRow("colon after the last separator refused")
        << "@/d/x:y.mdb" << false << "@/d/x:y.mdb"
        << "";
    QTest::newRow("colon in a folder name passes") << "@/e:f/x.mdb" << true << "@/e:f/x.mdb"
                                                   << "@/e:f";
    QTest::newRow("bare file name passes") << "data.mdb" << true << "data.mdb"
                                           << "";
}

void TestTargetPath::mkDirFolder() {
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(QString, trimmed);
    QFETCH(QString, createdFolder);
    qv::test::TempFolder temp;
    target.replace(QLatin1Char('@'), temp.path());
    trimmed.replace(QLatin1Char('@'), temp.path());
    createdFolder.replace(QLatin1Char('@'), temp.path());

    CopyEngine engine;
    QCOMPARE(engine.MkDirFolder(target), accepted);
    QCOMPARE(target, trimmed);
    if (!createdFolder.isEmpty())
        QVERIFY(QFileInfo(createdFolder).isDir());
    if (!accepted)
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

void TestTargetPath::addNewFolderCreatesEveryLevelButTheLast() {
    qv::test::TempFolder temp;
    CopyEngine engine;
    QVERIFY(engine.AddNewFolder(temp.path() + "/p/q/r"));
    QVERIFY(QFileInfo(temp.path() + "/p/q").isDir());
    QVERIFY(!QFileInfo::exists(temp.path() + "/p/q/r"));
}

void TestTargetPath::addNewFolderIgnoresFailures() {
    qv::test::TempFolder temp;
    const QString blocker = temp.write("p", "not a folder");
    CopyEngine engine;
    QVERIFY(engine.AddNewFolder(temp.path() + "/p/q/"));
    QVERIFY(QFileInfo(blocker).isFile());
    QCOMPARE(qv::test::readAll(blocker), QByteArray("not a folder"));
}

void TestTargetPath::checkTargetPathWithoutComponentIsSilent() {
    // No component library is registered for this test: the check passes over quietly.
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;
    qv::CheckTargetPath(temp.path() + "/new/x.mdb");
    qv::CheckTargetPath(QStringLiteral("   "));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestTargetPath::checkTargetPathAsksComponent() {
#ifndef QV_ZELTAP
    QSKIP("the path-check library is not part of this build");
#else
    QVERIFY(qv::test::runRegistrationTool(QStringLiteral(QV_ZELTAP)));
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;

    // The component makes the folder by itself, without asking.
    qv::CheckTargetPath(temp.path() + "/made by/组件/x.mdb");
    QVERIFY(QFileInfo(temp.path() + "/made by/组件").isDir());
    QVERIFY(dialogs.shown.isEmpty());

    // Its refusal comes as its own Simplified-Chinese messages; the check adds nothing.
    qv::CheckTargetPath(temp.path() + "/a|b/x.mdb");
    QCOMPARE(dialogs.shown.size(), 2);
    QVERIFY(dialogs.shown[0].text.startsWith(QStringLiteral("文件名不能包含下列任何字符之一：")));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("路径未创建成功！"));

    // A whole run with the component in place.
    dialogs.clear();
    QString source = temp.write("data.mdb", "bytes");
    QString target = temp.path() + "/bak/2009/data.mdb";
    CopyEngine().GoCopyFile(source, target, QStringLiteral("True"));
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(qv::test::readAll(target), QByteArray("bytes"));
#endif
}

QTEST_MAIN(TestTargetPath)
#include "test_targetpath.moc"
