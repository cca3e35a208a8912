/*
 * Tests of the dialog layer, covering four things. classicFilterToQt converts pipe-separated file
 * filters into Qt's filter form. FakeDialogService replaces the global dialogs() service while it
 * lives, records what it is asked and answers from queues. LogDialogService writes one
 * tab-separated line per request. NoticeScope and QtDialogService::notice show non-blocking boxes
 * at most once per key. The fake-based tests call free functions such as showMessage and
 * showNotice, which go to whatever dialogs() returns at that moment, so the fake must exist before
 * those calls. The QtDialogService tests find real message boxes among the application's top-level
 * widgets and close or delete them themselves.
 */
#include "FakeDialogService.h"
#include "TempFolder.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LogDialogService.h"
#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <QtTest>

using namespace qv::ui;

class DialogServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classicFilter_data();
    void classicFilter();
    void fakeRecordsAndAnswers();
    void fakeRemovedRestoresRealService();
    void logServiceWritesLinesAndAnswersFirstButton();
    void noticeScopeTurnsBoxesIntoNotices_data();
    void noticeScopeTurnsBoxesIntoNotices();
    void qtNoticeDoesNotWaitAndStandsOncePerKey();
    void noticeWaitsForNothing();
};

// A classic filter alternates descriptions and patterns, separated by '|'. Each pair becomes
// "description (patterns)", with ';' between patterns turned into blanks, and the pairs are joined
// with ';;'.
void DialogServiceTest::classicFilter_data() {
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("qt");
    QTest::newRow("one entry") << "Access(*.mdb)|*.mdb"
                               << "Access(*.mdb) (*.mdb)";
    // *.* becomes *, so files whose names have no dot also match.
    QTest::newRow("all files matches names without a dot") << "所有文件(*.*)|*.*"
                                                           << "所有文件(*.*) (*)";
    QTest::newRow("several patterns and entries") << "文本|*.txt;*.log|全部|*.*"
                                                  << "文本 (*.txt *.log);;全部 (*)";
    // A trailing description with no pattern after it is dropped.
    QTest::newRow("dangling description ignored") << "a|*.a|b"
                                                  << "a (*.a)";
    // An empty pattern turns into *.
    QTest::newRow("empty pattern means every file") << "x|"
                                                    << "x (*)";
}

void DialogServiceTest::classicFilter() {
    QFETCH(QString, classic);
    QFETCH(QString, qt);
    QCOMPARE(classicFilterToQt(classic), qt);
}

// The queued ResultNo answers the first YesNo box. With the queue then empty, the OK box gets
// ResultOk and the next YesNo box gets ResultYes, as the comparisons expect; every call is still
// recorded in shown.
void DialogServiceTest::fakeRecordsAndAnswers() {
    qv::test::FakeDialogService fake;
    fake.answers << ResultNo;
    fake.fileAnswers << "/tmp/x";
    QCOMPARE(showMessage("删除吗？", "提示", MessageIcon::Question, MessageButtons::YesNo),
             int(ResultNo));
    QCOMPARE(showMessage("完成", "提示", MessageIcon::Information), int(ResultOk));
    QCOMPARE(showMessage("?", "t", MessageIcon::Question, MessageButtons::YesNo), int(ResultYes));
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.shown.at(0).title, QString("提示"));
    QCOMPARE(fake.shown.at(0).icon, MessageIcon::Question);
    QCOMPARE(fake.shown.at(0).buttons, MessageButtons::YesNo);
    QCOMPARE(fake.texts(), QStringList({"删除吗？", "完成", "?"}));
    // File dialogs answer from their own queue. The second request finds that queue empty and gets
    // an empty string, yet both requests are recorded.
    QCOMPARE(dialogs().fileDialog({FileDialogRequest::Open, "t", {}, {}, {}}), QString("/tmp/x"));
    QCOMPARE(dialogs().fileDialog({FileDialogRequest::Save, "t", {}, {}, {}}), QString());
    QCOMPARE(fake.fileRequests.size(), 2);
}

// The fake installs itself as dialogs() when constructed and puts the previous service back when
// destroyed; both are checked by comparing addresses.
void DialogServiceTest::fakeRemovedRestoresRealService() {
    DialogService* before = &dialogs();
    {
        qv::test::FakeDialogService fake;
        QCOMPARE(&dialogs(), static_cast<DialogService*>(&fake));
    }
    QCOMPARE(&dialogs(), before);
}

// LogDialogService shows nothing and answers each box with the first button's result. It appends
// one line per call: title, icon name and text separated by tabs, with a newline or tab inside the
// text written as \n or \t. A file dialog logs as "file dialog", "none" and its title, and returns
// an empty path.
void DialogServiceTest::logServiceWritesLinesAndAnswersFirstButton() {
    qv::test::TempFolder folder;
    LogDialogService log(folder.file("boxes.log"));
    QCOMPARE(
        log.message({"Quorvel 已经在进行！", "提示", MessageIcon::Exclamation, MessageButtons::Ok}),
        int(ResultOk));
    // An empty title leaves the line starting with a tab.
    QCOMPARE(log.message({"a\nb\tc", "", MessageIcon::Question, MessageButtons::YesNo}),
             int(ResultYes));
    QCOMPARE(log.fileDialog({FileDialogRequest::Open, "打开", {}, {}, {}}), QString());
    QCOMPARE(QString::fromUtf8(qv::test::readAll(folder.file("boxes.log"))),
             QString("提示\texclamation\tQuorvel 已经在进行！\n"
                     "\tquestion\ta\\nb\\tc\n"
                     "file dialog\tnone\t打开\n"));
}

