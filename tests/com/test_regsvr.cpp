/*
 * Runs the qvregsvr registration tool as a child process and checks its exit code, its output and
 * what it left in the registry. regsvr starts the tool, optionally stripped of the right to pass
 * over file permissions, and gathers the exit code and both output streams into a Run.
 * registeredZeltap and ProgramFolder::registered read the InprocServer32 default value of the
 * CreatPath class, either from the private registry or from a store beside a copied library. The
 * exit codes checked are 0 for success, 1 for bad arguments, 3 for a file that cannot be loaded, 4
 * for a missing entry point and 5 for a store that cannot be used. Each test builds its own
 * PrivateRegistry or ProgramFolder.
 */
#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "platform/com/interfaces/CreatPath.h"
#include "platform/registry/RegistryStore.h"

#include <QProcess>
#include <QtTest>

#include <unistd.h>

using qv::registry::RegistryStore;
using qv::registry::Root;

namespace {

struct Run {
    // Stays -1 when the tool did not exit normally, as set at the return below.
    int exitCode = -1;
    QString out;
    QString err;
};

// asUser: run without the right to pass over file permissions (when root), as a normal user
// meets a read-only folder. environment: what the tool runs with (default: this process's).
Run regsvr(const QStringList& arguments, bool asUser = false,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Only root needs this: setpriv drops dac_override and dac_read_search from the bounding set,
    // so a read-only folder refuses root as it would a normal user. Other users already meet the
    // permissions and run the tool directly.
    if (asUser && geteuid() == 0)
        process.start("setpriv", QStringList{"--bounding-set=-dac_override,-dac_read_search", "--",
                                             QStringLiteral(QV_REGSVR)} +
                                     arguments);
    else
        process.start(QStringLiteral(QV_REGSVR), arguments);
    process.waitForFinished(30000);
    // A crash gives -1 instead of whatever exit code QProcess would report.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString registeredZeltap() {
    QString path;
    // The status is ignored; the tests only compare the text left in path, with an absolute
    // library path or with empty after unregistering.
    RegistryStore().value(Root::ClassesRoot,
                          "CLSID\\" + qv::com::clsidCreatPath().toString() + "\\InprocServer32", "",
                          &path);
    return path;
}

// A copy of Zeltap in a program folder of its own, registered there (no private registry).
struct ProgramFolder {
    qv::test::TempFolder temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    // The tool runs without QV_REGISTRY_DIR, so it must choose the store itself. XDG_CONFIG_HOME
    // points into temp, so a write to the user's store would show up as temp/config.
    ProgramFolder() {
        QDir().mkpath(path());
        QFile::copy(QStringLiteral(QV_ZELTAP), library());
        environment.remove("QV_REGISTRY_DIR");
        environment.insert("XDG_CONFIG_HOME", temp.file("config"));
    }
    QString path() const { return temp.file("prog"); }
    QString library() const { return path() + "/libZeltap.so"; }
    // The store file the tool is expected to write beside the library, under prog/registry.
    QString store() const { return path() + "/registry/HKEY_CLASSES_ROOT.json"; }
    QString registered() const {
        QString data;
        // Reads through a RegistryStore opened on the program folder's own registry, not the
        // user's.
        qv::registry::RegistryStore(path() + "/registry")
            .value(Root::ClassesRoot,
                   "CLSID\\" + qv::com::clsidCreatPath().toString() + "\\InprocServer32", "",
                   &data);
        return data;
    }
};

} // namespace

// The registration tool, run as a user would run it, against a private registry.
class RegsvrTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerAndUnregister();
    void silentPrintsNothing();
    void failures_data();
    void failures();
    void registersInTheLibrarysOwnFolder();
    void storeThatCannotBeUsed_data();
    void storeThatCannotBeUsed();
    void unregisterThroughAnotherSpelling_data();
    void unregisterThroughAnotherSpelling();
};

void RegsvrTest::registerAndUnregister() {
    qv::test::PrivateRegistry registry;
    // The stored path must equal this absolute path exactly, and the output must name both the
    // entry point and the library.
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
    // A missing library under /s still fails with 3, but prints nothing.
    run = regsvr({"/s", "/no/such/libZeltap.so"});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out + run.err, QString());
}

void RegsvrTest::failures_data() {
    // Each "@" is replaced with a fresh temporary folder in failures; says is text that must
    // appear on stderr.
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
    // No failing run may create the classes store file.
    QVERIFY(!QFileInfo::exists(registry.folder() + "/HKEY_CLASSES_ROOT.json"));
}

