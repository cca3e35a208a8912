#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "Probe.h"
#include "platform/com/interfaces/CreatPath.h"
#include "platform/com/interfaces/DbUpdate.h"
#include "platform/com/interfaces/FontSwap.h"

#include "platform/registry/RegistryStore.h"

#include <QtTest>

using namespace qv::com;

// Component libraries built from the same script unit (Zeltap, Korrinth and a test component),
// loaded into one process: each keeps its own script setting and its own count of live objects.
class IsolationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scriptSettingsStaySeparate();
    void zeltapAndKorrinthKeepTheirOwnSettings();
    void korrinthOffersFontSwap();
    void objectCountsStaySeparate();

private:
    qv::test::PrivateRegistry registry_;
    qv::test::TempFolder temp_;
};

void IsolationTest::initTestCase() {
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_ZELTAP)), kOk);
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_TEST_COMPONENT)), kOk);
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_KORRINTH)), kOk);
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

void IsolationTest::zeltapAndKorrinthKeepTheirOwnSettings() {
    qv::test::FakeDialogService dialogs;
    ComPtr<ICreatPath> zeltap;
    ComPtr<IDbUpdate> korrinth;
    QCOMPARE(CreateInstance(clsidCreatPath(), iidCreatPath(), zeltap.out()), kOk);
    QCOMPARE(CreateInstance(clsidDbUpdate(), iidDbUpdate(), korrinth.out()), kOk);
    VbBool result = 0;
    // Korrinth takes Traditional from a run that does nothing else (no connection text).
    QString cn, ver = "2.2", path, pwd;
    VbBool end = kVbFalse;
    QCOMPARE(korrinth->UpdateDatabase(cn, ver, path, pwd, 1, &end, &result), kOk);
    QVERIFY(dialogs.shown.isEmpty());
    // Zeltap in Simplified...
    QString refused = "/x";
    QCOMPARE(zeltap->PathCheckEx(refused, 0, kVbFalse, &result), kOk);
    // ...and Korrinth is still Traditional: its password change without a file says so.
    QString none, oldPwd, newPwd;
    QCOMPARE(korrinth->ModifyDatabasePwd1(none, oldPwd, newPwd, &result), kOk);
    QCOMPARE(dialogs.texts(), (QStringList{"不能创建磁盘驱动器！", "路径未创建成功！",
                                           "請輸入需要管理的數據庫文件名"}));
    QCOMPARE(dialogs.shown.last().title, QString("系統提示信息"));

    // The other way round.
    dialogs.clear();
    QString existing = temp_.path();
    QCOMPARE(zeltap->PathCheckEx(existing, 1, kVbFalse, &result), kOk);
    QCOMPARE(korrinth->UpdateDatabase(cn, ver, path, pwd, 0, &end, &result), kOk);
    QCOMPARE(korrinth->ModifyDatabasePwd1(none, oldPwd, newPwd, &result), kOk);
    QCOMPARE(dialogs.texts(), QStringList{"请输入需要管理的数据库文件名"});
    QCOMPARE(end, kVbFalse);
}

void IsolationTest::korrinthOffersFontSwap() {
    ComPtr<IFontSwap> swap;
    QString why;
    QCOMPARE(CreateInstance(clsidFontSwap(), iidFontSwap(), swap.out(), &why), kOk);
    QString text = "数据库😀";
    QString converted;
    QCOMPARE(swap->FontNewtoOld(text, &converted), kOk);
    QCOMPARE(converted, QString("數據庫?"));
    QCOMPARE(text, QString("数据库?"));
    // Zeltap keeps its conversion class private: pointed at Zeltap, the class is not served.
    const QString key = "CLSID\\" + clsidFontSwap().toString() + "\\InprocServer32";
    QVERIFY(qv::registry::RegistryStore()
                .setValue(qv::registry::Root::ClassesRoot, key, QString(), QV_ZELTAP)
                .ok());
    ComPtr<IFontSwap> none;
    QCOMPARE(CreateInstance(clsidFontSwap(), iidFontSwap(), none.out()), kClassNotAvailable);
    QCOMPARE(qv::test::callRegistration(QStringLiteral(QV_KORRINTH)), kOk);
}

void IsolationTest::objectCountsStaySeparate() {
    // Libraries that keep themselves loaded (Korrinth, once it has made its window) stay.
    const int pinned = FreeUnusedLibraries();
    ComPtr<ICreatPath> zeltap;
    QCOMPARE(CreateInstance(clsidCreatPath(), iidCreatPath(), zeltap.out()), kOk);
    ComPtr<qv::test::IProbe> probe;
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);
    long live = 0;
    QCOMPARE(probe->LiveObjects(&live), kOk);
    QCOMPARE(live, 1L); // Zeltap's object is not counted here
    probe.reset();
    // The probe's library is unused now and goes; Zeltap's object keeps Zeltap loaded.
    QCOMPARE(FreeUnusedLibraries(), pinned + 1);
    VbBool result = 0;
    QString existing = temp_.path();
    QCOMPARE(zeltap->PathCheckEx(existing, 0, kVbFalse, &result), kOk);
    QCOMPARE(result, kVbTrue);
    zeltap.reset();
    QCOMPARE(FreeUnusedLibraries(), pinned);
}

QTEST_MAIN(IsolationTest)
#include "test_isolation.moc"
