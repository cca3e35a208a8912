/*
 * Drives the login window frm_Enter and the password-change window frm_pwdModify, checking their
 * captions, which typed passwords they accept and the messages they show. Each test builds a
 * temporary ProgramFolder, optionally seeds a stored password, and installs a FakeDialogService
 * whose shown list records every message box. It then opens windows and clicks their buttons by
 * object name. Outcomes are read from the global ExitingFlag, from the fake's messages, from the
 * folder's store, and from QPointer guards that turn null once a window has been deleted.
 */
#include "FakeDialogService.h"
#include "ProgramFolder.h"
#include "WindowTestUtil.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Enter.h"
#include "backup/ui/frm_Main.h"
#include "backup/ui/frm_pwdModify.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::openWindow;
using qv::test::ProgramFolder;
using qv::ui::MessageIcon;

namespace {

// Looks the button up by object name and clicks it synchronously; a name that matches no
// QPushButton child gives a null pointer, so names must match the window's widgets exactly.
void click(QWidget* window, const char* name) {
    window->findChild<QPushButton*>(name)->click();
}

void setStoredPassword(const ProgramFolder& folder, const QString& password) {
    folder.setStoredPassword(password);
}

} // namespace

// Qt Test runs each private slot as one test; a slot with a _data partner runs once per row added
// there, with init before and cleanup after every run.
class LoginTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void hintOnlyForEmptyPassword_data();
    void hintOnlyForEmptyPassword();
    void comparison_data();
    void comparison();
    void cancelAndCloseBox_data();
    void cancelAndCloseBox();
    void unreadablePasswordCountsAsEmpty();
    void passwordChange_data();
    void passwordChange();
    void changedPasswordReachesLoadedLoginWindow();
    void databaseRefusingEmptyPasswordKeepsWindowOpen();
    void layoutAcceptingEmptyPasswordStoresIt();
    void passwordWindowControls();
};

void LoginTest::init() {
    // Every comparison of ExitingFlag assumes it starts at 0: an accepted login must leave 2 and a
    // cancelled one 1, so a value left over from an earlier test would break them.
    ExitingFlag = 0;
}

void LoginTest::cleanup() {
    // While the flag is 0 the main window refuses to close (see closingHidesUnlessExiting), so it
    // is raised to a nonzero value only while all windows are closed, then cleared again.
    ExitingFlag = 10;
    qv::test::closeAllWindows();
    ExitingFlag = 0;
}

// The hint label must be visible only while the stored password is empty.
void LoginTest::hintOnlyForEmptyPassword_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hint");
    QTest::newRow("empty password") << "" << true;
    QTest::newRow("password set") << "secret" << false;
}

// Nothing is written for the empty row, so that row depends on a fresh folder's store reading as
// empty.
void LoginTest::hintOnlyForEmptyPassword() {
    QFETCH(QString, stored);
    QFETCH(bool, hint);
    ProgramFolder folder;
    if (!stored.isEmpty())
        setStoredPassword(folder, stored);
    FakeDialogService fake;
    frm_Enter* login = frm_Enter::ShowLogin();
    QCOMPARE(login->windowTitle(), QString("Quorvel登录框"));
    QCOMPARE(login->findChild<QLabel*>("Label1")->text(), QString("密码："));
    auto* label2 = login->findChild<QLabel*>("Label2");
    QCOMPARE(label2->text(), QString("初始密码为空"));
    // isVisible is true only for a shown window, so this also shows that ShowLogin returns the
    // window already on screen.
    QCOMPARE(label2->isVisible(), hint);
    QCOMPARE(login->findChild<QLineEdit*>("Txt")->echoMode(), QLineEdit::Password);
    QVERIFY(!login->findChild<QLineEdit*>("txtPwd")->isVisible());
    QVERIFY(login->findChild<QPushButton*>("Command1")->isDefault());
    QVERIFY(!login->isModal());
    QVERIFY(fake.shown.isEmpty());
}

// The rows show that the comparison is exact: letter case and blanks at either end count, and a
// quote character is compared like any other.
void LoginTest::comparison_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty accepted when empty") << ""
                                               << "" << true;
    QTest::newRow("exact") << "Secret1"
                           << "Secret1" << true;
    QTest::newRow("other letter case") << "Secret1"
                                       << "secret1" << false;
    QTest::newRow("trailing blank counts") << "Secret1"
                                           << "Secret1 " << false;
    QTest::newRow("leading blank counts") << "Secret1"
                                          << " Secret1" << false;
    QTest::newRow("quote in password") << "it's"
                                       << "it's" << true;
}

