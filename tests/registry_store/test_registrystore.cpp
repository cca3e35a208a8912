/*
 * Tests RegistryStore, which keeps each registry root in its own JSON file and mirrors a "Backup"
 * value under the Run key into a desktop autostart entry, together with AutostartEntry's helpers.
 * Every store call returns a Result whose status (ok, NoRoot, NotFound, Refused or Corrupt) and
 * errorText the tests check. init gives each test a fresh TempFolder, deleted in cleanup. store()
 * builds a store over its "registry" subfolder, with both autostart folders redirected into it, so
 * nothing outside the temp folder is touched. Later tests cover where forProgramFolder places
 * files, depending on environment and permissions, and when entries are made and removed.
 */
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace qv::registry;

namespace {
// A value named "Backup" under this key, in the local-machine or current-user root, gets an
// autostart entry; any other name, key or root does not.
const QString kRun = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kInfo = QStringLiteral("SOFTWARE\\Quorvel\\Infomation");
} // namespace

class RegistryStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void selectors_data();
    void selectors();
    void valuesPersistAndCompareWithoutCase();
    void pathsIgnoreEmptyPieces();
    void missingValuesAndKeys();
    void deleteKeyRemovesEverythingBelow();
    void batchEditWritesOnce();
    void refusedWriteChangesNothing();
    void corruptFile_data();
    void corruptFile();
    void noTemporaryFilesLeft();
    void defaultLocations_data();
    void defaultLocations();
    void rootsFollowProgramFolderAndUser_data();
    void rootsFollowProgramFolderAndUser();

    void autostartEntryFollowsValue_data();
    void autostartEntryFollowsValue();
    void autostartOnlyForTheRunValue();
    void refusedAutostartKeepsValueOut();
    void deleteRemovesOnlyTheEntryItMade();
    void execQuoting_data();
    void execQuoting();
    void programMapping();

private:
    // Owned by the test: created in init and deleted in cleanup, so each test starts with an empty
    // folder.
    qv::test::TempFolder* temp_ = nullptr;
    RegistryStore store() const;
};

// Each call builds a new store over the same folders, so a store built later reads what an earlier
// one wrote.
RegistryStore RegistryStoreTest::store() const {
    RegistryStore s(temp_->file("registry"));
    s.setUserAutostartFolder(temp_->file("user-autostart"));
    s.setSystemAutostartFolder(temp_->file("system-autostart"));
    return s;
}

void RegistryStoreTest::init() {
    temp_ = new qv::test::TempFolder;
}

void RegistryStoreTest::cleanup() {
    delete temp_;
    temp_ = nullptr;
}

// Selectors 0 to 3 and 5 each map to one root file; 4, 6 and -1 map to none.
void RegistryStoreTest::selectors_data() {
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("hasRoot");
    QTest::addColumn<QString>("file");
    QTest::newRow("0 classes root") << 0 << true << "HKEY_CLASSES_ROOT.json";
    QTest::newRow("1 current user") << 1 << true << "HKEY_CURRENT_USER.json";
    QTest::newRow("2 local machine") << 2 << true << "HKEY_LOCAL_MACHINE.json";
    QTest::newRow("3 users") << 3 << true << "HKEY_USERS.json";
    QTest::newRow("4 names nothing") << 4 << false << "";
    QTest::newRow("5 current config") << 5 << true << "HKEY_CURRENT_CONFIG.json";
    QTest::newRow("6 names nothing") << 6 << false << "";
    QTest::newRow("-1 names nothing") << -1 << false << "";
}

void RegistryStoreTest::selectors() {
    QFETCH(int, selector);
    QFETCH(bool, hasRoot);
    QFETCH(QString, file);
    RegistryStore s = store();
    const Result written = s.setValue(selector, kInfo, "SoftName", "Backup.exe");
    QString data = "untouched";
    const Result read = s.value(selector, kInfo, "SoftName", &data);
    if (hasRoot) {
        QVERIFY2(written.ok(), qPrintable(written.errorText));
        QVERIFY(read.ok());
        QCOMPARE(data, QString("Backup.exe"));
        QVERIFY(QFile::exists(temp_->file("registry/" + file)));
        // Writing one root creates that root's file and no other.
        QCOMPARE(QDir(temp_->file("registry")).entryList({"*.json"}), QStringList{file});
    } else {
        // Without a root, set, read and delete all give NoRoot, leave the out-parameter alone and
        // never create the registry folder.
        QCOMPARE(written.status, Status::NoRoot);
        QCOMPARE(read.status, Status::NoRoot);
        QCOMPARE(data, QString("untouched"));
        QCOMPARE(s.deleteValue(selector, kInfo, "SoftName").status, Status::NoRoot);
        QVERIFY(!QDir(temp_->file("registry")).exists());
    }
}

