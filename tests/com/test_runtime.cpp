/*
 * Tests the in-process component runtime, both inside this program and through the test component
 * library. It covers GUID text parsing, reference counting and QueryInterface of Object, class
 * factories and server locks, registration entries, CreateInstance by class id with its failure
 * results, and unloading of unused libraries. Counted and Plain are IProbe classes of this
 * program, used without any library. Registry tests create their own PrivateRegistry and register
 * the component, or a copy of it, through callRegistration.
 */
#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "Probe.h"
#include "TempFolder.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Object.h"
#include "platform/com/interfaces/FontSwap.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <QtTest>

using namespace qv::com;
using qv::registry::RegistryStore;
using qv::registry::Root;

namespace {

// Path of the test component library, taken from the build definition.
const QString kComponent = QStringLiteral(QV_TEST_COMPONENT);

// An object of this program, to watch the base's reference counting.
class Counted : public Object<qv::test::IProbe> {
public:
    // destroyed must outlive the object; the destructor sets it so a test can see exactly when the
    // last Release deleted it.
    explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { *destroyed_ = true; }
    HResult SetFontStyle(qint16) override { return kOk; }
    HResult ShowMessage(QString&, qint16, VbBool, qint16*) override { return kOk; }
    HResult LiveObjects(long* count) override {
        *count = thisModule().objects();
        return kOk;
    }

private:
    bool* destroyed_;
};

class Plain : public Object<qv::test::IProbe> {
public:
    HResult SetFontStyle(qint16) override { return kOk; }
    HResult ShowMessage(QString&, qint16, VbBool, qint16*) override { return kOk; }
    HResult LiveObjects(long*) override { return kOk; }
};

QString serverKey(const Guid& clsid) {
    // For example {AA423079-8262-4EC8-96A1-36ECFF0C8184} gives
    // CLSID\{AA423079-8262-4EC8-96A1-36ECFF0C8184}\InprocServer32.
    return "CLSID\\" + clsid.toString() + "\\InprocServer32";
}

void registerPath(const Guid& clsid, const QString& path) {
    RegistryStore store;
    // A failing QVERIFY here returns from this helper only, not from the calling test.
    QVERIFY(store.setValue(Root::ClassesRoot, serverKey(clsid), QString(), path).ok());
}

} // namespace

class RuntimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guidText_data();
    void guidText();
    void objectCountsReferences();
    void queryInterface();
    void classFactory();

    void registrationEntries();
    void createByClassIdentifier();
    void failures_data();
    void failures();
    void entryPointingAtDeletedFile();
    void unregisterRemovesOnlyItsOwnEntries();
    void unusedLibrariesUnload();
};

void RuntimeTest::guidText_data() {
    QTest::addColumn<QString>("text");
    // The canonical upper-case braced form that parse then toString must give; empty means parse
    // must refuse the text.
    QTest::addColumn<QString>("written"); // empty: refused
    QTest::newRow("upper case") << "{AA423079-8262-4EC8-96A1-36ECFF0C8184}"
                                << "{AA423079-8262-4EC8-96A1-36ECFF0C8184}";
    QTest::newRow("lower case written upper") << "{a9fbc59f-c037-4511-a43c-6cc0c44239be}"
                                              << "{A9FBC59F-C037-4511-A43C-6CC0C44239BE}";
    QTest::newRow("leading zeros kept") << "{00000001-0000-0000-C000-000000000046}"
                                        << "{00000001-0000-0000-C000-000000000046}";
    QTest::newRow("no braces") << "AA423079-8262-4EC8-96A1-36ECFF0C8184"
                               << "";
    QTest::newRow("not hex") << "{GA423079-8262-4EC8-96A1-36ECFF0C8184}"
                             << "";
    QTest::newRow("short group") << "{AA42307-8262-4EC8-96A1-36ECFF0C8184}"
                                 << "";
    QTest::newRow("trailing text") << "{AA423079-8262-4EC8-96A1-36ECFF0C8184}x"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void RuntimeTest::guidText() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    const std::optional<Guid> guid = Guid::parse(text);
    QCOMPARE(guid.has_value(), !written.isEmpty());
    if (guid) {
        QCOMPARE(guid->toString(), written);
        // Parsing the written form again must give the same Guid, so text and value round-trip.
        QCOMPARE(*Guid::parse(guid->toString()), *guid);
        // No accepted row parses to a null Guid.
        QVERIFY(!guid->isNull());
    }
}

