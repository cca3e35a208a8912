/*
 * Drives the path-check component the way the program reaches it: initTestCase registers it once
 * in a private registry, and each check call creates it by class identifier. Each test function
 * gets a new temporary folder holding data, made the current directory so relative paths resolve
 * there. cleanup restores the platform's rules and the saved directory before deleting that
 * folder. PathCheckEx takes the path by reference, a fontStyle that picks Simplified (0) or
 * Traditional (1) texts in these rows, and a show-message flag. Its dialogs land in a
 * FakeDialogService, whose queued answers reply to its questions.
 */
#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "platform/com/interfaces/CreatPath.h"
#include "platform/ui/PathRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

using namespace qv::com;
using qv::paths::PathRules;

Q_DECLARE_METATYPE(qv::paths::PathRules)

namespace {
// The Windows rules' character refusal, always followed by kNotCreated in these tests; it reads
// the same under both font styles.
const QString kCharsMessage =
    QStringLiteral("文件名不能包含下列任何字符之一：\r\n \\ / : * ? \" > < |");
const QString kNotCreated = QStringLiteral("路径未创建成功！");
const QString kDrive = QStringLiteral("不能创建磁盘驱动器！");
} // namespace

// Zeltap as the program meets it: registered into a private registry and created by its class
// identifier.
class PathCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pathCheck_data();
    void pathCheck();
    void forbiddenCharacters_data();
    void forbiddenCharacters();
    void namesUnderEitherRules_data();
    void namesUnderEitherRules();
    void traditionalMessages();
    void pathShownAsGiven_data();
    void pathShownAsGiven();
    void overlongPaths_data();
    void overlongPaths();

private:
    // Creates a new instance for each call. A creation failure fails the test with the reason
    // CreateInstance gives, and a failing PathCheckEx call returns the preset result.
    VbBool check(QString& path, qint16 fontStyle, bool showMsg);

    qv::test::PrivateRegistry registry_;
    // Made in init and deleted in cleanup, so each test function starts in a new folder.
    qv::test::TempFolder* temp_ = nullptr;
    // Taken once in initTestCase and restored after each test, because init moves the current
    // directory into the temporary folder.
    QString savedCurrent_;
};

void PathCheckTest::initTestCase() {
    // Every test relies on this registration, so the whole case stops here if it fails.
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_ZELTAP)), kOk);
    savedCurrent_ = QDir::currentPath();
}

void PathCheckTest::init() {
    temp_ = new qv::test::TempFolder;
    QDir(temp_->path()).mkpath("data");
    QDir::setCurrent(temp_->path()); // relative paths start here
}

void PathCheckTest::cleanup() {
    qv::paths::setPathRules(qv::paths::platformPathRules());
    QDir::setCurrent(savedCurrent_);
    delete temp_;
    temp_ = nullptr;
}

VbBool PathCheckTest::check(QString& path, qint16 fontStyle, bool showMsg) {
    ComPtr<ICreatPath> creatPath;
    QString why;
    const HResult hr = CreateInstance(clsidCreatPath(), iidCreatPath(), creatPath.out(), &why);
    if (hr != kOk) {
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return 1;
    }
    VbBool result = 1;
    if (creatPath->PathCheckEx(path, fontStyle, toVb(showMsg), &result) != kOk)
        return 1;
    return result;
}