void RegistryStoreTest::valuesPersistAndCompareWithoutCase() {
    {
        RegistryStore s = store();
        QVERIFY(s.setValue(Root::LocalMachine, kInfo, "SetupDir", "/opt/带 空格/quorvel").ok());
        // The empty name is a value of its own, the key's default value.
        QVERIFY(s.setValue(Root::LocalMachine, kInfo, "", "default").ok());
        // Names compare without letter case, so this overwrites "SetupDir" rather than adding a
        // value; key paths compare the same way, as the read below shows.
        QVERIFY(s.setValue(Root::LocalMachine, kInfo, "SETUPDIR", "/opt/other").ok());
    }
    RegistryStore again = store();
    QString data;
    QVERIFY(
        again.value(Root::LocalMachine, "software\\quorvel\\INFOMATION", "setupdir", &data).ok());
    QCOMPARE(data, QString("/opt/other"));
    QVERIFY(again.value(Root::LocalMachine, kInfo, "", &data).ok());
    QCOMPARE(data, QString("default"));
    RegistryTree tree;
    QVERIFY(again.read(Root::LocalMachine, &tree).ok());
    // The name keeps the case it was created with; a second spelling updates the same value.
    QCOMPARE(tree.valueNames(kInfo), (QStringList{"", "SetupDir"}));
    QCOMPARE(tree.subkeys("SOFTWARE"), QStringList{"Quorvel"});
    // The current-user root is a separate file, so the same key and name are not found there.
    QCOMPARE(again.value(Root::CurrentUser, kInfo, "SetupDir", &data).status, Status::NotFound);
}

void RegistryStoreTest::pathsIgnoreEmptyPieces() {
    RegistryStore s = store();
    // Leading, trailing and doubled backslashes are dropped, so "\A\\B\" names the same key as
    // "A\B", and the intermediate key "A" exists as well.
    QVERIFY(s.setValue(Root::CurrentUser, "\\A\\\\B\\", "v", "1").ok());
    QString data;
    QVERIFY(s.value(Root::CurrentUser, "A\\B", "v", &data).ok());
    QCOMPARE(data, QString("1"));
    QVERIFY(s.keyExists(Root::CurrentUser, "A").ok());
    // An empty path, like a lone backslash, names the root key itself.
    QVERIFY(s.setValue(Root::CurrentUser, "", "at root", "2").ok());
    QVERIFY(s.value(Root::CurrentUser, "\\", "at root", &data).ok());
    QCOMPARE(data, QString("2"));
    // Written and read back again, the root's values are kept once.
    QVERIFY(s.setValue(Root::CurrentUser, "", "second", "3").ok());
    RegistryTree tree;
    QVERIFY(s.read(Root::CurrentUser, &tree).ok());
    QCOMPARE(tree.valueNames(""), (QStringList{"at root", "second"}));
    QCOMPARE(tree.subkeys(""), QStringList{"A"});
    QCOMPARE(tree.toJson().count("\"path\": \"\""), 1);
}

// A NotFound read leaves the out-parameter unchanged. createKey makes a key with no values; an
// empty string is a stored value, not a missing one; delete matches the name without case; and the
// key survives the loss of its last value.
void RegistryStoreTest::missingValuesAndKeys() {
    RegistryStore s = store();
    QString data = "untouched";
    QCOMPARE(s.value(Root::LocalMachine, kInfo, "SoftName", &data).status, Status::NotFound);
    QCOMPARE(data, QString("untouched"));
    QCOMPARE(s.keyExists(Root::LocalMachine, kInfo).status, Status::NotFound);
    QCOMPARE(s.deleteValue(Root::LocalMachine, kInfo, "SoftName").status, Status::NotFound);
    QVERIFY(s.createKey(Root::LocalMachine, kInfo).ok());
    QVERIFY(s.keyExists(Root::LocalMachine, kInfo).ok());
    QCOMPARE(s.value(Root::LocalMachine, kInfo, "SoftName", &data).status, Status::NotFound);
    QVERIFY(s.setValue(Root::LocalMachine, kInfo, "SoftName", "").ok());
    QVERIFY(s.value(Root::LocalMachine, kInfo, "SoftName", &data).ok());
    QCOMPARE(data, QString(""));
    QVERIFY(s.deleteValue(Root::LocalMachine, kInfo, "softname").ok());
    QCOMPARE(s.value(Root::LocalMachine, kInfo, "SoftName", &data).status, Status::NotFound);
    QVERIFY(s.keyExists(Root::LocalMachine, kInfo).ok());
}