void LoginTest::comparison() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    ProgramFolder folder;
    setStoredPassword(folder, stored);
    FakeDialogService fake;
    // The main window is made first, hidden; an accepted login must show it, and a refused one
    // must leave it hidden.
    frm_Main* main = new frm_Main;
    QVERIFY(!main->isVisible());
    frm_Enter* login = frm_Enter::ShowLogin();
    // The guard turns null when the login window is deleted, so deletion can be checked without
    // touching a dangling pointer.
    QPointer<frm_Enter> guard(login);
    login->findChild<QLineEdit*>("Txt")->setText(typed);

    click(login, "Command1");
    // A deleteLater takes effect only when DeferredDelete events are delivered; without this the
    // guard would still be set after an accepted login.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (accepted) {
        QVERIFY(fake.shown.isEmpty());
        QCOMPARE(ExitingFlag, qint16(2));
        QVERIFY(guard.isNull());
        QVERIFY(main->isVisible());
    } else {
        // On refusal, exactly one exclamation message appears, the typed text is kept in the field
        // and the flag stays at 0.
        QCOMPARE(fake.texts(), QStringList({"密码错误！"}));
        QCOMPARE(fake.shown[0].icon, MessageIcon::Exclamation);
        QCOMPARE(fake.shown[0].title, QString("提示"));
        QVERIFY(guard && login->isVisible());
        QCOMPARE(login->findChild<QLineEdit*>("Txt")->text(), typed);
        QCOMPARE(ExitingFlag, qint16(0));
        QVERIFY(!main->isVisible());
        // Unlimited tries.
        login->findChild<QLineEdit*>("Txt")->setText(stored);
        click(login, "Command1");
        QCOMPARE(ExitingFlag, qint16(2));
    }
}

// The row name is only a label; the how column picks the Cancel button, the close box or the Esc
// key.
void LoginTest::cancelAndCloseBox_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "button";
    QTest::newRow("close box") << "close";
    QTest::newRow("Esc") << "escape";
}

void LoginTest::cancelAndCloseBox() {
    QFETCH(QString, how);
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Enter* login = frm_Enter::ShowLogin();
    QPointer<frm_Enter> guard(login);
    if (how == "button")
        click(login, "Command2");
    else if (how == "close")
        login->close();
    else
        QTest::keyClick(login, Qt::Key_Escape);
    // Each of the three ways must leave the flag at 1, delete the login window and create no main
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ExitingFlag, qint16(1));
    QVERIFY(guard.isNull());
    QVERIFY(!FindWindow("frm_Main"));
}

// Removing the database makes reading the password fail. The constructor reports one error message
// and then treats the stored password as empty, so the empty-password hint stays on.
void LoginTest::unreadablePasswordCountsAsEmpty() {
    ProgramFolder folder;
    QVERIFY(QFile::remove(folder.database()));
    FakeDialogService fake;
    frm_Enter login;
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown[0].title, QString("错误提示"));
    QVERIFY(login.StoredPassword().isEmpty());
    // isHidden, not isVisible, because this window is never shown; isHidden reflects only an
    // explicit hide.
    QVERIFY(!login.findChild<QLabel*>("Label2")->isHidden());
}

// old is compared with blanks at both ends dropped but is otherwise exact. fresh and repeat must
// be equal as typed, and a success stores fresh with any trailing blank dropped. after is what the
// store must hold afterwards, which is the old password on every refusal.
void LoginTest::passwordChange_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    QTest::newRow("from the empty password") << ""
                                             << ""
                                             << "abc"
                                             << "abc"
                                             << "密码修改成功！"
                                             << "abc";
    QTest::newRow("blanks around the old password ignored") << "abc"
                                                            << "  abc "
                                                            << "xyz"
                                                            << "xyz"
                                                            << "密码修改成功！"
                                                            << "xyz";
    QTest::newRow("wrong old password") << "abc"
                                        << "abd"
                                        << "xyz"
                                        << "xyz"
                                        << "原始密码错误，无法进行密码修改！"
                                        << "abc";
    QTest::newRow("old password in other case") << "abc"
                                                << "ABC"
                                                << "xyz"
                                                << "xyz"
                                                << "原始密码错误，无法进行密码修改！"
                                                << "abc";
    QTest::newRow("repetition differs by a trailing blank")
        << "abc"
        << "abc"
        << "xyz"
        << "xyz "
        << "新密码的两次输入不相等，无法进行密码修改！"
        << "abc";
    QTest::newRow("same trailing blank stored without it") << "abc"
                                                           << "abc"
                                                           << "xyz "
                                                           << "xyz "
                                                           << "密码修改成功！"
                                                           << "xyz";
    QTest::newRow("quote stored as typed") << "abc"
                                           << "abc"
                                           << "it's"
                                           << "it's"
                                           << "密码修改成功！"
                                           << "it's";
}

