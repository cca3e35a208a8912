/*
 * Checks conversion between Simplified and Traditional script, and the message boxes built on it.
 * Each test is table-driven through a _data slot and its QFETCH columns. Conversions go through
 * FontStyleSwap and are measured against CodePage936 encodings. Message tests install a
 * FakeDialogService, queue its answer, set the process-wide qv::script::FontStyle and then inspect
 * the recorded boxes. pathSpellings builds a real folder, file and symbolic link inside a
 * temporary directory.
 */
#include "FakeDialogService.h"
#include "script/CodePage936.h"
#include "script/FontStyleSwap.h"
#include "script/ScriptUnit.h"

#include <QtTest>

using qv::script::CodePage936;
using qv::script::FontStyleSwap;
using namespace qv::ui;

class ScriptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every data row. Without it, a row's FontStyle (say 1) would still be in force for
    // a later test that never sets it, and that test would show Traditional text.
    void cleanup() { qv::script::FontStyle = 0; }

    void conversion_data();
    void conversion();
    void mappingInCodePage_data();
    void mappingInCodePage();
    void convertScriptFollowsSetting_data();
    void convertScriptFollowsSetting();
    void showMessage_data();
    void showMessage();
    void showMessageWith_data();
    void showMessageWith();
    void showMessageKeeping_data();
    void showMessageKeeping();
    void pathSpellings();
};

// argumentAfter is what the caller's variable holds after the call. Characters the code page lacks
// become ? in both the result and the argument, while the script change appears only in the
// result.
void ScriptTest::conversion_data() {
    QTest::addColumn<bool>("toTraditional");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("argumentAfter");
    QTest::newRow("Traditional to Simplified") << false << "路徑未創建成功！"
                                               << "路径未创建成功！"
                                               << "路徑未創建成功！";
    QTest::newRow("Simplified passes the Simplified mapping unchanged")
        << false << "路径未创建成功！"
        << "路径未创建成功！"
        << "路径未创建成功！";
    QTest::newRow("Simplified to Traditional") << true << "磁盘“Q:”不存在！"
                                               << "磁盤“Q:”不存在！"
                                               << "磁盘“Q:”不存在！";
    QTest::newRow("Traditional passes the Traditional mapping unchanged") << true << "錯誤提示"
                                                                          << "錯誤提示"
                                                                          << "錯誤提示";
    QTest::newRow("Latin text and line breaks untouched") << true << "a\\b: 12\r\nx"
                                                          << "a\\b: 12\r\nx"
                                                          << "a\\b: 12\r\nx";
    QTest::newRow("empty") << true << ""
                           << ""
                           << "";
    // 😀 and ß each become one ?. The argument gets the ?s but keeps its Simplified characters.
    QTest::newRow("characters the code page lacks replaced, argument too") << true << "路径😀ß"
                                                                           << "路徑??"
                                                                           << "路径??";
    QTest::newRow("only unrepresentable characters") << false << "😀😀"
                                                     << "??"
                                                     << "??";
    // fromUtf8 with an explicit length of 5 keeps the embedded NUL, which a plain literal would
    // cut off.
    QTest::newRow("the mapping stops at a NUL; the argument keeps all")
        << false << QString::fromUtf8("ab\0cd", 5) << "ab" << QString::fromUtf8("ab\0cd", 5);
}

void ScriptTest::conversion() {
    QFETCH(bool, toTraditional);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, argumentAfter);
    FontStyleSwap swap;
    QString argument = input;
    // FontNewtoOld serves the rows that convert to Traditional and FontOldtoNew the others, as the
    // toTraditional column selects.
    const QString result =
        toTraditional ? swap.FontNewtoOld(argument) : swap.FontOldtoNew(argument);
    QCOMPARE(result, output);
    QCOMPARE(argument, argumentAfter);
    // The result must encode to as many code page 936 bytes as the input has before its first NUL.
    // For "ab\0cd" the NUL is at index 2, so the result must take 2 bytes; without a NUL the whole
    // length counts.
    const QByteArray bytes = CodePage936::encode(input);
    const qsizetype nul = bytes.indexOf('\0');
    QCOMPARE(CodePage936::encode(result).size(), nul >= 0 ? nul : bytes.size());
}