// answers are queued replies to questions; messages are the expected texts in order; existAfter
// and absentAfter are relative to the temporary folder. A question comes only when showMsg is set
// and a level is missing, so the existing-folder rows show nothing. With showMsg false, missing
// levels are made silently. The rows answering 6 and 7 are the Yes and declined cases.
void PathCheckTest::pathCheck_data() {
    QTest::addColumn<QString>("path"); // "@": the test's folder, holding the folder data
    QTest::addColumn<QString>("file"); // a file made first, when given
    QTest::addColumn<bool>("showMsg");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("existAfter");
    QTest::addColumn<QStringList>("absentAfter");
    const QList<int> none;
    const QStringList nothing;
    QTest::newRow("existing folder with the closing separator")
        << "@/data/"
        << "" << true << none << true << nothing << nothing << nothing;
    QTest::newRow("existing folder without the closing separator")
        << "@/data"
        << "" << true << none << true << nothing << nothing << nothing;
    QTest::newRow("the root exists") << "/"
                                     << "" << true << none << true << nothing << nothing << nothing;
    QTest::newRow("missing level created without asking")
        << "@/data/new/"
        << "" << false << none << true << nothing << QStringList{"data/new"} << nothing;
    QTest::newRow("nested levels created")
        << "@/data/new/a/b/"
        << "" << false << none << true << nothing
        << QStringList{"data/new", "data/new/a", "data/new/a/b"} << nothing;
    QTest::newRow("question first, answered Yes")
        << "@/data/new/"
        << "" << true << QList<int>{6} << true
        << QStringList{"路径“@/data/new/”不存在，是否现在创建？"} << QStringList{"data/new"}
        << nothing;
    QTest::newRow("question declined") << "@/data/new/"
                                       << "" << true << QList<int>{7} << false
                                       << QStringList{"路径“@/data/new/”不存在，是否现在创建？"}
                                       << nothing << QStringList{"data/new"};
    QTest::newRow("relative path below an existing first folder")
        << "data/rel/"
        << "" << false << none << true << nothing << QStringList{"data/rel"} << nothing;
    // The first folder of a relative path is treated like a drive: when it is missing, the check
    // names it and makes nothing.
    QTest::newRow("relative path whose first folder is missing")
        << "nodrive/x/"
        << "" << false << none << false << QStringList{"磁盘“nodrive”不存在！", kNotCreated}
        << nothing << QStringList{"nodrive"};
    // Both short rows get the drive message rather than a question, and nothing is made.
    QTest::newRow("fewer than three pieces: a relative folder and a name")
        << "data/new"
        << "" << false << none << false << QStringList{kDrive, kNotCreated} << nothing
        << QStringList{"data/new"};
    QTest::newRow("fewer than three pieces: a name below the root")
        << "/quorvel-no-such-folder"
        << "" << false << none << false << QStringList{kDrive, kNotCreated} << nothing << nothing;
    // A file in the way makes creation fail with kNotCreated alone; pathCheck then checks that the
    // file still holds its bytes.
    QTest::newRow("a file stands where a folder must be made")
        << "@/data/file/sub/"
        << "data/file" << false << none << false << QStringList{kNotCreated} << nothing
        << QStringList{"data/file/sub"};
    QTest::newRow("a file stands at the folder itself")
        << "@/data/file/"
        << "data/file" << false << none << false << QStringList{kNotCreated} << nothing << nothing;
    // Empty and blank paths return false without any message, even with showMsg set.
    QTest::newRow("empty path") << ""
                                << "" << true << none << false << nothing << nothing << nothing;
    QTest::newRow("blank path") << "  \t "
                                << "" << true << none << false << nothing << nothing << nothing;
    // A path made only of separators names the root, which exists.
    QTest::newRow("only separators: two")
        << "//"
        << "" << true << none << true << nothing << nothing << nothing;
    QTest::newRow("only separators: many")
        << "//////"
        << "" << true << none << true << nothing << nothing << nothing;
    QTest::newRow("doubled separators still reach the folder")
        << "@//data//new//"
        << "" << false << none << true << nothing << QStringList{"data/new"} << nothing;
}

// '@' becomes the temporary folder in both the path and the messages. The path is passed by
// reference yet must come back unchanged, and in a question row that shows messages, the first
// must be a Yes/No question with its title.
void PathCheckTest::pathCheck() {
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(bool, showMsg);
    QFETCH(QList<int>, answers);
    QFETCH(bool, result);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, existAfter);
    QFETCH(QStringList, absentAfter);
    if (!file.isEmpty())
        temp_->write(file, "a file");
    path.replace("@", temp_->path());
    messages.replaceInStrings("@", temp_->path());

    qv::test::FakeDialogService dialogs;
    dialogs.answers.append(answers);
    const QString given = path;
    QCOMPARE(check(path, 0, showMsg), toVb(result));
    QCOMPARE(path, given);
    QCOMPARE(dialogs.texts(), messages);
    for (const QString& folder : existAfter)
        QVERIFY2(QFileInfo(temp_->file(folder)).isDir(), qPrintable(folder));
    for (const QString& folder : absentAfter)
        QVERIFY2(!QFileInfo::exists(temp_->file(folder)), qPrintable(folder));
    if (!file.isEmpty())
        QCOMPARE(qv::test::readAll(temp_->file(file)), QByteArray("a file"));
    if (showMsg && !messages.isEmpty()) {
        QCOMPARE(dialogs.shown.first().icon, qv::ui::MessageIcon::Question);
        QCOMPARE(dialogs.shown.first().buttons, qv::ui::MessageButtons::YesNo);
        QCOMPARE(dialogs.shown.first().title, QString("提示"));
    }
}

void PathCheckTest::forbiddenCharacters_data() {
    QTest::addColumn<QString>("name");
    for (const char* c : {"\\", ":", "*", "?", "\"", ">", "<", "|"})
        QTest::newRow(qPrintable(QString("a%1b").arg(c))) << QString("a%1b").arg(c);
    QTest::newRow("every forbidden character") << "\\:*?\"><|";
    QTest::newRow("in a deeper level") << "ok/x|y";
}

