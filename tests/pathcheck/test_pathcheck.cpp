#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "platform/com/interfaces/CreatPath.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace qv::com;

namespace {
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
    void traditionalMessages();
    void overlongPaths_data();
    void overlongPaths();

private:
    VbBool check(QString& path, qint16 fontStyle, bool showMsg);

    qv::test::PrivateRegistry registry_;
    qv::test::TempFolder* temp_ = nullptr;
    QString savedCurrent_;
};

void PathCheckTest::initTestCase() {
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_ZELTAP)), kOk);
    savedCurrent_ = QDir::currentPath();
}

void PathCheckTest::init() {
    temp_ = new qv::test::TempFolder;
    QDir(temp_->path()).mkpath("data");
    QDir::setCurrent(temp_->path()); // relative paths start here
}

void PathCheckTest::cleanup() {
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
    QTest::newRow("relative path whose first folder is missing")
        << "nodrive/x/"
        << "" << false << none << false << QStringList{"磁盘“nodrive”不存在！", kNotCreated}
        << nothing << QStringList{"nodrive"};
    QTest::newRow("fewer than three pieces: a relative folder and a name")
        << "data/new"
        << "" << false << none << false << QStringList{kDrive, kNotCreated} << nothing
        << QStringList{"data/new"};
    QTest::newRow("fewer than three pieces: a name below the root")
        << "/quorvel-no-such-folder"
        << "" << false << none << false << QStringList{kDrive, kNotCreated} << nothing << nothing;
    QTest::newRow("a file stands where a folder must be made")
        << "@/data/file/sub/"
        << "data/file" << false << none << false << QStringList{kNotCreated} << nothing
        << QStringList{"data/file/sub"};
    QTest::newRow("a file stands at the folder itself")
        << "@/data/file/"
        << "data/file" << false << none << false << QStringList{kNotCreated} << nothing << nothing;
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

void PathCheckTest::forbiddenCharacters() {
    QFETCH(QString, name);
    qv::test::FakeDialogService dialogs;
    QString path = temp_->path() + "/data/" + name + "/";
    QCOMPARE(check(path, 0, false), kVbFalse);
    QCOMPARE(dialogs.texts(), (QStringList{kCharsMessage, kNotCreated}));
    QCOMPARE(dialogs.shown.at(0).icon, qv::ui::MessageIcon::Exclamation);
    QCOMPARE(dialogs.shown.at(1).icon, qv::ui::MessageIcon::Exclamation);
    QCOMPARE(QDir(temp_->file("data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void PathCheckTest::traditionalMessages() {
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

void PathCheckTest::overlongPaths_data() {
    QTest::addColumn<QString>("tail");
    QTest::newRow("a name longer than NAME_MAX") << QString(300, QLatin1Char('n')) + "/";
    QString deep;
    for (int i = 0; i < 24; ++i)
        deep += QString(200, QLatin1Char('d')) + "/";
    QTest::newRow("a path longer than PATH_MAX") << deep;
}

void PathCheckTest::overlongPaths() {
    QFETCH(QString, tail);
    qv::test::FakeDialogService dialogs;
    dialogs.answers << 6;
    QString path = temp_->path() + "/data/" + tail;
    QCOMPARE(check(path, 0, true), kVbFalse);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.texts().last(), kNotCreated);
}

QTEST_MAIN(PathCheckTest)
#include "test_pathcheck.moc"
