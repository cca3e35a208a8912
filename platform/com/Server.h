#pragma once

#include "platform/com/Com.h"

#include <QList>
#include <QString>

namespace qv::com {

// What a component library serves, for its four exports.
struct ClassEntry {
    Guid clsid;
    QString name;                      // "CreatPath": the class key's default value
    QString progId;                    // "Zeltap.CreatPath"
    IClassFactory* (*createFactory)(); // a new factory with one reference (newClassFactory<T>)
};

struct ServerInfo {
    QString libraryName; // the type library's name, "Zeltap"
    Guid libid;          // the type library's identifier
    QList<ClassEntry> classes;
};

// DllGetClassObject: the factory of clsid, as interface iid.
HResult getClassObject(const ServerInfo& server, const Guid* clsid, const Guid* iid, void** object);

// DllRegisterServer: writes, in one change of HKEY_CLASSES_ROOT,
//   CLSID\{clsid}                  (default) name
//   CLSID\{clsid}\InprocServer32   (default) libraryPath, ThreadingModel "Apartment"
//   CLSID\{clsid}\ProgID           (default) progId
//   CLSID\{clsid}\TypeLib          (default) {libid}
//   <progId>\CLSID                 (default) {clsid}
//   TypeLib\{libid}\1.0            (default) libraryName
//   TypeLib\{libid}\1.0\0\posix    (default) libraryPath
// libraryPath is made absolute. The entries go to the store of the folder the library lies in
// (through links: the real file's folder), so that the program of that folder finds them.
// kRegistrationFailed with errorText, also left as error information (SetErrorInfo), when the
// store refuses or is damaged.
HResult registerServer(const ServerInfo& server, const QString& libraryPath,
                       QString* errorText = nullptr);
// DllUnregisterServer: removes those keys where they name this library, by any path that leads
// to the same file (another copy of the library keeps its entries). Ok when nothing was
// registered.
HResult unregisterServer(const ServerInfo& server, const QString& libraryPath,
                         QString* errorText = nullptr);

// The absolute path of the loaded file (library or program) that holds address; empty when
// unknown. A library passes the address of one of its own functions.
QString modulePathOf(const void* address);

} // namespace qv::com
