#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "platform/com/interfaces/CreatPath.h"
#include "platform/com/interfaces/DbUpdate.h"
#include "platform/com/interfaces/FontSwap.h"
#include "platform/ui/DialogService.h"

#include <QtTest>

using namespace qv::com;

// Both component libraries in a host without widgets (a QCoreApplication, as a command-line
// tool or a service would be), with the real dialog service: every call comes back with a
// result, nothing ends the process.
class NoWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dialogServiceAnswersNothing();
    void pathCheckWorksAndItsQuestionDeclines();
    void upgradeRefusesInsteadOfMakingItsWindow();
    void passwordMessagesAreNotShownButCallsReturn();

private:
    qv::test::PrivateRegistry registry_;
    qv::test::TempFolder temp_;
};

void NoWidgetsTest::initTestCase() {
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
    QVERIFY(qEnvironmentVariableIsEmpty("QV_DIALOG_LOG"));
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_ZELTAP)), kOk);
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_KORRINTH)), kOk);
}

void NoWidgetsTest::dialogServiceAnswersNothing() {
    QCOMPARE(qv::ui::showMessage("是否继续？", "提示", qv::ui::MessageIcon::Question,
                                 qv::ui::MessageButtons::YesNo),
             int(qv::ui::ResultNone));
    qv::ui::FileDialogRequest open;
    open.title = "打开";
    open.directory = temp_.path();
    QCOMPARE(qv::ui::dialogs().fileDialog(open), QString());
}

void NoWidgetsTest::pathCheckWorksAndItsQuestionDeclines() {
    ComPtr<ICreatPath> creatPath;
    QString why;
    QCOMPARE(CreateInstance(clsidCreatPath(), iidCreatPath(), creatPath.out(), &why), kOk);
    // Asked whether to create it, nobody can answer: declined, nothing made.
    QString asked = temp_.file("asked/sub");
    VbBool result = kVbTrue;
    QCOMPARE(creatPath->PathCheckEx(asked, 0, kVbTrue, &result), kOk);
    QCOMPARE(result, kVbFalse);
    QVERIFY(!QFileInfo::exists(temp_.file("asked")));
    // Without a question the folder is made as anywhere else.
    QString silent = temp_.file("silent/sub");
    QCOMPARE(creatPath->PathCheckEx(silent, 0, kVbFalse, &result), kOk);
    QCOMPARE(result, kVbTrue);
    QVERIFY(QFileInfo(temp_.file("silent/sub")).isDir());
}

void NoWidgetsTest::upgradeRefusesInsteadOfMakingItsWindow() {
    ComPtr<IDbUpdate> update;
    QCOMPARE(CreateInstance(clsidDbUpdate(), iidDbUpdate(), update.out()), kOk);
    const QString path = temp_.write("QvBackupDatabase.mdb", "not touched");
    QString cn = "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=" + path +
                 ";Jet OLEDB:database Password=3846";
    QString version = "2.2", file = path, password = "3846";
    VbBool end = kVbFalse;
    VbBool result = kVbTrue;
    TakeErrorInfo();
    QCOMPARE(update->UpdateDatabase(cn, version, file, password, 0, &end, &result), kNotSupported);
    QCOMPARE(result, kVbFalse);
    QCOMPARE(end, kVbFalse);
    QVERIFY(!TakeErrorInfo().isEmpty());
    QCOMPARE(qv::test::readAll(path), QByteArray("not touched"));

    // The library's other class works as ever.
    ComPtr<IFontSwap> swap;
    QCOMPARE(CreateInstance(clsidFontSwap(), iidFontSwap(), swap.out()), kOk);
    QString text = "路径";
    QString converted;
    QCOMPARE(swap->FontNewtoOld(text, &converted), kOk);
    QCOMPARE(converted, QString("路徑"));
}

void NoWidgetsTest::passwordMessagesAreNotShownButCallsReturn() {
    ComPtr<IDbUpdate> update;
    QCOMPARE(CreateInstance(clsidDbUpdate(), iidDbUpdate(), update.out()), kOk);
    // No file named: its message cannot be shown, the call still returns.
    QString none, oldPwd, newPwd;
    VbBool result = kVbFalse;
    QCOMPARE(update->ModifyDatabasePwd1(none, oldPwd, newPwd, &result), kOk);
    // A file that is not a database: the failure's message, likewise.
    QString notDatabase = temp_.write("other.mdb", "plain text");
    QCOMPARE(update->ModifyDatabasePwd1(notDatabase, oldPwd, newPwd, &result), kOk);
    QCOMPARE(qv::test::readAll(notDatabase), QByteArray("plain text"));
}

QTEST_GUILESS_MAIN(NoWidgetsTest)
#include "test_nowidgets.moc"