void RegsvrTest::registersInTheLibrarysOwnFolder() {
    ProgramFolder folder;
    const Run run = regsvr({folder.library()}, false, folder.environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(folder.registered(), folder.library());
    // Nothing went to the user's own store.
    QVERIFY(!QDir(folder.temp.file("config")).exists());
}

void RegsvrTest::storeThatCannotBeUsed_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("unregister");
    QTest::addColumn<QString>("reason");
    QTest::newRow("damaged store, registering") << "damaged" << false << "已损坏";
    QTest::newRow("damaged store, unregistering") << "damaged" << true << "已损坏";
    QTest::newRow("read-only store folder") << "read-only store" << false << "没有写入文件夹";
    QTest::newRow("read-only store folder, unregistering")
        << "read-only store" << true << "没有写入文件夹";
    QTest::newRow("read-only program folder without a store")
        << "read-only program folder" << false << "无法创建文件夹";
}

void RegsvrTest::storeThatCannotBeUsed() {
    QFETCH(QString, state);
    QFETCH(bool, unregister);
    QFETCH(QString, reason);
    ProgramFolder folder;
    // Owner read and execute without write, so the owner can list the folder but cannot create or
    // change files in it.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QByteArray before;
    if (state == "damaged") {
        before = "{ \"format\": \"Quorvel registry\", cut";
        folder.temp.write("prog/registry/HKEY_CLASSES_ROOT.json", before);
    } else if (state == "read-only store") {
        // Registers once first, so the store exists; its bytes are kept to prove the later failing
        // run leaves them alone.
        QCOMPARE(regsvr({"/s", folder.library()}, false, folder.environment).exitCode, 0);
        before = qv::test::readAll(folder.store());
        QFile::setPermissions(folder.path() + "/registry", readOnly);
    } else {
        // With the program folder itself read-only, the registry folder cannot be made.
        QFile::setPermissions(folder.path(), readOnly);
    }
    QStringList arguments{folder.library()};
    if (unregister)
        arguments.prepend("/u");
    // asUser is true so that even root meets the read-only folders.
    const Run run = regsvr(arguments, true, folder.environment);
    // Silent, it says nothing and fails the same.
    const Run silent = regsvr(QStringList{"/s"} + arguments, true, folder.environment);
    // Write permission comes back before any check, since a failing QCOMPARE returns at once and
    // would leave folders the temporary folder cannot remove.
    QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
    QFile::setPermissions(folder.path() + "/registry", readOnly | QFile::WriteOwner);

    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.out, QString());
    // The tool says which file and why.
    QVERIFY2(run.err.contains("“" + folder.store() + "”") && run.err.contains(reason),
             qPrintable(run.err));
    QCOMPARE(qv::test::readAll(folder.store()), before);
    QCOMPARE(silent.exitCode, 5);
    QCOMPARE(silent.out + silent.err, QString());
}

// Each row registers the library under one spelling and unregisters it under another; "@" becomes
// the ProgramFolder's temporary path.
void RegsvrTest::unregisterThroughAnotherSpelling_data() {
    // "@": the test's folder; the library is @/prog/libZeltap.so.
    QTest::addColumn<QString>("registerAs");
    QTest::addColumn<QString>("unregisterAs");
    QTest::newRow("through a link to the program folder") << "@/prog/libZeltap.so"
                                                          << "@/link/libZeltap.so";
    QTest::newRow("through a link to the library file") << "@/prog/libZeltap.so"
                                                        << "@/elsewhere/libZ.so";
    QTest::newRow("registered through a link, unregistered by the real path")
        << "@/link/libZeltap.so"
        << "@/prog/libZeltap.so";
    QTest::newRow("through a path with dots") << "@/prog/libZeltap.so"
                                              << "@/prog/../link/./libZeltap.so";
}

void RegsvrTest::unregisterThroughAnotherSpelling() {
    QFETCH(QString, registerAs);
    QFETCH(QString, unregisterAs);
    ProgramFolder folder;
    const QString at = folder.temp.path();
    // A link named link points at the prog folder, and elsewhere/libZ.so links to the library
    // file, giving the spellings the rows use.
    QVERIFY(QFile::link(folder.path(), at + "/link"));
    QDir().mkpath(at + "/elsewhere");
    QVERIFY(QFile::link(folder.library(), at + "/elsewhere/libZ.so"));
    registerAs.replace("@", at);
    unregisterAs.replace("@", at);

    Run run = regsvr({registerAs}, false, folder.environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(!folder.registered().isEmpty());
    run = regsvr({"/u", unregisterAs}, false, folder.environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Besides the empty lookup, the store text may hold neither the class id nor the link name
    // libZ, so no key survives under any spelling.
    QCOMPARE(folder.registered(), QString());
    const QString store = QString::fromUtf8(qv::test::readAll(folder.store()));
    QVERIFY2(!store.contains(qv::com::clsidCreatPath().toString()), qPrintable(store));
    QVERIFY2(!store.contains("libZ"), qPrintable(store));
}

QTEST_GUILESS_MAIN(RegsvrTest)
#include "test_regsvr.moc"
