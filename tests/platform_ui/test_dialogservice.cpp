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
    void noticeWaitsForNothing();
};

void DialogServiceTest::classicFilter_data() {
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("qt");
    QTest::newRow("one entry") << "Access(*.mdb)|*.mdb"
                               << "Access(*.mdb) (*.mdb)";
    QTest::newRow("all files matches names without a dot") << "所有文件(*.*)|*.*"
                                                           << "所有文件(*.*) (*)";
    QTest::newRow("several patterns and entries") << "文本|*.txt;*.log|全部|*.*"
                                                  << "文本 (*.txt *.log);;全部 (*)";
    QTest::newRow("dangling description ignored") << "a|*.a|b"
                                                  << "a (*.a)";
    QTest::newRow("empty pattern means every file") << "x|"
                                                    << "x (*)";
}

void DialogServiceTest::classicFilter() {
    QFETCH(QString, classic);
    QFETCH(QString, qt);
    QCOMPARE(classicFilterToQt(classic), qt);
}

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
    QCOMPARE(dialogs().fileDialog({FileDialogRequest::Open, "t", {}, {}, {}}), QString("/tmp/x"));
    QCOMPARE(dialogs().fileDialog({FileDialogRequest::Save, "t", {}, {}, {}}), QString());
    QCOMPARE(fake.fileRequests.size(), 2);
}

void DialogServiceTest::fakeRemovedRestoresRealService() {
    DialogService* before = &dialogs();
    {
        qv::test::FakeDialogService fake;
        QCOMPARE(&dialogs(), static_cast<DialogService*>(&fake));
    }
    QCOMPARE(&dialogs(), before);
}

void DialogServiceTest::logServiceWritesLinesAndAnswersFirstButton() {
    qv::test::TempFolder folder;
    LogDialogService log(folder.file("boxes.log"));
    QCOMPARE(
        log.message({"Quorvel 已经在进行！", "提示", MessageIcon::Exclamation, MessageButtons::Ok}),
        int(ResultOk));
    QCOMPARE(log.message({"a\nb\tc", "", MessageIcon::Question, MessageButtons::YesNo}),
             int(ResultYes));
    QCOMPARE(log.fileDialog({FileDialogRequest::Open, "打开", {}, {}, {}}), QString());
    QCOMPARE(QString::fromUtf8(qv::test::readAll(folder.file("boxes.log"))),
             QString("提示\texclamation\tQuorvel 已经在进行！\n"
                     "\tquestion\ta\\nb\\tc\n"
                     "file dialog\tnone\t打开\n"));
}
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
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::keyClicks(&other, "abc");
    QCOMPARE(other.text(), QString("abc"));
    QPointer<QMessageBox> guard(box);
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());

    // A double records it like a box.
    qv::test::FakeDialogService fake;
    showNotice("n", "提示", MessageIcon::Information);
    QCOMPARE(fake.texts(), QStringList({"n"}));
}

QTEST_MAIN(DialogServiceTest)
#include "test_dialogservice.moc"