// The nine characters are the Windows rules' refusal.
void PathCheckTest::forbiddenCharacters() {
    QFETCH(QString, name);
    // Under the Windows rules every row is refused with two exclamation messages, and data stays
    // empty. Even "ok" in the deeper row is not made before the refusal.
    qv::paths::setPathRules(PathRules::Windows);
    qv::test::FakeDialogService dialogs;
    QString path = temp_->path() + "/data/" + name + "/";
    QCOMPARE(check(path, 0, false), kVbFalse);
    QCOMPARE(dialogs.texts(), (QStringList{kCharsMessage, kNotCreated}));
    QCOMPARE(dialogs.shown.at(0).icon, qv::ui::MessageIcon::Exclamation);
    QCOMPARE(dialogs.shown.at(1).icon, qv::ui::MessageIcon::Exclamation);
    QCOMPARE(QDir(temp_->file("data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void PathCheckTest::namesUnderEitherRules_data() {
    QTest::addColumn<PathRules>("rules");
    QTest::addColumn<QString>("name"); // below data/
    QTest::addColumn<bool>("windowsRefuses");
    const struct {
        const char* row;
        QString name;
        bool windowsRefuses;
    } names[] = {
        {"colon", QStringLiteral("a:b"), true},
        {"CJK, blank and double quotes", QStringLiteral("备份 \"x\""), true},
        {"question mark", QStringLiteral("q?"), true},
        {"star", QStringLiteral("*"), true},
        {"angle brackets and bar", QStringLiteral("<a|b>"), true},
        {"backslash", QStringLiteral("a\\b"), true},
        {"in a deeper level", QStringLiteral("ok/10:30"), true},
        {"leading and trailing blanks", QStringLiteral(" a b "), false},
        {"only a blank", QStringLiteral(" "), false},
        {"semicolon, quote and dots", QStringLiteral("a;b's..c"), false},
        {"Traditional characters", QStringLiteral("備份資料"), false},
        {"a name of exactly NAME_MAX bytes", QString(255, QLatin1Char('n')), false},
    };
    // Each of the twelve names is paired with both rule sets, giving 24 rows.
    for (const PathRules rules : {PathRules::Linux, PathRules::Windows}) {
        for (const auto& each : names)
            QTest::addRow("%s: %s", rules == PathRules::Linux ? "Linux" : "Windows", each.row)
                << rules << each.name << each.windowsRefuses;
    }
}

// The Linux rules refuse only what the file system refuses: every one of these names is legal.
void PathCheckTest::namesUnderEitherRules() {
    QFETCH(PathRules, rules);
    QFETCH(QString, name);
    QFETCH(bool, windowsRefuses);
    qv::paths::setPathRules(rules);
    // Only a flagged name under the Windows rules is refused. Then no folder is made and the two
    // messages appear; otherwise the folder exists and nothing is shown.
    const bool refused = rules == PathRules::Windows && windowsRefuses;
    qv::test::FakeDialogService dialogs;
    QString path = temp_->path() + "/data/" + name + "/";
    QCOMPARE(check(path, 0, false), toVb(!refused));
    QCOMPARE(QFileInfo(temp_->file("data/" + name)).isDir(), !refused);
    if (refused)
        QCOMPARE(dialogs.texts(), (QStringList{kCharsMessage, kNotCreated}));
    else
        QCOMPARE(dialogs.texts(), QStringList());
}

// With fontStyle 1 the four calls give, in order, the drive pair, the missing-disk pair, the
// character pair and the question. The declined question adds no not-created message, and the
// character text matches the Simplified one.
void PathCheckTest::traditionalMessages() {
    qv::paths::setPathRules(PathRules::Windows);
    qv::test::FakeDialogService dialogs;
    QString drive = "/x";
    QCOMPARE(check(drive, 1, false), kVbFalse);
    QString missing = "nodrive/x/";
    QCOMPARE(check(missing, 1, false), kVbFalse);
    QString bad = temp_->path() + "/data/a*b/";
    QCOMPARE(check(bad, 1, false), kVbFalse);
    dialogs.answers << 7;
    QString asked = temp_->path() + "/data/new/";
    QCOMPARE(check(asked, 1, true), kVbFalse);
    QCOMPARE(
        dialogs.texts(),
        (QStringList{"不能創建磁盤驅動器！", "路徑未創建成功！", "磁盤“nodrive”不存在！",
                     "路徑未創建成功！", "文件名不能包含下列任何字符之一：\r\n \\ / : * ? \" > < |",
                     "路徑未創建成功！", "路徑“" + asked + "”不存在，是否現在創建？"}));
    // The next call in the default script is Simplified again.
    dialogs.clear();
    QCOMPARE(check(drive, 0, false), kVbFalse);
    QCOMPARE(dialogs.texts(), (QStringList{kDrive, kNotCreated}));
}

// The third row puts %1 inside the folder name itself. The expected text substitutes once, so the
// component must show the path without treating that %1 as a placeholder. ß and the emoji lie
// outside code page 936 and must come through unchanged too.
void PathCheckTest::pathShownAsGiven_data() {
    QTest::addColumn<qint16>("fontStyle");
    QTest::addColumn<QString>("folder"); // a folder name of the path, missing
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("driveMessage");
    QTest::newRow("Traditional name, Simplified texts") << qint16(0) << "備份資料"
                                                        << "路径“%1”不存在，是否现在创建？"
                                                        << "磁盘“%1”不存在！";
    QTest::newRow("Simplified name, Traditional texts") << qint16(1) << "备份资料"
                                                        << "路徑“%1”不存在，是否現在創建？"
                                                        << "磁盤“%1”不存在！";
    QTest::newRow("characters outside code page 936") << qint16(1) << "ß😀 %1 x"
                                                      << "路徑“%1”不存在，是否現在創建？"
                                                      << "磁盤“%1”不存在！";
}

// Only the fixed words of a message change script: a path is the user's, shown as given.
void PathCheckTest::pathShownAsGiven() {
    QFETCH(qint16, fontStyle);
    QFETCH(QString, folder);
    QFETCH(QString, question);
    QFETCH(QString, driveMessage);
    qv::test::FakeDialogService dialogs;
    dialogs.answers << 7;
    QString asked = temp_->path() + "/data/" + folder + "/";
    QCOMPARE(check(asked, fontStyle, true), kVbFalse);
    QString relative = folder + "/x/";
    // The relative path's first folder is missing, which gives the drive message naming that
    // folder and then kNotCreated. Only the first two of the three texts are compared.
    QCOMPARE(check(relative, fontStyle, false), kVbFalse);
    QCOMPARE(dialogs.texts().size(), 3);
    QCOMPARE(dialogs.texts().at(0), QString(question).replace("%1", asked));
    QCOMPARE(dialogs.texts().at(1), QString(driveMessage).replace("%1", folder));
    // The declined question leaves the by-reference path as given.
    QCOMPARE(asked, temp_->path() + "/data/" + folder + "/");
}

// deep is 24 levels of 201 characters, 4824 in all before the temporary prefix: past the 4095-byte
// limit though each name fits. levels is 262144 repetitions of "lvl/", 1 MiB. The %1 is filled
// with the byte count of the whole path.
void PathCheckTest::overlongPaths_data() {
    QTest::addColumn<QString>("tail"); // below data/
    QTest::addColumn<QString>("message");
    QTest::newRow("a name longer than NAME_MAX")
        << QString(256, QLatin1Char('n')) + "/"
        << "路径中有一个文件或文件夹名太长（256 字节），超过了系统允许的 255 字节！";
    QTest::newRow("a CJK name longer than NAME_MAX in bytes")
        << QString(86, QChar(0x5907)) + "/"
        << "路径中有一个文件或文件夹名太长（258 字节），超过了系统允许的 255 字节！";
    QString deep;
    for (int i = 0; i < 24; ++i)
        deep += QString(200, QLatin1Char('d')) + "/";
    QTest::newRow("a path longer than PATH_MAX")
        << deep << "路径太长（%1 字节），超过了系统允许的 4095 字节！";
    QString levels;
    while (levels.size() < (1 << 20))
        levels += QStringLiteral("lvl/");
    QTest::newRow("1 MiB, thousands of levels")
        << levels << "路径太长（%1 字节），超过了系统允许的 4095 字节！";
    QTest::newRow("a NUL in a name") << "a" + QString(QChar(0)) + "b/"
                                     << "路径中不能包含空字符（NUL）！";
}

// Refused before the question and before any folder is made, quickly, under either rules.
void PathCheckTest::overlongPaths() {
    QFETCH(QString, tail);
    QFETCH(QString, message);
    for (const PathRules rules : {PathRules::Linux, PathRules::Windows}) {
        qv::paths::setPathRules(rules);
        qv::test::FakeDialogService dialogs;
        // Answer 6 is queued so that a question, if asked, would be accepted and folders made. The
        // two expected messages and the empty data folder show that the refusal comes first.
        dialogs.answers << 6;
        QString path = temp_->path() + "/data/" + tail;
        // The count is taken from the path as encoded for the file system, temporary folder
        // included.
        const QString expected =
            QString(message).replace("%1", QString::number(QFile::encodeName(path).size()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(check(path, 0, true), kVbFalse);
        // One second leaves wide room for a pass linear in the length, even for the 1 MiB row.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString("%1 ms").arg(clock.elapsed())));
        QCOMPARE(dialogs.texts(), (QStringList{expected, kNotCreated}));
        QCOMPARE(dialogs.shown.at(0).icon, qv::ui::MessageIcon::Exclamation);
        QCOMPARE(QDir(temp_->file("data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
}

QTEST_MAIN(PathCheckTest)
#include "test_pathcheck.moc"