// Each row gives the input, the injected mapping's result and the expected text. The expected
// output keeps the input's code page byte length: "路径ab" takes six bytes (two per Chinese
// character, one per Latin letter), so a failing mapping gives six blanks.
void ScriptTest::mappingInCodePage_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("mapped"); // "<fail>": the mapping fails
    QTest::addColumn<QString>("output");
    QTest::newRow("failing mapping gives n blanks") << "路径ab"
                                                    << "<fail>"
                                                    << "      ";
    // The mapping returns eight bytes for a four-byte input, so the row expects four blanks rather
    // than a cut result.
    QTest::newRow("result too long for n bytes gives n blanks") << "路径"
                                                                << "路径路径"
                                                                << "    ";
    QTest::newRow("shorter result padded with blanks") << "路径ab"
                                                       << "路径"
                                                       << "路径  ";
    // 😀 is outside the code page, and the row expects the source character 径 kept in its place, so
    // the output equals the input.
    QTest::newRow("character outside the code page keeps its source") << "路径"
                                                                      << "路😀"
                                                                      << "路径";
    // A lone 😀 lines up with no source character. It becomes one ?, and the remaining three bytes
    // are padded with blanks.
    QTest::newRow("unaligned result outside the code page becomes ?") << "路径"
                                                                      << "😀"
                                                                      << "?   ";
    // Empty input gives empty output, whatever the mapping returns.
    QTest::newRow("empty input maps to empty") << ""
                                               << "x"
                                               << "";
}

void ScriptTest::mappingInCodePage() {
    QFETCH(QString, input);
    QFETCH(QString, mapped);
    QFETCH(QString, output);
    QString argument = input;
    // The lambda ignores the text it is given. It returns nullopt for the "<fail>" marker and the
    // row's mapped text otherwise, so each row fixes the mapping result exactly.
    const QString result =
        FontStyleSwap::mapThroughCodePage(argument, [&](const QString&) -> std::optional<QString> {
            if (mapped == "<fail>")
                return std::nullopt;
            return mapped;
        });
    QCOMPARE(result, output);
}

// Only setting 1 selects Traditional; 0, 2 and -1 all give Simplified, and forceSimplified
// overrides 1.
void ScriptTest::convertScriptFollowsSetting_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("forceSimplified");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0: Simplified") << 0 << false << "路径错误";
    QTest::newRow("1: Traditional") << 1 << false << "路徑錯誤";
    QTest::newRow("2: Simplified") << 2 << false << "路径错误";
    QTest::newRow("-1: Simplified") << -1 << false << "路径错误";
    QTest::newRow("1 with Simplified forced") << 1 << true << "路径错误";
}

void ScriptTest::convertScriptFollowsSetting() {
    QFETCH(int, setting);
    QFETCH(bool, forceSimplified);
    QFETCH(QString, expected);
    qv::script::FontStyle = qint16(setting);
    // Both spellings of the input must reach the same expected text, so the conversion has to work
    // in both directions.
    QCOMPARE(qv::script::ConvertScript("路径错误", forceSimplified), expected);
    QCOMPARE(qv::script::ConvertScript("路徑錯誤", forceSimplified), expected);
    // ToSimplified and ToTraditional must give the same result in every row, whatever FontStyle
    // is.
    QCOMPARE(qv::script::ToSimplified("路徑錯誤"), QString("路径错误"));
    QCOMPARE(qv::script::ToTraditional("路径错误"), QString("路徑錯誤"));
}

