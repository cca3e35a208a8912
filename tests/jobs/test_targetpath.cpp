// The path rules of the copy engine: the colon rule, the system's limits, the folder chain and
// the time stamp.
#include "backup/jobs/CopyEngine.h"
#include "backup/jobs/TargetPath.h"
#include "platform/ui/PathRules.h"

#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using qv::CopyEngine;
using qv::paths::PathRules;

// Lets PathRules travel as a QTest data column, so mkDirFolder_data can pass either rule set and
// mkDirFolder can QFETCH it back.
Q_DECLARE_METATYPE(qv::paths::PathRules)

class TestTargetPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void replaceColon_data();
    void replaceColon();
    void addTimeStamp_data();
    void addTimeStamp();
    void stampText_data();
    void stampText();
    void mkDirFolder_data();
    void mkDirFolder();
    void absurdTargetRefusedQuickly_data();
    void absurdTargetRefusedQuickly();
    void addNewFolderCreatesEveryLevelButTheLast();
    void addNewFolderIgnoresFailures();
    void checkTargetPathWithoutComponentIsSilent();
    void checkTargetPathAsksComponent();

private:
    // Made in initTestCase and dropped in cleanupTestCase, so the private registry exists for
    // every test function here, including the rows that run the registration tool.
    std::unique_ptr<qv::test::PrivateRegistry> registry_;
};

void TestTargetPath::initTestCase() {
    registry_ = std::make_unique<qv::test::PrivateRegistry>();
}

void TestTargetPath::cleanupTestCase() {
    registry_.reset();
}

// Runs after every test function and restores the platform's rules. mkDirFolder sets rules per row
// and checkTargetPathAsksComponent switches to the Windows rules midway; without this reset the
// next test would inherit them.
void TestTargetPath::cleanup() {
    qv::paths::setPathRules(qv::paths::platformPathRules());
}

// ReplaceColon trims outer blanks first and then turns every colon into an underscore: "  a: b  "
// becomes "a: b" and then "a_ b", with the inner blank kept.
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

// The stamp goes before the last dot of the file name, the part after the last '/', unless that
// dot is the name's first character; with no such dot it goes at the end. For "/bak/a.tar.gz" the
// last dot precedes "gz", giving "/bak/a.tar" + s + ".gz". Dots in folder names never count.
void TestTargetPath::addTimeStamp_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    // s is the stamp as AddTimeStamp writes it: the text passed in addTimeStamp, trimmed, with
    // each colon made an underscore.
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
                                                 << "/bak.old/notes" + s;
    QTest::newRow("dotted folders, file with extension")
        << "/home/u/.ssh-backup/project.v2/id.pub"
        << "/home/u/.ssh-backup/project.v2/id" + s + ".pub";
    QTest::newRow("dotted folders, file without extension")
        << "/home/u/.config/project.v2/Makefile"
        << "/home/u/.config/project.v2/Makefile" + s;
    QTest::newRow("hidden file: the leading dot is no extension") << "/bak/.bashrc"
                                                                  << "/bak/.bashrc" + s;
    QTest::newRow("hidden file with an extension") << "/bak/.config.bak"
                                                   << "/bak/.config" + s + ".bak";
    QTest::newRow("hidden file in a dotted folder") << "/bak/v1.2/.profile"
                                                    << "/bak/v1.2/.profile" + s;
    // A dot that is not the name's first character counts even with nothing after it, so the stamp
    // lands before it and the dot stays last.
    QTest::newRow("trailing dot") << "/bak/notes."
                                  << "/bak/notes" + s + ".";
    QTest::newRow("a name that is only a dot") << "/bak/."
                                               << "/bak/." + s;
    // In "..." the last dot is the third, not the first, so it counts as the extension separator:
    // ".." + s + ".".
    QTest::newRow("a name that is only dots") << "/bak/..."
                                              << "/bak/.." + s + ".";
    QTest::newRow("bare name without folder") << "notes"
                                              << "notes" + s;
    QTest::newRow("bare hidden name") << ".netrc"
                                      << ".netrc" + s;
    QTest::newRow("relative folder with a dot") << "bak.d/data.mdb"
                                                << "bak.d/data" + s + ".mdb";
    QTest::newRow("CJK and blanks in the name") << "/备份 v1.0/我的 笔记"
                                                << "/备份 v1.0/我的 笔记" + s;
    // An empty file name after the last separator has no dot of its own, so the dot in "bak.d" is
    // ignored and the stamp is appended.
    QTest::newRow("no file name after the last separator") << "/bak.d/"
                                                           << "/bak.d/" + s;
}

