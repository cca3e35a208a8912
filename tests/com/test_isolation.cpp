#include "ComTestSupport.h"
#include "FakeDialogService.h"
#include "Probe.h"
#include "platform/com/interfaces/CreatPath.h"

#include <QtTest>

using namespace qv::com;

// Two component libraries built from the same script unit, loaded into one process: each keeps
// its own script setting and its own count of live objects.
class IsolationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scriptSettingsStaySeparate();
    void objectCountsStaySeparate();

private:
    qv::test::PrivateRegistry registry_;
    qv::test::TempFolder temp_;
};

void IsolationTest::initTestCase() {
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_ZELTAP)), kOk);
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_TEST_COMPONENT)), kOk);
}

void IsolationTest::scriptSettingsStaySeparate() {
    qv::test::FakeDialogService dialogs;
    ComPtr<ICreatPath> zeltap;
    ComPtr<qv::test::IProbe> probe;
    QCOMPARE(CreateInstance(clsidCreatPath(), iidCreatPath(), zeltap.out()), kOk);
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);

    // Zeltap's setting becomes Traditional (a call that shows nothing)...
    QString existing = temp_.path();
    VbBool result = 0;
    QCOMPARE(zeltap->PathCheckEx(existing, 1, kVbFalse, &result), kOk);
    QCOMPARE(result, kVbTrue);
    // ...the other library's stays Simplified.
    QString text = "路径未创建成功！";
    qint16 pressed = 0;
    QCOMPARE(probe->ShowMessage(text, 1, kVbFalse, &pressed), kOk);
    QCOMPARE(dialogs.texts(), QStringList{"路径未创建成功！"});

    // The other way round: the probe goes Traditional, Zeltap's next call asks for Simplified.
    dialogs.clear();
    QCOMPARE(probe->SetFontStyle(1), kOk);
    QString refused = "/x";
    QCOMPARE(zeltap->PathCheckEx(refused, 0, kVbFalse, &result), kOk);
    QCOMPARE(result, kVbFalse);
    text = "路径未创建成功！";
    QCOMPARE(probe->ShowMessage(text, 1, kVbFalse, &pressed), kOk);
    QCOMPARE(dialogs.texts(),
             (QStringList{"不能创建磁盘驱动器！", "路径未创建成功！", "路徑未創建成功！"}));
}

void IsolationTest::objectCountsStaySeparate() {
    ComPtr<ICreatPath> zeltap;
    QCOMPARE(CreateInstance(clsidCreatPath(), iidCreatPath(), zeltap.out()), kOk);
    ComPtr<qv::test::IProbe> probe;
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);
    long live = 0;
    QCOMPARE(probe->LiveObjects(&live), kOk);
    QCOMPARE(live, 1L); // Zeltap's object is not counted here
    probe.reset();
    // The probe's library is unused now and goes; Zeltap's object keeps Zeltap loaded.
    QCOMPARE(FreeUnusedLibraries(), 1);
    VbBool result = 0;
    QString existing = temp_.path();
    QCOMPARE(zeltap->PathCheckEx(existing, 0, kVbFalse, &result), kOk);
    QCOMPARE(result, kVbTrue);
    zeltap.reset();
    QCOMPARE(FreeUnusedLibraries(), 0);
}

QTEST_MAIN(IsolationTest)
#include "test_isolation.moc"
