#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "platform/com/interfaces/CreatPath.h"
#include "platform/registry/RegistryStore.h"

#include <QProcess>
#include <QtTest>

using qv::registry::RegistryStore;
using qv::registry::Root;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run regsvr(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QV_REGSVR), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString registeredZeltap() {
    QString path;
    RegistryStore().value(Root::ClassesRoot,
                          "CLSID\\" + qv::com::clsidCreatPath().toString() + "\\InprocServer32", "",
                          &path);
    return path;
}

} // namespace

// The registration tool, run as a user would run it, against a private registry.
class RegsvrTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerAndUnregister();
    void silentPrintsNothing();
    void failures_data();
    void failures();
};

void RegsvrTest::registerAndUnregister() {
    qv::test::PrivateRegistry registry;
    const QString zeltap = QFileInfo(QStringLiteral(QV_ZELTAP)).absoluteFilePath();
    Run run = regsvr({zeltap});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("DllRegisterServer") && run.out.contains(zeltap),
             qPrintable(run.out));
    QCOMPARE(registeredZeltap(), zeltap);

    run = regsvr({"/u", zeltap});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("DllUnregisterServer"));
    QCOMPARE(registeredZeltap(), QString());
}

void RegsvrTest::silentPrintsNothing() {
    qv::test::PrivateRegistry registry;
    const QString zeltap = QStringLiteral(QV_ZELTAP);
    Run run = regsvr({"/s", zeltap});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out + run.err, QString());
    QVERIFY(!registeredZeltap().isEmpty());
    run = regsvr({"/S", "/U", zeltap}); // options in any case and order
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out + run.err, QString());
    QVERIFY(registeredZeltap().isEmpty());
    run = regsvr({"/s", "/no/such/libZeltap.so"});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out + run.err, QString());
}

void RegsvrTest::failures_data() {
    QTest::addColumn<QStringList>("arguments"); // "@": a private folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("no library named") << QStringList() << 1 << "qvregsvr";
    QTest::newRow("two libraries named") << QStringList{"a.so", "b.so"} << 1 << "qvregsvr";
    QTest::newRow("unknown option") << QStringList{"/x", QV_ZELTAP} << 1 << "qvregsvr";
    QTest::newRow("missing file") << QStringList{"@/libGone.so"} << 3 << "libGone.so";
    QTest::newRow("text file named .so") << QStringList{"@/text.so"} << 3 << "text.so";
    QTest::newRow("a library without the entry point")
        << QStringList{QV_OTHER_LIBRARY} << 4 << "DllRegisterServer";
    QTest::newRow("unregistering a library without the entry point")
        << QStringList{"/u", QV_OTHER_LIBRARY} << 4 << "DllUnregisterServer";
}

void RegsvrTest::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    qv::test::PrivateRegistry registry;
    qv::test::TempFolder temp;
    temp.write("text.so", "not a library\n");
    arguments.replaceInStrings("@", temp.path());
    const Run run = regsvr(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(registry.folder() + "/HKEY_CLASSES_ROOT.json"));
}

QTEST_GUILESS_MAIN(RegsvrTest)
#include "test_regsvr.moc"