void LoginTest::passwordChange() {
    QFETCH(QString, stored);
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, after);
    ProgramFolder folder;
    setStoredPassword(folder, stored);
    FakeDialogService fake;
    // ShowModal does not block here: it returns the window, so the test can fill the three fields
    // and click.
    frm_pwdModify* window = frm_pwdModify::ShowModal(nullptr);
    QPointer<frm_pwdModify> guard(window);
    window->Text1(0)->setText(old);
    window->Text1(1)->setText(fresh);
    window->Text1(2)->setText(repeat);

    click(window, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(fake.texts(), QStringList({message}));
    // Success is recognised by its message text. It must use the Information icon and delete the
    // window, while each refusal uses Exclamation and keeps the window open.
    const bool changed = message == "密码修改成功！";
    QCOMPARE(fake.shown[0].icon, changed ? MessageIcon::Information : MessageIcon::Exclamation);
    QCOMPARE(fake.shown[0].title, QString("提示"));
    QCOMPARE(guard.isNull(), changed);
    QCOMPARE(folder.storedPassword(), after);

    if (changed) {
        // The next login accepts the new password as typed.
        ExitingFlag = 0;
        // Cleared so that only messages shown by the login are counted.
        fake.clear();
        frm_Enter* login = frm_Enter::ShowLogin();
        login->findChild<QLineEdit*>("Txt")->setText(after);
        click(login, "Command1");
        QVERIFY(fake.shown.isEmpty());
        QCOMPARE(ExitingFlag, qint16(2));
    }
}

// Changes the password twice, each time passing the store's current value as the old password, so
// the first pass starts from whatever a fresh folder holds. A login window opened afterwards must
// then compare against the latest value, not the first.
void LoginTest::changedPasswordReachesLoadedLoginWindow() {
    ProgramFolder folder;
    FakeDialogService fake;
    for (const QString& next : {QString("one"), QString("two")}) {
        frm_pwdModify* window = frm_pwdModify::ShowModal(nullptr);
        window->Text1(0)->setText(folder.storedPassword());
        window->Text1(1)->setText(next);
        window->Text1(2)->setText(next);
        click(window, "Command1");
    }
    QCOMPARE(fake.texts(), QStringList({"密码修改成功！", "密码修改成功！"}));
    QCOMPARE(folder.storedPassword(), QString("two"));

    // The login window was loaded hidden to read the password; it must now ask for the new one.
    frm_Enter* login = frm_Enter::ShowLogin();
    // The hint stays hidden because the stored password is no longer empty.
    QVERIFY(login->findChild<QLabel*>("Label2")->isHidden());
    login->findChild<QLineEdit*>("Txt")->setText("one");
    click(login, "Command1");
    QCOMPARE(fake.texts().last(), QString("密码错误！"));
}

// Only the old password is typed; the new fields stay empty and equal, so the window tries to
// store the empty text, which this layout refuses. It must show one error message, stay open and
// leave the store unchanged.
void LoginTest::databaseRefusingEmptyPasswordKeepsWindowOpen() {
    ProgramFolder folder("2.1"); // the password column refuses the empty text
    setStoredPassword(folder, "abc");
    FakeDialogService fake;
    frm_pwdModify* window = frm_pwdModify::ShowModal(nullptr);
    window->Text1(0)->setText("abc");
    click(window, "Command1");

    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown[0].title, QString("错误提示"));
    QVERIFY(!fake.shown[0].text.isEmpty());
    QVERIFY(window->isVisible());
    QCOMPARE(folder.storedPassword(), QString("abc"));
}

// The same empty change on a layout that accepts it. A NULL would also read back as an empty
// string, so the second check tells the two apart.
void LoginTest::layoutAcceptingEmptyPasswordStoresIt() {
    ProgramFolder folder("2.2");
    setStoredPassword(folder, "abc");
    FakeDialogService fake;
    frm_pwdModify* window = frm_pwdModify::ShowModal(nullptr);
    QPointer<frm_pwdModify> guard(window);
    window->Text1(0)->setText("abc");
    click(window, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(fake.texts(), QStringList({"密码修改成功！"}));
    QVERIFY(guard.isNull());
    QCOMPARE(folder.value("select [密码] from Table_System").toString(), QString(""));
    QVERIFY(!folder.value("select [密码] from Table_System").isNull());
}

// A window made on the stack and never shown. Fields and labels are found as Text1(i) and lbl_i
// for i from 0 to 2.
void LoginTest::passwordWindowControls() {
    ProgramFolder folder;
    FakeDialogService fake;
    frm_pwdModify window;
    QCOMPARE(window.windowTitle(), QString("密码修改"));
    const QStringList labels = {"请输入原始密码：", "请输入新密码：", "请确认新密码："};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(window.findChild<QLabel*>(QString("lbl_%1").arg(i))->text(), labels[i]);
        QCOMPARE(window.Text1(i)->maxLength(), 20);
        QCOMPARE(window.Text1(i)->echoMode(), QLineEdit::Password);
    }
    // Cancelling closes without any message.
    click(&window, "Command2");
    QVERIFY(fake.shown.isEmpty());
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(LoginTest)
#include "test_login.moc"