void RuntimeTest::objectCountsReferences() {
    bool destroyed = false;
    // The module may already hold objects, so counts are compared with this value rather than
    // zero.
    const long before = thisModule().objects();
    auto* object = new Counted(&destroyed);
    QCOMPARE(thisModule().objects(), before + 1);
    // Construction leaves one reference, so the first AddRef returns 2 and the module count has
    // already risen by one.
    QCOMPARE(object->AddRef(), 2u);
    QCOMPARE(object->Release(), 1u);
    QVERIFY(!destroyed);
    // The release to 0 deletes the object, which sets destroyed and takes the module count back to
    // before.
    QCOMPARE(object->Release(), 0u);
    QVERIFY(destroyed);
    QCOMPARE(thisModule().objects(), before);
}

void RuntimeTest::queryInterface() {
    ComPtr<qv::test::IProbe> probe;
    QCOMPARE(createObject<Plain>(qv::test::iidProbe(), probe.out()), kOk);
    ComPtr<IUnknown> unknown;
    QCOMPARE(probe->QueryInterface(iidIUnknown(), unknown.out()), kOk);
    ComPtr<qv::test::IProbe> again;
    QCOMPARE(unknown->QueryInterface(qv::test::iidProbe(), again.out()), kOk);
    QCOMPARE(again.get(), probe.get());

    // A non-null sentinel proves a failed QueryInterface clears the out pointer instead of leaving
    // it untouched.
    void* other = reinterpret_cast<void*>(0x1);
    QCOMPARE(probe->QueryInterface(iidFontSwap(), &other), kNoInterface);
    QCOMPARE(other, nullptr);
    QCOMPARE(probe->QueryInterface(iidIUnknown(), nullptr), kPointer);

    void* none = reinterpret_cast<void*>(0x1);
    // createObject with an interface the class lacks also fails with kNoInterface, and the out
    // pointer is cleared.
    QCOMPARE(createObject<Plain>(iidFontSwap(), &none), kNoInterface);
    QCOMPARE(none, nullptr);
}

void RuntimeTest::classFactory() {
    ComPtr<IClassFactory> made;
    {
        // The new factory holds one reference; QueryInterface adds one for made, and Release drops
        // the original, leaving made as the only owner.
        IClassFactory* raw = newClassFactory<Plain>();
        QCOMPARE(raw->QueryInterface(iidIClassFactory(), made.out()), kOk);
        raw->Release();
    }
    ComPtr<qv::test::IProbe> probe;
    IUnknown* outer = made.get();
    // A non-null outer asks for aggregation; it is refused with kNoAggregation and probe stays
    // empty.
    QCOMPARE(made->CreateInstance(outer, qv::test::iidProbe(), probe.out()), kNoAggregation);
    QVERIFY(!probe);
    QCOMPARE(made->CreateInstance(nullptr, qv::test::iidProbe(), probe.out()), kOk);
    QVERIFY(probe);
    probe.reset();
    made.reset();
    QVERIFY(thisModule().canUnload());
    IClassFactory* locked = newClassFactory<Plain>();
    // The lock holds the module even after this factory is released.
    locked->LockServer(true);
    locked->Release();
    QVERIFY2(!thisModule().canUnload(), "a locked server stays");
    IClassFactory* second = newClassFactory<Plain>();
    // A different factory's LockServer(false) lifts the lock, so the lock count belongs to the
    // module, not to one factory.
    second->LockServer(false);
    second->Release();
    QVERIFY(thisModule().canUnload());
}