// deleteKey matches without case and removes every subkey. "{X2}" starts with the same letters as
// "{X}" yet stays, because paths match piece by piece; a second delete reports NotFound.
void RegistryStoreTest::deleteKeyRemovesEverythingBelow() {
    RegistryStore s = store();
    QVERIFY(s.setValue(Root::ClassesRoot, "CLSID\\{X}\\InprocServer32", "", "/lib.so").ok());
    QVERIFY(s.setValue(Root::ClassesRoot, "CLSID\\{X}", "", "X").ok());
    QVERIFY(s.setValue(Root::ClassesRoot, "CLSID\\{X2}", "", "X2").ok());
    QVERIFY(s.deleteKey(Root::ClassesRoot, "clsid\\{x}").ok());
    QCOMPARE(s.keyExists(Root::ClassesRoot, "CLSID\\{X}\\InprocServer32").status, Status::NotFound);
    QCOMPARE(s.keyExists(Root::ClassesRoot, "CLSID\\{X}").status, Status::NotFound);
    QVERIFY2(s.keyExists(Root::ClassesRoot, "CLSID\\{X2}").ok(), "a key sharing the prefix stays");
    QCOMPARE(s.deleteKey(Root::ClassesRoot, "CLSID\\{X}").status, Status::NotFound);
}

void RegistryStoreTest::batchEditWritesOnce() {
    RegistryStore s = store();
    // edit runs the callback on the root's whole tree and writes the file once if it returns true.
    QVERIFY(s.edit(Root::ClassesRoot, [](RegistryTree& tree) {
                 tree.setValue("A", "1", "one");
                 tree.setValue("B", "2", "two");
                 return true;
             }).ok());
    QString data;
    QVERIFY(s.value(Root::ClassesRoot, "B", "2", &data).ok());
    // A change that declines leaves the file untouched.
    const QByteArray before = qv::test::readAll(s.fileOf(Root::ClassesRoot));
    // Returning false discards the deletion; the call still reports ok and the file keeps its
    // bytes.
    QVERIFY(s.edit(Root::ClassesRoot, [](RegistryTree& tree) {
                 tree.deleteKey("A");
                 return false;
             }).ok());
    QCOMPARE(qv::test::readAll(s.fileOf(Root::ClassesRoot)), before);
}

void RegistryStoreTest::refusedWriteChangesNothing() {
    // A file where the folder should be: no process, not even root, can write below it.
    const QString blocker = temp_->write("blocker", "not a folder");
    RegistryStore s(blocker + "/registry");
    const Result written = s.setValue(Root::LocalMachine, kInfo, "SoftName", "Backup.exe");
    // The write fails as Refused with a reason. A read then finds no file and gives NotFound, a
    // delete gives Refused, and the blocking file keeps its contents.
    QCOMPARE(written.status, Status::Refused);
    QVERIFY(!written.errorText.isEmpty());
    QString data;
    QCOMPARE(s.value(Root::LocalMachine, kInfo, "SoftName", &data).status, Status::NotFound);
    QCOMPARE(s.deleteValue(Root::LocalMachine, kInfo, "SoftName").status, Status::Refused);
    QCOMPARE(qv::test::readAll(blocker), QByteArray("not a folder"));
}

// Each row must read as Corrupt: text that is not JSON, a file cut short, valid JSON not in the
// store's format, a value whose data is a number instead of a string, an empty file, and raw
// bytes.
void RegistryStoreTest::corruptFile_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("not json") << QByteArray("garbage {");
    QTest::newRow("cut short") << QByteArray("{\"format\": \"Quorvel registry\", \"vers");
    QTest::newRow("another json document") << QByteArray("{\"a\": 1}");
    QTest::newRow("value of the wrong type")
        << QByteArray("{\"format\":\"Quorvel registry\",\"version\":1,\"keys\":"
                      "[{\"path\":\"A\",\"values\":[{\"name\":\"x\",\"data\":5}]}]}");
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01", 4);
}

