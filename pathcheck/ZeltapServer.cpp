// The four entry points of the Zeltap library.
#include "pathcheck/CreatPath.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Server.h"
#include "platform/com/interfaces/CreatPath.h"

using namespace qv::com;

namespace {

// The server's only class, CreatPath, with its class identifier, its program identifier and
// newClassFactory<CreatPath> as the way to make its factory; each entry point builds this
// description anew.
ServerInfo zeltap() {
    return {QStringLiteral("Zeltap"),
            libidZeltap(),
            {{clsidCreatPath(), QStringLiteral("CreatPath"), QStringLiteral("Zeltap.CreatPath"),
              newClassFactory<qv::pathcheck::CreatPath>}}};
}

QString thisLibrary() {
    // The address of a function inside this library lets modulePathOf find the file this library
    // was loaded from, which registration is given.
    return modulePathOf(reinterpret_cast<const void*>(&zeltap));
}

} // namespace

QV_COM_EXPORT HResult DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
    return getClassObject(zeltap(), clsid, iid, object);
}

QV_COM_EXPORT HResult DllCanUnloadNow() {
    // kFalse keeps the library loaded while any of its objects or server locks is live, or while
    // it is pinned.
    return thisModule().canUnload() ? kOk : kFalse;
}

QV_COM_EXPORT HResult DllRegisterServer() {
    return registerServer(zeltap(), thisLibrary());
}

QV_COM_EXPORT HResult DllUnregisterServer() {
    return unregisterServer(zeltap(), thisLibrary());
}