void RuntimeTest::registrationEntries() {
    qv::test::PrivateRegistry registry;
    // Registration must write InprocServer32 with the absolute library path and Apartment
    // threading, a TypeLib link, the ProgID's CLSID, and the type library key.
    QCOMPARE(qv::test::callRegistration(kComponent), kOk);
    RegistryStore store;
    QString data;
    const Guid clsid = qv::test::clsidProbe();
    QVERIFY(store.value(Root::ClassesRoot, serverKey(clsid), "", &data).ok());
    QCOMPARE(data, QFileInfo(kComponent).absoluteFilePath());
    QVERIFY(store.value(Root::ClassesRoot, serverKey(clsid), "ThreadingModel", &data).ok());
    QCOMPARE(data, QString("Apartment"));
    QVERIFY(
        store.value(Root::ClassesRoot, "CLSID\\" + clsid.toString() + "\\TypeLib", "", &data).ok());
    QCOMPARE(data, qv::test::libidProbe().toString());
    QVERIFY(store.value(Root::ClassesRoot, "QvTest.Probe\\CLSID", "", &data).ok());
    QCOMPARE(data, clsid.toString());
    QVERIFY(
        store.keyExists(Root::ClassesRoot, "TypeLib\\" + qv::test::libidProbe().toString()).ok());

    // The second argument asks for unregistration, which removes the class, ProgID and type
    // library keys entirely.
    QCOMPARE(qv::test::callRegistration(kComponent, true), kOk);
    QCOMPARE(store.keyExists(Root::ClassesRoot, "CLSID\\" + clsid.toString()).status,
             qv::registry::Status::NotFound);
    QCOMPARE(store.keyExists(Root::ClassesRoot, "QvTest.Probe").status,
             qv::registry::Status::NotFound);
    QCOMPARE(
        store.keyExists(Root::ClassesRoot, "TypeLib\\" + qv::test::libidProbe().toString()).status,
        qv::registry::Status::NotFound);
}

void RuntimeTest::createByClassIdentifier() {
    qv::test::PrivateRegistry registry;
    qv::test::FakeDialogService dialogs;
    QCOMPARE(qv::test::callRegistration(kComponent), kOk);

    ComPtr<qv::test::IProbe> probe;
    QString why;
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out(), &why), kOk);
    QVERIFY2(probe, qPrintable(why));
    qint16 pressed = -5;
    QString text = "  你好  ";
    // ShowMessage trims text in place, from "  你好  " to "你好", shows it once through the fake
    // dialog service and stores 0 in pressed.
    QCOMPARE(probe->ShowMessage(text, 2, kVbFalse, &pressed), kOk);
    QCOMPARE(pressed, qint16(0));
    QCOMPARE(text, QString("你好"));
    QCOMPARE(dialogs.texts(), QStringList{"你好"});

    ComPtr<IFontSwap> swap;
    QCOMPARE(CreateInstance(qv::test::clsidProbeFontSwap(), iidFontSwap(), swap.out(), &why), kOk);
    QString traditional = "路径";
    QString simplified;
    // FontOldtoNew leaves text that is already simplified unchanged, while FontNewtoOld and
    // FontOldtoNew convert 路径 and 路徑 into each other.
    QCOMPARE(swap->FontOldtoNew(traditional, &simplified), kOk);
    QCOMPARE(simplified, QString("路径"));
    QString source = "路径";
    QString converted;
    QCOMPARE(swap->FontNewtoOld(source, &converted), kOk);
    QCOMPARE(converted, QString("路徑"));
    QString back = "路徑";
    QCOMPARE(swap->FontOldtoNew(back, &simplified), kOk);
    QCOMPARE(simplified, QString("路径"));
}

void RuntimeTest::failures_data() {
    // "-" writes no entry, "#" writes a damaged store file, and "@" is replaced with the temporary
    // folder.
    QTest::addColumn<QString>("registered"); // what InprocServer32 names; "-" for no entry
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("iid");
    QTest::addColumn<HResult>("expected");
    const QString probe = qv::test::clsidProbe().toString();
    const QString probeIid = qv::test::iidProbe().toString();
    QTest::newRow("class not registered") << "-" << probe << probeIid << kClassNotRegistered;
    QTest::newRow("registry file damaged") << "#" << probe << probeIid << kRegistryReadFailed;
    QTest::newRow("empty library path") << "" << probe << probeIid << kClassNotRegistered;
    QTest::newRow("registered library file missing")
        << "@/missing/libGone.so" << probe << probeIid << kLibraryNotFound;
    QTest::newRow("registered path is a folder") << "@" << probe << probeIid << kLibraryNotFound;
    QTest::newRow("another library without the exports")
        << QV_OTHER_LIBRARY << probe << probeIid << kErrorInLibrary;
    QTest::newRow("text file named .so") << "@/text.so" << probe << probeIid << kErrorInLibrary;
    QTest::newRow("library that does not serve the class")
        << QV_TEST_COMPONENT << "{11111111-2222-3333-4444-555555555555}" << probeIid
        << kClassNotAvailable;
    QTest::newRow("interface the class does not offer")
        << QV_TEST_COMPONENT << probe << iidFontSwap().toString() << kNoInterface;
}