// Rows give a button set and what showMessage returns inside a NoticeScope, where nobody answers:
// Ok for a lone OK button, otherwise the No, Cancel or Abort of that set.
void DialogServiceTest::noticeScopeTurnsBoxesIntoNotices_data() {
    QTest::addColumn<int>("buttons"); // MessageButtons
    QTest::addColumn<int>("answer");  // what the caller gets without anybody answering
    QTest::newRow("OK") << int(MessageButtons::Ok) << int(ResultOk);
    QTest::newRow("question: No") << int(MessageButtons::YesNo) << int(ResultNo);
    QTest::newRow("OK/Cancel: Cancel") << int(MessageButtons::OkCancel) << int(ResultCancel);
    QTest::newRow("Yes/No/Cancel: Cancel") << int(MessageButtons::YesNoCancel) << int(ResultCancel);
    QTest::newRow("Retry/Cancel: Cancel") << int(MessageButtons::RetryCancel) << int(ResultCancel);
    QTest::newRow("Abort/Retry/Ignore: Abort")
        << int(MessageButtons::AbortRetryIgnore) << int(ResultAbort);
}

// Inside a NoticeScope, showMessage shows a notice keyed by the innermost scope instead of a box
// and returns the row's answer. A key shows only one notice until its scope ends, so "third",
// shown back under job:1, adds nothing.
void DialogServiceTest::noticeScopeTurnsBoxesIntoNotices() {
    QFETCH(int, buttons);
    QFETCH(int, answer);
    qv::test::FakeDialogService fake;
    // Two answers are queued to show that notices consume none: only the box after the scopes
    // takes one, leaving one behind.
    fake.answers << ResultYes << ResultYes;
    {
        NoticeScope outer(QStringLiteral("job:1"));
        QVERIFY(NoticeScope::active());
        QCOMPARE(showMessage("first", "t", MessageIcon::Exclamation, MessageButtons(buttons)),
                 answer);
        {
            NoticeScope inner(QStringLiteral("job:2"));
            showMessage("second", "t", MessageIcon::Exclamation);
        }
        // Back under job 1, whose notice still stands: no second box.
        showMessage("third", "t", MessageIcon::Exclamation);
    }
    QVERIFY(!NoticeScope::active());
    QCOMPARE(fake.texts(), (QStringList{"first", "second"}));
    QCOMPARE(fake.noticeKeys, (QStringList{"job:1", "job:2"}));
    // Whatever buttons the call asked for, the notice carries only OK.
    QCOMPARE(fake.notices[0].buttons, MessageButtons::Ok);
    // Outside a scope a box is a box again, answered as queued.
    QCOMPARE(showMessage("fourth", "t", MessageIcon::Question, MessageButtons::YesNo), ResultYes);
    QCOMPARE(fake.notices.size(), 2);
    QCOMPARE(fake.answers.size(), 1);
}

// Against the real service: notice returns at once, a second notice with a key whose box still
// stands shows nothing, and another key gets its own box. openBoxes counts the visible top-level
// message boxes.
void DialogServiceTest::qtNoticeDoesNotWaitAndStandsOncePerKey() {
    QtDialogService service;
    const auto openBoxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<QMessageBox*>(w) && w->isVisible();
        return n;
    };
    const MessageBoxRequest request{"路径未创建成功！", "提示", MessageIcon::Exclamation,
                                    MessageButtons::YesNo};
    service.notice(request, "job:1");
    service.notice(request, "job:1");
    service.notice(request, "job:2");
    QCOMPARE(openBoxes(), 2);
    QMessageBox* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !first)
            first = box;
    }
    QVERIFY(first);
    QVERIFY(!first->isModal());
    // The YesNo request is shown non-modal with only an OK button, keeping the request's text and
    // title.
    QCOMPARE(first->standardButtons(), QMessageBox::Ok);
    QCOMPARE(first->text(), QString("路径未创建成功！"));
    QCOMPARE(first->windowTitle(), QString("提示"));

    // Closed by the user: it goes away, and its key may show a box again.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w))
            w->close();
    }
    // Closing schedules deletion; flushing deferred deletes makes the closed boxes disappear
    // before they are counted and before job:1 is shown again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(openBoxes(), 0);
    service.notice(request, "job:1");
    QCOMPARE(openBoxes(), 1);
    // Removes the box shown for job:1 again, so it does not outlive the test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w))
            delete w;
    }
}

// A notice from the real service leaves the application usable. No modal widget is active, and
// keystrokes reach another window while the box stands. Closing the box deletes it, which the
// QPointer sees as null.
void DialogServiceTest::noticeWaitsForNothing() {
    // On screen: the call returns while the box stands, and another window still takes input.
    QtDialogService real;
    real.notice({"备份仍按时在后台进行。", "提示", MessageIcon::Information, MessageButtons::Ok});
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
            box = b;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), QString("备份仍按时在后台进行。"));
    QCOMPARE(box->windowTitle(), QString("提示"));
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QLineEdit other;
    other.show();
    // Typed keys only arrive once the line edit is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::keyClicks(&other, "abc");
    QCOMPARE(other.text(), QString("abc"));
    QPointer<QMessageBox> guard(box);
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());

    // A double records it like a box.
    qv::test::FakeDialogService fake;
    // showNotice goes to whatever dialogs() currently returns, here the fake, so its text appears
    // in fake.texts().
    showNotice("n", "提示", MessageIcon::Information);
    QCOMPARE(fake.texts(), QStringList({"n"}));
}

// QTEST_MAIN creates a full QApplication, which the real message boxes and the line edit need.
QTEST_MAIN(DialogServiceTest)
#include "test_dialogservice.moc"