void RegistryStoreTest::corruptFile() {
    QFETCH(QByteArray, contents);
    RegistryStore s = store();
    const QString file = temp_->write("registry/HKEY_LOCAL_MACHINE.json", contents);
    QString data = "untouched";
    const Result read = s.value(Root::LocalMachine, kInfo, "SoftName", &data);
    QCOMPARE(read.status, Status::Corrupt);
    // The error names the damaged file, so a user can find it.
    QVERIFY(read.errorText.contains(file));
    QCOMPARE(data, QString("untouched"));
    const Result written = s.setValue(Root::LocalMachine, kInfo, "SoftName", "Backup.exe");
    QCOMPARE(written.status, Status::Corrupt);
    QCOMPARE(s.deleteValue(Root::LocalMachine, kInfo, "SoftName").status, Status::Corrupt);
    QCOMPARE(qv::test::readAll(file), contents); // kept for inspection, never overwritten
    // The other roots live in their own files and go on working.
    QVERIFY(s.setValue(Root::CurrentUser, kInfo, "SoftName", "Backup.exe").ok());
}

// Five replacements of the same file must leave only that file, with no temporary or hidden
// leftovers (QDir::Hidden also lists dot files).
void RegistryStoreTest::noTemporaryFilesLeft() {
    RegistryStore s = store();
    for (int i = 0; i < 5; ++i)
        QVERIFY(s.setValue(Root::CurrentUser, "K", QString::number(i), "v").ok());
    QCOMPARE(QDir(temp_->file("registry")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"HKEY_CURRENT_USER.json"});
}

void RegistryStoreTest::defaultLocations_data() {
    // "@": the test's folder. Program folder "@/prog".
    QTest::addColumn<QString>("privateStore"); // QV_REGISTRY_DIR, empty: unset
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("userAutostart");
    QTest::addColumn<QString>("systemAutostart");
    QTest::newRow("machine roots with the program folder, current user with the user")
        << ""
        << "@/prog/registry"
        << "@/config/Quorvel/registry"
        << "@/config/autostart"
        << "@/xdg/autostart";
    QTest::newRow("a private registry holds every root and its own autostart folders")
        << "@/private"
        << "@/private"
        << "@/private"
        << "@/private/autostart"
        << "@/private/autostart-system";
}