// Styles 0, 64 and -1 all expect the Critical icon and style 2 expects Information. A question
// expects the Question icon with Yes/No buttons, whatever the style.
void ScriptTest::showMessage_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<int>("result");
    // Expected when the text is empty or only whitespace; with setting 1 it is shown converted,
    // like any other text.
    const QString fallback = "错误！\r\n错误原因：未知！";
    const auto ok = MessageButtons::Ok;
    QTest::newRow("setting 0: Simplified shown unchanged, default title")
        << 0 << "路径未创建成功！" << 1 << "" << false << 1 << "路径未创建成功！"
        << "提示" << MessageIcon::Exclamation << ok << 0;
    QTest::newRow("setting 1: Traditional, the title as well")
        << 1 << "路径未创建成功！" << 1 << "错误提示" << false << 1 << "路徑未創建成功！"
        << "錯誤提示" << MessageIcon::Exclamation << ok << 0;
    QTest::newRow("setting 0: Traditional text shown Simplified")
        << 0 << "路徑" << 2 << "" << false << 1 << "路径"
        << "提示" << MessageIcon::Information << ok << 0;
    QTest::newRow("style 0 error") << 0 << "x" << 0 << "" << false << 1 << "x"
                                   << "提示" << MessageIcon::Critical << ok << 0;
    QTest::newRow("style 2 information") << 0 << "x" << 2 << "" << false << 1 << "x"
                                         << "提示" << MessageIcon::Information << ok << 0;
    QTest::newRow("style 64 shown as error") << 0 << "x" << 64 << "" << false << 1 << "x"
                                             << "提示" << MessageIcon::Critical << ok << 0;
    QTest::newRow("style -1 shown as error") << 0 << "x" << -1 << "" << false << 1 << "x"
                                             << "提示" << MessageIcon::Critical << ok << 0;
    QTest::newRow("empty text, style 2: fallback with information icon")
        << 0 << "" << 2 << "" << false << 1 << fallback << "提示" << MessageIcon::Information << ok
        << 0;
    QTest::newRow("blank text falls back too")
        << 0 << " \t \r\n " << 0 << "" << false << 1 << fallback << "提示" << MessageIcon::Critical
        << ok << 0;
    QTest::newRow("fallback in Traditional")
        << 1 << "" << 0 << "" << false << 1 << "錯誤！\r\n錯誤原因：未知！"
        << "提示" << MessageIcon::Critical << ok << 0;
    QTest::newRow("text and title trimmed, blank title becomes the default")
        << 0 << "  注意  " << 2 << "   " << false << 1 << "注意"
        << "提示" << MessageIcon::Information << ok << 0;
    // A question returns the queued answer unchanged (6 or 7), while the other rows queue 1 and
    // still expect 0 back.
    QTest::newRow("question answered Yes returns 6")
        << 0 << "是否现在创建？" << 0 << "" << true << 6 << "是否现在创建？"
        << "提示" << MessageIcon::Question << MessageButtons::YesNo << 6;
    QTest::newRow("question answered No returns 7")
        << 1 << "是否现在创建？" << 2 << "" << true << 7 << "是否現在創建？"
        << "提示" << MessageIcon::Question << MessageButtons::YesNo << 7;
}

void ScriptTest::showMessage() {
    QFETCH(int, setting);
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(bool, question);
    QFETCH(int, answer);
    QFETCH(QString, shownText);
    QFETCH(QString, shownTitle);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(int, result);

    // Constructing the fake installs it as the dialog service until it leaves scope, so
    // ShowMessage reaches it instead of a real box.
    qv::test::FakeDialogService dialogs;
    dialogs.answers << answer;
    qv::script::FontStyle = qint16(setting);
    QString argument = text;
    // argument is passed so that ShowMessage can write the shown text back into it, which the last
    // check verifies.
    QCOMPARE(int(qv::script::ShowMessage(argument, qint16(style), title, question)), result);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().text, shownText);
    QCOMPARE(dialogs.shown.first().title, shownTitle);
    QCOMPARE(dialogs.shown.first().icon, icon);
    QCOMPARE(dialogs.shown.first().buttons, buttons);
    QCOMPARE(argument, shownText); // the caller's variable takes what was shown
}

// fixed holds the message words with a %1 slot, and verbatim is the user's text placed there. The
// words are converted and trimmed; verbatim keeps its script, its end blanks and characters
// outside code page 936.
void ScriptTest::showMessageWith_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("verbatim");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("Simplified words, Traditional path kept") << 0 << "路徑“%1”不存在！"
                                                             << "/備份資料/"
                                                             << "路径“/備份資料/”不存在！";
    QTest::newRow("Traditional words, Simplified path kept") << 1 << "路径“%1”不存在！"
                                                             << "/备份资料/"
                                                             << "路徑“/备份资料/”不存在！";
    QTest::newRow("path outside code page 936 and with blanks at its ends kept")
        << 1 << "  磁盘“%1”不存在！  "
        << " ß😀 "
        << "磁盤“ ß😀 ”不存在！";
    // "%1%1" is inserted once and not expanded again, so the slot must be filled in a single pass.
    QTest::newRow("a %1 in the path is not filled in again") << 0 << "路径“%1”"
                                                             << "%1%1"
                                                             << "路径“%1%1”";
    // With only %1 as the fixed words, the shown text keeps verbatim's blanks, so trimming must
    // come before the insertion.
    QTest::newRow("the path alone") << 1 << "%1"
                                    << " 备份 "
                                    << " 备份 ";
}