// The stamp is passed with outer blanks and colons, so each row also checks that AddTimeStamp
// cleans it the way ReplaceColon does before inserting it. The return value is true for every row.
void TestTargetPath::addTimeStamp() {
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QVERIFY(qv::AddTimeStamp(target, QStringLiteral(" 2009-3-15 14:07:09 ")));
    QCOMPARE(target, expected);
}

// StampText writes year, month, day and hour without leading zeros, and minutes and seconds as two
// digits: 04:07:09 becomes 4:07:09. The addTimeStamp rows pass a stamp of this same shape.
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

// Every row runs under both rule sets. accepted is MkDirFolder's return; trimmed is what the
// target must read afterwards, since MkDirFolder trims it in place; createdFolder is a folder that
// must exist afterwards. Under the Windows rules a colon is refused in the file name or in a bare
// drive-relative name such as C:data.mdb, but it passes in a folder name such as e:f.
void TestTargetPath::mkDirFolder_data() {
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("target"); // "@" stands for the temporary folder
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("createdFolder"); // empty: nothing to check
    for (const PathRules rules : {PathRules::Linux, PathRules::Windows}) {
        // linux doubles as the expected result of the colon rows, which only the Linux rules
        // accept.
        const bool linux = rules == PathRules::Linux;
        const char* name = linux ? "Linux" : "Windows";
        QTest::addRow("%s: absolute, two new levels", name)
            << rules << "@/a/b/x.mdb" << true << "@/a/b/x.mdb"
            << "@/a/b";
        QTest::addRow("%s: spaces trimmed", name) << rules << "  @/c/x.mdb  " << true << "@/c/x.mdb"
                                                  << "@/c";
        QTest::addRow("%s: colon in a folder name passes", name)
            << rules << "@/e:f/x.mdb" << true << "@/e:f/x.mdb"
            << "@/e:f";
        QTest::addRow("%s: bare file name passes", name)
            << rules << "data.mdb" << true << "data.mdb"
            << "";
        // The colon rule guards Windows drive letters only.
        QTest::addRow("%s: drive-relative C:data.mdb", name)
            << rules << "C:data.mdb" << linux << "C:data.mdb"
            << "";
        // Refused under the Windows rules, so no folder is checked then. Under Linux the folder d
        // is made and the name keeps its colon.
        QTest::addRow("%s: colon in the file name", name)
            << rules << "@/d/report 10:30.txt" << linux << "@/d/report 10:30.txt"
            << (linux ? "@/d" : "");
        QTest::addRow("%s: host:port.log in new folders", name)
            << rules << "@/g/h/host:port.log" << linux << "@/g/h/host:port.log"
            << (linux ? "@/g/h" : "");
        // Beyond the system's limits: refused whatever the rules, before any folder is made.
        QTest::addRow("%s: a name longer than NAME_MAX", name)
            << rules << "@/i/" + QString(256, QLatin1Char('n')) + "/x.mdb" << false
            << "@/i/" + QString(256, QLatin1Char('n')) + "/x.mdb"
            << "";
        // U+5907 takes three bytes in UTF-8, so 86 of them make 258 bytes: the limit is counted in
        // encoded bytes, not in characters.
        QTest::addRow("%s: a file name of 86 CJK characters (258 bytes)", name)
            << rules << "@/j/" + QString(86, QChar(0x5907)) << false
            << "@/j/" + QString(86, QChar(0x5907)) << "";
        // 255 bytes is the longest name accepted, and the folder of that name is actually made.
        QTest::addRow("%s: a name of exactly NAME_MAX bytes", name)
            << rules << "@/k/" + QString(255, QLatin1Char('n')) + "/x.mdb" << true
            << "@/k/" + QString(255, QLatin1Char('n')) + "/x.mdb"
            << "@/k/" + QString(255, QLatin1Char('n'));
        // 4096 separators push the path past PATH_MAX though every name is short, so the whole
        // length is checked as well as each name.
        QTest::addRow("%s: a path longer than PATH_MAX", name)
            << rules << "@/l/" + QString(4096, QLatin1Char('/')) + "x.mdb" << false
            << "@/l/" + QString(4096, QLatin1Char('/')) + "x.mdb"
            << "";
        // A NUL cannot appear in a file system path, so such a target is refused under both rules.
        QTest::addRow("%s: a NUL in a folder name", name)
            << rules << "@/m" + QString(QChar(0)) + "n/x.mdb" << false
            << "@/m" + QString(QChar(0)) + "n/x.mdb"
            << "";
    }
}