void RegistryStoreTest::defaultLocations() {
    QFETCH(QString, privateStore);
    QFETCH(QString, machine);
    QFETCH(QString, user);
    QFETCH(QString, userAutostart);
    QFETCH(QString, systemAutostart);
    const QString at = temp_->path();
    // These variables are saved here and restored at the end, so later tests see the environment
    // they started with.
    const char* const names[] = {"QV_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "QV_AUTOSTART_DIR", "QV_SYSTEM_AUTOSTART_DIR"};
    QList<QPair<QByteArray, bool>> saved;
    for (const char* name : names)
        saved.append({qgetenv(name), qEnvironmentVariableIsSet(name)});
    // Unset so the autostart folders come from the XDG variables or the private store, not from
    // explicit overrides.
    qunsetenv("QV_AUTOSTART_DIR");
    qunsetenv("QV_SYSTEM_AUTOSTART_DIR");
    qputenv("XDG_CONFIG_HOME", (at + "/config").toUtf8());
    // Only the first folder in XDG_CONFIG_DIRS is used: the expected system autostart folder is
    // "@/xdg/autostart", not one under /etc/xdg.
    qputenv("XDG_CONFIG_DIRS", (at + "/xdg:/etc/xdg").toUtf8());
    if (privateStore.isEmpty())
        qunsetenv("QV_REGISTRY_DIR");
    else
        qputenv("QV_REGISTRY_DIR", QString(privateStore).replace("@", at).toUtf8());

    const RegistryStore s = RegistryStore::forProgramFolder(at + "/prog");
    for (Root root : {Root::LocalMachine, Root::ClassesRoot, Root::Users, Root::CurrentConfig})
        QCOMPARE(s.fileOf(root), machine.replace("@", at) + "/" + rootName(root) + ".json");
    QCOMPARE(s.fileOf(Root::CurrentUser), user.replace("@", at) + "/HKEY_CURRENT_USER.json");
    QCOMPARE(s.userAutostartFolder(), userAutostart.replace("@", at));
    QCOMPARE(s.systemAutostartFolder(), systemAutostart.replace("@", at));
    // The program's own store is the one of the executable's folder.
    if (privateStore.isEmpty())
        QCOMPARE(RegistryStore().machineFolder(),
                 QCoreApplication::applicationDirPath() + "/registry");

    for (int i = 0; i < int(std::size(names)); ++i) {
        if (saved[i].second)
            qputenv(names[i], saved[i].first);
        else
            qunsetenv(names[i]);
    }
}

void RegistryStoreTest::rootsFollowProgramFolderAndUser_data() {
    // Writable or not for this process, with the right to pass over permissions dropped, as a
    // normal user meets them: an installed program folder is not writable, a portable one is;
    // the system-wide autostart folder is writable for root only.
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<bool>("systemAutostartWritable");
    QTest::addColumn<bool>("machineRootsWritten"); // HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
    QTest::addColumn<QString>("entryIn");          // "system", "user" or "" (no entry)
    QTest::newRow("portable folder, normal user: the user's autostart entry")
        << true << false << true << "user";
    QTest::newRow("portable folder, root: the system-wide autostart entry")
        << true << true << true << "system";
    QTest::newRow("installed folder, normal user: machine roots refuse, no entry")
        << false << false << false << "";
    QTest::newRow("read-only folder, system folder writable: machine roots refuse, no entry")
        << false << true << false << "";
}

void RegistryStoreTest::rootsFollowProgramFolderAndUser() {
    QFETCH(bool, programFolderWritable);
    QFETCH(bool, systemAutostartWritable);
    QFETCH(bool, machineRootsWritten);
    QFETCH(QString, entryIn);
    const QString program = temp_->file("prog");
    const QString system = temp_->file("xdg/autostart");
    const QString user = temp_->file("home/.config/autostart");
    // Both folders must exist before their permissions are changed below.
    QVERIFY(QDir().mkpath(program) && QDir().mkpath(system));
    // The program itself, so that the entry names it.
    const QString backup = temp_->write("prog/Backup", "#!/bin/sh\n");
    // An executable script at the program's path, so the autostart entry can name a real program.
    QFile::setPermissions(backup, QFile::permissions(backup) | QFile::ExeOwner);
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    const auto writable = readOnly | QFile::WriteOwner;
    QFile::setPermissions(program, programFolderWritable ? writable : readOnly);
    QFile::setPermissions(system, systemAutostartWritable ? writable : readOnly);

    RegistryStore s = RegistryStore::forProgramFolder(program);
    // Pins the machine roots to the program folder's registry, whatever QV_REGISTRY_DIR holds in
    // this process.
    s.setMachineFolder(RegistryStore::machineFolderFor(program)); // whatever the environment
    s.setUserFolder(temp_->file("home/.config/Quorvel/registry"));
    s.setSystemAutostartFolder(system);
    s.setUserAutostartFolder(user);
    {
        qv::test::WithoutPermissionOverride asUser;
        // The check fails if the override could not be dropped; otherwise rows meant to refuse
        // would pass as root.
        QVERIFY(asUser.active());
        const Result info = s.setValue(Root::LocalMachine, kInfo, "SetupDir", program);
        const Result run = s.setValue(Root::LocalMachine, kRun, "Backup", program + "/Backup.exe");
        const Result clsid = s.setValue(Root::ClassesRoot, "CLSID\\{X}\\InprocServer32", "", "/l");
        // The current-user root lives in the user's folder, which stays writable in every row.
        const Result mine = s.setValue(Root::CurrentUser, kInfo, "Seen", "1");
        QVERIFY2(mine.ok(), qPrintable(mine.errorText));
        if (machineRootsWritten) {
            QVERIFY2(info.ok() && run.ok() && clsid.ok(), qPrintable(run.errorText));
        } else {
            for (const Result& r : {info, run, clsid}) {
                QCOMPARE(r.status, Status::Refused);
                // Each refusal names the program's registry folder, where the machine roots would
                // have gone.
                QVERIFY2(r.errorText.contains(program + "/registry/"), qPrintable(r.errorText));
            }
        }
    }
    // Writable again, so that the entry can be deleted below and cleanup can remove the folders.
    QFile::setPermissions(program, writable);
    QFile::setPermissions(system, writable);

    QCOMPARE(QFile::exists(program + "/registry/HKEY_LOCAL_MACHINE.json"), machineRootsWritten);
    QCOMPARE(QFile::exists(program + "/registry/HKEY_CLASSES_ROOT.json"), machineRootsWritten);
    QVERIFY(QFile::exists(temp_->file("home/.config/Quorvel/registry/HKEY_CURRENT_USER.json")));
    QVERIFY(!QFile::exists(program + "/registry/HKEY_CURRENT_USER.json"));
    const QString name = "/" + AutostartEntry::fileName();
    // With a writable system folder the entry goes there, otherwise into the user's folder; in the
    // rows where the machine roots refuse, no entry is made anywhere.
    QCOMPARE(QFile::exists(system + name), entryIn == "system");
    QCOMPARE(QFile::exists(user + name), entryIn == "user");
    if (!entryIn.isEmpty()) {
        const QString entry = (entryIn == "system" ? system : user) + name;
        QCOMPARE(qv::test::readAll(entry), AutostartEntry::contents(backup));
        // Deleting the value removes the entry it made, from where it was made.
        QVERIFY(s.deleteValue(Root::LocalMachine, kRun, "Backup").ok());
        QVERIFY(!QFile::exists(entry));
    }
}

void RegistryStoreTest::autostartEntryFollowsValue_data() {
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("folder");
    QTest::newRow("local machine: system-wide entry")
        << int(Root::LocalMachine) << "system-autostart";
    QTest::newRow("current user: the user's entry") << int(Root::CurrentUser) << "user-autostart";
}

// A Run value under local machine makes the system-wide entry and under current user the user's
// entry. The entry names the script, not the stored ".exe" path.
void RegistryStoreTest::autostartEntryFollowsValue() {
    QFETCH(int, root);
    QFETCH(QString, folder);
    RegistryStore s = store();
    const QString program = temp_->write("prog dir/Backup", "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const QString entry = temp_->file(folder + "/" + AutostartEntry::fileName());

    QVERIFY(s.setValue(Root(root), kRun, "Backup", temp_->file("prog dir") + "/Backup.exe").ok());
    const QString text = QString::fromUtf8(qv::test::readAll(entry));
    QVERIFY2(text.startsWith("[Desktop Entry]\n"), qPrintable(text));
    QVERIFY(text.contains("\nType=Application\n"));
    // Exec is quoted because "prog dir" contains a blank; TryExec below holds the same path
    // without quotes.
    QVERIFY2(text.contains("\nExec=\"" + program + "\"\n"), qPrintable(text));
    // A desktop skips the entry once the program is gone.
    QVERIFY2(text.contains("\nTryExec=" + program + "\n"), qPrintable(text));
    // Only one folder gets the entry; the other root's folder is not created.
    const QString other = root == int(Root::LocalMachine) ? "user-autostart" : "system-autostart";
    QVERIFY(!QFile::exists(temp_->file(other + "/" + AutostartEntry::fileName())));

    QString data;
    QVERIFY(s.value(Root(root), kRun, "Backup", &data).ok());
    QCOMPARE(data, temp_->file("prog dir") + "/Backup.exe"); // stored unquoted, as given

    QVERIFY(s.deleteValue(Root(root), kRun, "Backup").ok());
    QVERIFY(!QFile::exists(entry));
}

// Three near misses (another name, another root, another key) must create neither autostart
// folder.
void RegistryStoreTest::autostartOnlyForTheRunValue() {
    RegistryStore s = store();
    QVERIFY(s.setValue(Root::LocalMachine, kRun, "Other", "/x/Other.exe").ok());
    QVERIFY(s.setValue(Root::ClassesRoot, kRun, "Backup", "/x/Backup.exe").ok());
    QVERIFY(s.setValue(Root::LocalMachine, kInfo, "Backup", "/x/Backup.exe").ok());
    QVERIFY(!QDir(temp_->file("system-autostart")).exists());
    QVERIFY(!QDir(temp_->file("user-autostart")).exists());
}

void RegistryStoreTest::refusedAutostartKeepsValueOut() {
    RegistryStore s = store();
    const QString blocker = temp_->write("blocker", "x");
    // The system-wide folder refused: the user's own entry instead.
    s.setSystemAutostartFolder(blocker + "/autostart");
    QVERIFY(s.setValue(Root::LocalMachine, kRun, "Backup", "/opt/q/Backup.exe").ok());
    QVERIFY(QFile::exists(temp_->file("user-autostart/" + AutostartEntry::fileName())));
    QVERIFY(s.deleteValue(Root::LocalMachine, kRun, "Backup").ok());
    // Both refused: the value is not stored either.
    s.setUserAutostartFolder(blocker + "/user");
    // With both autostart folders refused, the Run value is refused and not stored, as the
    // NotFound read shows; the current-user root, whose folder is also blocked, refuses the same
    // way.
    const Result written = s.setValue(Root::LocalMachine, kRun, "Backup", "/opt/q/Backup.exe");
    QCOMPARE(written.status, Status::Refused);
    QString data;
    QCOMPARE(s.value(Root::LocalMachine, kRun, "Backup", &data).status, Status::NotFound);
    QCOMPARE(s.setValue(Root::CurrentUser, kRun, "Backup", "/opt/q/Backup.exe").status,
             Status::Refused);
}

void RegistryStoreTest::deleteRemovesOnlyTheEntryItMade() {
    RegistryStore s = store();
    QVERIFY(s.setValue(Root::CurrentUser, kRun, "Backup", "/opt/q/Backup.exe").ok());
    // The user has put an entry of their own in its place (a desktop that turned it off, say).
    const QByteArray own = "[Desktop Entry]\nType=Application\nHidden=true\n";
    const QString entry = temp_->write("user-autostart/" + AutostartEntry::fileName(), own);
    // The store deletes the value but leaves an entry whose contents it did not write.
    QVERIFY(s.deleteValue(Root::CurrentUser, kRun, "Backup").ok());
    QCOMPARE(qv::test::readAll(entry), own);
    QString data;
    QCOMPARE(s.value(Root::CurrentUser, kRun, "Backup", &data).status, Status::NotFound);
}

void RegistryStoreTest::execQuoting_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain path unquoted") << "/opt/q/Backup"
                                         << "/opt/q/Backup";
    QTest::newRow("blank quoted") << "/opt/my q/Backup"
                                  << "\"/opt/my q/Backup\"";
    QTest::newRow("dollar escaped inside quotes") << "/opt/$q/Backup"
                                                  << "\"/opt/\\\\$q/Backup\"";
    QTest::newRow("backslash becomes four") << "/opt/a\\b/Backup"
                                            << "\"/opt/a\\\\\\\\b/Backup\"";
    QTest::newRow("double quote escaped") << "/opt/a\"b/Backup"
                                          << "\"/opt/a\\\\\"b/Backup\"";
    QTest::newRow("percent doubled") << "/opt/100%/Backup"
                                     << "/opt/100%%/Backup";
    QTest::newRow("Chinese kept") << "/opt/备份/Backup"
                                  << "/opt/备份/Backup";
}

void RegistryStoreTest::execQuoting() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(AutostartEntry::execValue(program), exec);
}

// programFor drops surrounding quotes and a final ".exe" in any letter case; blank input gives an
// empty string.
void RegistryStoreTest::programMapping() {
    QCOMPARE(AutostartEntry::programFor("/opt/q/Backup.exe"), QString("/opt/q/Backup"));
    QCOMPARE(AutostartEntry::programFor("/opt/q/BACKUP.EXE"), QString("/opt/q/BACKUP"));
    QCOMPARE(AutostartEntry::programFor("\"/opt/q/Backup.exe\""), QString("/opt/q/Backup"));
    QCOMPARE(AutostartEntry::programFor("/opt/q/Backup"), QString("/opt/q/Backup"));
    QCOMPARE(AutostartEntry::programFor("   "), QString());
    // A real file of that very name is started as it is.
    const QString exe = temp_->write("Backup.exe", "#!/bin/sh\n");
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    // If a file with the ".exe" name itself exists, as this executable script does, that path is
    // kept unchanged.
    QCOMPARE(AutostartEntry::programFor(exe), exe);
}

// Needs only a core application object, since nothing here shows a window.
QTEST_GUILESS_MAIN(RegistryStoreTest)
#include "test_registrystore.moc"