// Only the fixed words change script; the user's text is shown exactly as given.
void ScriptTest::showMessageWith() {
    QFETCH(int, setting);
    QFETCH(QString, fixed);
    QFETCH(QString, verbatim);
    QFETCH(QString, shownText);
    qv::test::FakeDialogService dialogs;
    // The queued 7 comes back as is. The question flag gives the Question icon even though
    // kStyleError is passed.
    dialogs.answers << 7;
    qv::script::FontStyle = qint16(setting);
    QCOMPARE(
        int(qv::script::ShowMessageWith(fixed, verbatim, qv::script::kStyleError, "提示", true)),
        7);
    QCOMPARE(dialogs.texts(), QStringList{shownText});
    QCOMPARE(dialogs.shown.first().icon, MessageIcon::Question);
}

// verbatim lists the user's strings (here a database path and its folder), which keep their script
// wherever they appear in the text; everything around them is converted.
void ScriptTest::showMessageKeeping_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("verbatim");
    QTest::addColumn<QString>("shownText");
    const QStringList simplifiedPath{"/数据/备份资料/库.mdb", "/数据/备份资料"};
    QTest::newRow("Traditional words, the path and its copy's path kept")
        << 1 << "无法写入数据库“/数据/备份资料/库.mdb”：无法打开“/数据/备份资料/库.mdb.rekey”"
        << simplifiedPath
        << "無法寫入數據庫“/数据/备份资料/库.mdb”：無法打開“/数据/备份资料/库.mdb.rekey”";
    QTest::newRow("Simplified words, a Traditional path kept")
        << 0 << "數據庫“/備份資料/庫.mdb”已損壞" << QStringList{"/備份資料/庫.mdb", "/備份資料"}
        << "数据库“/備份資料/庫.mdb”已损坏";
    // Only the folder appears here, inside the path of another file, and that part alone keeps its
    // Simplified script.
    QTest::newRow("the folder, in the path of a file beside the database")
        << 1 << "无法创建文件“/数据/备份资料/tempData.mdb”" << simplifiedPath
        << "無法創建文件“/数据/备份资料/tempData.mdb”";
    QTest::newRow("no path in the text: all converted")
        << 1 << "连接未打开。" << simplifiedPath << "連接未打開。";
    // Blank text falls back to the default message, which contains no user string and is therefore
    // converted whole.
    QTest::newRow("empty text: the fallback, converted")
        << 1 << "  " << simplifiedPath << "錯誤！\r\n錯誤原因：未知！";
}

// Only the words around the user's own strings change script.
void ScriptTest::showMessageKeeping() {
    QFETCH(int, setting);
    QFETCH(QString, text);
    QFETCH(QStringList, verbatim);
    QFETCH(QString, shownText);
    qv::test::FakeDialogService dialogs;
    qv::script::FontStyle = qint16(setting);
    QString argument = text;
    // No answer is queued, so the fake answers with its default; ShowMessageKeeping is still
    // expected to return 0.
    QCOMPARE(int(qv::script::ShowMessageKeeping(argument, verbatim)), 0);
    QCOMPARE(dialogs.texts(), QStringList{shownText});
    QCOMPARE(argument, shownText);
}

void ScriptTest::pathSpellings() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/备份资料");
    QVERIFY(QDir().mkpath(folder));
    // The link gives the file a second spelling, and canonicalFilePath resolves that spelling to
    // the path through 备份资料.
    QVERIFY(QFile::link(folder, dir.path() + QStringLiteral("/link")));
    const QString viaLink = dir.path() + QStringLiteral("/link/库.mdb");
    QFile file(folder + QStringLiteral("/库.mdb"));
    // The file must exist, since canonicalFilePath returns an empty string for a missing file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList spellings = qv::script::PathSpellings(QStringLiteral("  ") + viaLink);
    // As given (without the blanks the caller trims), the real file, and both folders.
    QVERIFY(spellings.contains(viaLink));
    QVERIFY(spellings.contains(dir.path() + QStringLiteral("/link")));
    QVERIFY(spellings.contains(QFileInfo(file).canonicalFilePath()));
    QVERIFY(spellings.contains(QFileInfo(folder).canonicalFilePath()));
    // Never a bare "/" or ".": those would keep every slash or dot of a message.
    QVERIFY(!qv::script::PathSpellings(QStringLiteral("/a")).contains(QStringLiteral("/")));
    QVERIFY(!qv::script::PathSpellings(QStringLiteral("a")).contains(QStringLiteral(".")));
    // Input made only of blanks yields no spellings at all.
    QVERIFY(qv::script::PathSpellings(QStringLiteral("  ")).isEmpty());
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(ScriptTest)
#include "test_script.moc"