void RuntimeTest::failures() {
    QFETCH(QString, registered);
    QFETCH(QString, clsid);
    QFETCH(QString, iid);
    QFETCH(HResult, expected);
    qv::test::PrivateRegistry registry;
    qv::test::TempFolder temp;
    temp.write("text.so", "this is not a library\n");
    registered.replace("@", temp.path());
    // Every clsid and iid in the rows is valid text, so dereferencing the parse result does not
    // fail.
    const Guid classId = *Guid::parse(clsid);
    if (registered == "#") {
        QDir().mkpath(registry.folder());
        QFile damaged(registry.folder() + "/HKEY_CLASSES_ROOT.json");
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("{ damaged") > 0);
    } else if (registered != "-")
        registerPath(classId, registered);

    // The sentinel shows that each failure clears the out pointer.
    void* object = reinterpret_cast<void*>(0x1);
    QString why;
    QCOMPARE(CreateInstance(classId, *Guid::parse(iid), &object, &why), expected);
    QCOMPARE(object, nullptr);
    QVERIFY(!why.isEmpty());
    // Registry failures must name the class id, and library failures must name the library's file
    // name.
    if (expected == kClassNotRegistered || expected == kRegistryReadFailed)
        QVERIFY2(why.contains(clsid), qPrintable(why));
    if (expected == kLibraryNotFound || expected == kErrorInLibrary)
        QVERIFY2(why.contains(QFileInfo(registered).fileName()), qPrintable(why));
    // Without a place for the text the result is the same.
    QCOMPARE(CreateInstance(classId, *Guid::parse(iid), &object), expected);
}

void RuntimeTest::entryPointingAtDeletedFile() {
    qv::test::PrivateRegistry registry;
    qv::test::TempFolder temp;
    const QString copy = temp.file("libProbeCopy.so");
    QVERIFY(QFile::copy(kComponent, copy));
    QCOMPARE(qv::test::callRegistration(copy), kOk);
    {
        ComPtr<qv::test::IProbe> probe;
        // The object is released at the end of this block, before the file is removed.
        QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);
    }
    QVERIFY(QFile::remove(copy));
    ComPtr<qv::test::IProbe> probe;
    QString why;
    // The entry still names the deleted copy, so creation fails with kLibraryNotFound and why
    // names that path.
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out(), &why),
             kLibraryNotFound);
    QVERIFY(!probe);
    QVERIFY2(why.contains(copy), qPrintable(why));
}

void RuntimeTest::unregisterRemovesOnlyItsOwnEntries() {
    qv::test::PrivateRegistry registry;
    qv::test::TempFolder temp;
    const QString copy = temp.file("libProbeCopy.so");
    QVERIFY(QFile::copy(kComponent, copy));
    QCOMPARE(qv::test::callRegistration(kComponent), kOk);
    // Another copy unregistering leaves the entries of the registered one alone.
    QCOMPARE(qv::test::callRegistration(copy, true), kOk);
    ComPtr<qv::test::IProbe> probe;
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);
}

void RuntimeTest::unusedLibrariesUnload() {
    qv::test::PrivateRegistry registry;
    qv::test::TempFolder temp;
    const QString copy = temp.file("libProbeUnload.so");
    QVERIFY(QFile::copy(kComponent, copy));
    QCOMPARE(qv::test::callRegistration(copy), kOk);
    // Libraries that stay loaded regardless are counted first, and later counts are compared with
    // this value.
    const int before = FreeUnusedLibraries();

    ComPtr<qv::test::IProbe> probe;
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);
    long live = 0;
    QCOMPARE(probe->LiveObjects(&live), kOk);
    QCOMPARE(live, 1L);
    // While the object lives, its library is still loaded, one more than before.
    QCOMPARE(FreeUnusedLibraries(), before + 1); // in use: stays
    probe.reset();
    // With no live object, the copy's library is unloaded.
    QCOMPARE(FreeUnusedLibraries(), before);
    // Loaded again on the next creation.
    QCOMPARE(CreateInstance(qv::test::clsidProbe(), qv::test::iidProbe(), probe.out()), kOk);
}

QTEST_MAIN(RuntimeTest)
#include "test_runtime.moc"