// TempFolder is new per row, so after a refusal an empty folder shows that MkDirFolder made
// nothing. The '@' marker in all three strings becomes that folder's path before the rules are set
// and the engine is built.
void TestTargetPath::mkDirFolder() {
    QFETCH(PathRules, rules);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(QString, trimmed);
    QFETCH(QString, createdFolder);
    qv::test::TempFolder temp;
    target.replace(QLatin1Char('@'), temp.path());
    trimmed.replace(QLatin1Char('@'), temp.path());
    createdFolder.replace(QLatin1Char('@'), temp.path());
    qv::paths::setPathRules(rules);

    CopyEngine engine;
    QCOMPARE(engine.MkDirFolder(target), accepted);
    QCOMPARE(target, trimmed);
    if (!createdFolder.isEmpty())
        QVERIFY(QFileInfo(createdFolder).isDir());
    if (!accepted)
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

// levels repeats "lvl/" until it reaches 1 << 20 = 1048576 characters, which takes 262144 levels;
// the second row puts 2 << 20 = 2097152 characters in a single name. Each row runs with and
// without the component, and tooLong keeps its %1 for the row's byte count.
void TestTargetPath::absurdTargetRefusedQuickly_data() {
    QTest::addColumn<bool>("component"); // the path-check component registered
    QTest::addColumn<QString>("tail");   // below the temporary folder
    QTest::addColumn<QString>("message");
    QString levels;
    while (levels.size() < (1 << 20))
        levels += QStringLiteral("lvl/");
    const QString tooLong =
        QStringLiteral("备份目标路径太长（%1 字节），超过了系统允许的 4095 字节！");
    for (const bool component : {false, true}) {
        const char* with = component ? "with the component" : "engine alone";
        QTest::addRow("%s: 1 MiB, thousands of levels", with)
            << component << levels + "x.mdb" << tooLong;
        QTest::addRow("%s: 2 MiB, one name", with)
            << component << "a/" + QString(2 << 20, QLatin1Char('n')) + "/x.mdb" << tooLong;
        // The name is 300 ASCII characters, so its byte count is fixed and this message carries no
        // %1.
        QTest::addRow("%s: a name too long in a short path", with)
            << component << "a/" + QString(300, QLatin1Char('n')) + "/x.mdb"
            << QStringLiteral(
                   "备份目标路径中有一个文件或文件夹名太长（300 字节），超过了系统允许的 "
                   "255 字节！");
    }
}

// A target the system cannot take is refused with one clear message before any folder is made,
// in time linear in its length.
void TestTargetPath::absurdTargetRefusedQuickly() {
    QFETCH(bool, component);
    QFETCH(QString, tail);
    QFETCH(QString, message);
#ifndef QV_ZELTAP
    if (component)
        QSKIP("the path-check library is not part of this build");
#else
    // Registered for this row only: the other tests here expect no component.
    struct Registration {
        bool on;
        ~Registration() {
            if (on)
                qv::test::runRegistrationTool(QStringLiteral(QV_ZELTAP), true);
        }
    } registration{component};
    // Registered only after the guard exists, so even a failed registration still reaches the
    // destructor.
    if (component)
        QVERIFY(qv::test::runRegistrationTool(QStringLiteral(QV_ZELTAP)));
#endif
    qv::test::TempFolder temp;
    QString source = temp.write("data.mdb", "bytes");
    QString target = temp.path() + "/" + tail;
    // The byte count in the message is that of the full target, temporary folder included, as
    // encoded for the file system, so it varies with the temporary folder's path.
    if (message.contains(QLatin1String("%1")))
        message = message.arg(QFile::encodeName(target).size());
    // Created before the copy, so every message the engine shows is recorded here instead of being
    // displayed.
    qv::test::FakeDialogService dialogs;

    QElapsedTimer clock;
    clock.start();
    // The source exists and only the target is absurd, so any message comes from the target path
    // alone.
    CopyEngine().GoCopyFile(source, target, QStringLiteral("False"));
    const qint64 elapsed = clock.elapsed();

    // Exactly one message, with this title and icon: neither the engine nor the component adds a
    // second message after the refusal.
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(dialogs.shown[0].icon, qv::ui::MessageIcon::Exclamation);
    // Only the source remains, hidden entries included, so no level of the target was created
    // before the refusal.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"data.mdb"});
    // Walked level by level, 1 MiB took seconds, growing with the square of the length.
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

// AddNewFolder treats the last piece as the file name: p and p/q are made, but r is not.
void TestTargetPath::addNewFolderCreatesEveryLevelButTheLast() {
    qv::test::TempFolder temp;
    CopyEngine engine;
    QVERIFY(engine.AddNewFolder(temp.path() + "/p/q/r"));
    QVERIFY(QFileInfo(temp.path() + "/p/q").isDir());
    QVERIFY(!QFileInfo::exists(temp.path() + "/p/q/r"));
}

// A file named p stands where the first folder must go. AddNewFolder still reports true and leaves
// that file and its contents untouched.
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
    // Neither a missing folder nor a blank path draws a message when the component is absent.
    qv::CheckTargetPath(temp.path() + "/new/x.mdb");
    qv::CheckTargetPath(QStringLiteral("   "));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestTargetPath::checkTargetPathAsksComponent() {
#ifndef QV_ZELTAP
    QSKIP("the path-check library is not part of this build");
#else
    // Registered for the rest of this function, so every CheckTargetPath and GoCopyFile call below
    // meets the component.
    QVERIFY(qv::test::runRegistrationTool(QStringLiteral(QV_ZELTAP)));
    qv::test::FakeDialogService dialogs;
    qv::test::TempFolder temp;

    // The component makes the folder by itself, without asking.
    qv::CheckTargetPath(temp.path() + "/made by/组件/x.mdb");
    // The component creates the missing levels without a question, and CheckTargetPath itself
    // shows nothing.
    QVERIFY(QFileInfo(temp.path() + "/made by/组件").isDir());
    QVERIFY(dialogs.shown.isEmpty());

    // Under the Linux rules a "|" or ":" is an ordinary character.
    qv::CheckTargetPath(temp.path() + "/a|b/c:d/x.mdb");
    QVERIFY(QFileInfo(temp.path() + "/a|b/c:d").isDir());
    QVERIFY(dialogs.shown.isEmpty());

    // Under the Windows rules the component refuses it with its own Simplified-Chinese messages;
    // the check adds nothing.
    qv::paths::setPathRules(PathRules::Windows);
    qv::CheckTargetPath(temp.path() + "/e|f/x.mdb");
    // Two messages, both from the component: its character refusal and its not-created notice. The
    // folder is not made.
    QCOMPARE(dialogs.shown.size(), 2);
    QVERIFY(dialogs.shown[0].text.startsWith(QStringLiteral("文件名不能包含下列任何字符之一：")));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("路径未创建成功！"));
    QVERIFY(!QFileInfo::exists(temp.path() + "/e|f"));

    // Whole runs with the component in place, under both rules: a colon in the file name is
    // refused by the Windows rules only.
    for (const PathRules rules : {PathRules::Linux, PathRules::Windows}) {
        qv::paths::setPathRules(rules);
        dialogs.clear();
        QString source = temp.write("data.mdb", "bytes");
        QString target = temp.path() + "/bak/2009/data.mdb";
        CopyEngine().GoCopyFile(source, target, QStringLiteral("True"));
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(qv::test::readAll(target), QByteArray("bytes"));

        QString colon = temp.path() + "/bak/report 10:30.txt";
        CopyEngine().GoCopyFile(source, colon, QStringLiteral("True"));
        if (rules == PathRules::Linux) {
            QVERIFY(dialogs.shown.isEmpty());
            QCOMPARE(qv::test::readAll(colon), QByteArray("bytes"));
        } else {
            // A single message, distinct from the component's pair of texts seen above.
            QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("备份目标路径为非法字符串！")});
        }
    }
#endif
}

QTEST_MAIN(TestTargetPath)
#include "test_targetpath.moc"
