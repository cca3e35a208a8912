// What Korrinth puts into the registry and what the runtime can create from it.
#include "KorrinthFixture.h"
#include "PrivateRegistry.h"

#include "platform/com/interfaces/FontSwap.h"

#include <QTest>

using qv::com::ComPtr;
using qv::test::KorrinthFixture;

// Slots run in declaration order, and unregisterRemovesBoth depends on it: it must come after the
// creation checks.
class TestRegistration : public QObject {
    Q_OBJECT

private:
    // Kept as a member so it lasts as long as the test object, across every slot.
    qv::test::PrivateRegistry registry_;

private Q_SLOTS:
    // If registration fails here, QtTest skips every other slot in this class.
    void initTestCase() { QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath())); }

    void bothClassesCreatable() {
        ComPtr<qv::com::IDbUpdate> update;
        QCOMPARE(
            qv::com::CreateInstance(qv::com::clsidDbUpdate(), qv::com::iidDbUpdate(), update.out()),
            qv::com::kOk);
        QVERIFY(update);

        ComPtr<qv::com::IFontSwap> swap;
        QCOMPARE(
            qv::com::CreateInstance(qv::com::clsidFontSwap(), qv::com::iidFontSwap(), swap.out()),
            qv::com::kOk);
        QVERIFY(swap);
        QString simplified = QStringLiteral("数据库版本");
        QString traditional;
        // Both directions are checked against each other: converting to Traditional must change
        // the text, and converting back must give the exact original.
        QVERIFY(qv::com::succeeded(swap->FontNewtoOld(simplified, &traditional)));
        QVERIFY(traditional != simplified);
        QString back;
        QVERIFY(qv::com::succeeded(swap->FontOldtoNew(traditional, &back)));
        QCOMPARE(back, QStringLiteral("数据库版本"));

        // The class answers only for its own interface.
        void* other = nullptr;
        // Asking the update object for the font-swap interface must fail with kNoInterface and
        // must leave the out pointer null.
        QCOMPARE(update->QueryInterface(qv::com::iidFontSwap(), &other), qv::com::kNoInterface);
        QVERIFY(!other);
    }

    // Runs last: afterwards the classes are gone from the registry.
    void unregisterRemovesBoth() {
        // Passing true runs the tool in the mode that removes the classes, as the checks below
        // expect.
        QVERIFY(qv::test::runRegistrationTool(KorrinthFixture::korrinthPath(), true));
        void* object = nullptr;
        QCOMPARE(qv::com::CreateInstance(qv::com::clsidDbUpdate(), qv::com::iidDbUpdate(), &object),
                 qv::com::kClassNotRegistered);
        QCOMPARE(qv::com::CreateInstance(qv::com::clsidFontSwap(), qv::com::iidFontSwap(), &object),
                 qv::com::kClassNotRegistered);
        // object starts null, and both failing create calls must leave it null.
        QVERIFY(!object);
    }
};

QTEST_MAIN(TestRegistration)
#include "test_registration.moc"
