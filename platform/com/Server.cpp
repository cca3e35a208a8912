/*
 * Serves a component library's class table: it finds a class factory by class identifier and
 * writes or removes the library's entries under the classes root. Small helpers build key names
 * from identifiers. Paths are compared after following links, so one file reached by different
 * paths counts as the same library. Registration and removal each run as a single edit of the
 * store that belongs to the folder the library really lies in. A store failure becomes
 * kRegistrationFailed, and its text is given to the caller and also set as error information.
 */
#include "platform/com/Server.h"

#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFileInfo>

namespace qv::com {

using registry::RegistryStore;
using registry::RegistryTree;
using registry::Root;

namespace {

QString classKey(const Guid& clsid) {
    return QStringLiteral("CLSID\\") + clsid.toString();
}
// The server key lies under the class key, so deleting the class key also removes it.
QString serverKey(const Guid& clsid) {
    return classKey(clsid) + QStringLiteral("\\InprocServer32");
}
QString typeLibKey(const Guid& libid) {
    return QStringLiteral("TypeLib\\") + libid.toString();
}

// Only "." and ".." segments are removed and links are not followed, so this also works for a file
// that does not exist.
QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The file itself, whatever links lead to it; the path as written when it does not exist.
QString resolved(const QString& path) {
    // canonicalFilePath is empty for a missing file; the cleaned absolute path then stands in for
    // it.
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? absolute(path) : real;
}

// An absent stored value never matches, so a key that names no library is never taken as this one.
bool samePath(const std::optional<QString>& stored, const QString& path) {
    return stored && resolved(*stored) == resolved(path);
}

// A library belongs to the program folder it lies in: it registers in that folder's store.
RegistryStore storeOf(const QString& libraryPath) {
    // Following links first means that a link placed in another folder still registers in the real
    // file's folder.
    return RegistryStore::forProgramFolder(QFileInfo(resolved(libraryPath)).absolutePath());
}

HResult report(const registry::Result& result, QString* errorText) {
    // On success errorText is left untouched.
    if (result.ok())
        return kOk;
    if (errorText)
        *errorText = result.errorText;
    SetErrorInfo(result.errorText);
    return kRegistrationFailed;
}

} // namespace

HResult getClassObject(const ServerInfo& server, const Guid* clsid, const Guid* iid,
                       void** object) {
    // The output is cleared before the argument checks, so every failure leaves it null.
    if (!object)
        return kPointer;
    *object = nullptr;
    if (!clsid || !iid)
        return kInvalidArgument;
    // The first entry with a matching identifier wins; an empty class list falls through to
    // kClassNotAvailable.
    for (const ClassEntry& entry : server.classes) {
        if (entry.clsid != *clsid)
            continue;
        IClassFactory* factory = entry.createFactory();
        if (!factory)
            return kOutOfMemory;
        // The factory starts with one reference, and a successful QueryInterface adds the
        // caller's. Releasing the creation reference then leaves the caller's reference as the
        // only one.
        const HResult hr = factory->QueryInterface(*iid, object);
        factory->Release();
        return hr;
    }
    return kClassNotAvailable;
}

HResult registerServer(const ServerInfo& server, const QString& libraryPath, QString* errorText) {
    // An empty path is refused before the store is opened, so nothing is written.
    if (libraryPath.isEmpty())
        return report(registry::Result::failure(registry::Status::Refused,
                                                QStringLiteral("无法确定组件库的路径")),
                      errorText);
    // The absolute path as given, without following links, is what gets stored; only the choice of
    // store follows links.
    const QString path = absolute(libraryPath);
    RegistryStore store = storeOf(path);
    return report(
        store.edit(Root::ClassesRoot,
                   [&](RegistryTree& tree) {
                       // Every class writes its class, server, ProgID and TypeLib keys. The ProgID
                       // key is written even when progId is empty, but the reverse lookup key
                       // needs a name.
                       for (const ClassEntry& entry : server.classes) {
                           const QString clsid = entry.clsid.toString();
                           tree.setValue(classKey(entry.clsid), QString(), entry.name);
                           tree.setValue(serverKey(entry.clsid), QString(), path);
                           tree.setValue(serverKey(entry.clsid), QStringLiteral("ThreadingModel"),
                                         QStringLiteral("Apartment"));
                           tree.setValue(classKey(entry.clsid) + QStringLiteral("\\ProgID"),
                                         QString(), entry.progId);
                           tree.setValue(classKey(entry.clsid) + QStringLiteral("\\TypeLib"),
                                         QString(), server.libid.toString());
                           if (!entry.progId.isEmpty())
                               tree.setValue(entry.progId + QStringLiteral("\\CLSID"), QString(),
                                             clsid);
                       }
                       // The type library is written once per server, always as version 1.0,
                       // however many classes there are.
                       const QString version = typeLibKey(server.libid) + QStringLiteral("\\1.0");
                       tree.setValue(version, QString(), server.libraryName);
                       tree.setValue(version + QStringLiteral("\\0\\posix"), QString(), path);
                       return true;
                   }),
        errorText);
}

HResult unregisterServer(const ServerInfo& server, const QString& libraryPath, QString* errorText) {
    const QString path = absolute(libraryPath);
    RegistryStore store = storeOf(path);
    return report(
        store.edit(Root::ClassesRoot,
                   [&](RegistryTree& tree) {
                       bool changed = false;
                       for (const ClassEntry& entry : server.classes) {
                           // A class is skipped unless its server path resolves to this same file,
                           // so entries written by another copy of the library stay.
                           if (!samePath(tree.value(serverKey(entry.clsid), QString()), path))
                               continue;
                           // deleteKey runs before the || is tested, so every matching key is
                           // removed while changed gathers whether any deletion happened.
                           changed = tree.deleteKey(classKey(entry.clsid)) || changed;
                           const std::optional<QString> owner =
                               tree.value(entry.progId + QStringLiteral("\\CLSID"), QString());
                           // The ProgID key is removed only while it still points at this class,
                           // so a name that another class has since claimed survives.
                           if (!entry.progId.isEmpty() && owner == entry.clsid.toString())
                               tree.deleteKey(entry.progId);
                       }
                       const QString version = typeLibKey(server.libid) + QStringLiteral("\\1.0");
                       // Deleting TypeLib\{libid} removes every version under it, but only when
                       // the 1.0 path names this file.
                       if (samePath(tree.value(version + QStringLiteral("\\0\\posix"), QString()),
                                    path))
                           changed = tree.deleteKey(typeLibKey(server.libid)) || changed;
                       // False when nothing matched: per the header, removing a library that was
                       // never registered still reports Ok.
                       return changed;
                   }),
        errorText);
}

} // namespace qv::com
