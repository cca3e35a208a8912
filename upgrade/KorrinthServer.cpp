// The four entry points of the Korrinth library.
#include "platform/com/ClassFactory.h"
#include "platform/com/Server.h"
#include "platform/com/interfaces/DbUpdate.h"
#include "platform/com/interfaces/FontSwap.h"
#include "script/FontSwapObject.h"
#include "upgrade/DbUpdate.h"

using namespace qv::com;

namespace {

// Built anew on each call. It lists the library name, its type-library id, and for each of the two
// classes its CLSID, name, ProgID and factory.
ServerInfo korrinth() {
    return {QStringLiteral("Korrinth"),
            libidKorrinth(),
            {{clsidDbUpdate(), QStringLiteral("dbUpdate"), QStringLiteral("Korrinth.dbUpdate"),
              newClassFactory<qv::korrinth::DbUpdate>},
             {clsidFontSwap(), QStringLiteral("FontSwap"), QStringLiteral("Korrinth.FontSwap"),
              newClassFactory<qv::script::FontSwapObject>}}};
}

QString thisLibrary() {
    // The address of a function inside this library finds the library's own file, which
    // registration records.
    return modulePathOf(reinterpret_cast<const void*>(&korrinth));
}

} // namespace

QV_COM_EXPORT HResult DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
    return getClassObject(korrinth(), clsid, iid, object);
}

QV_COM_EXPORT HResult DllCanUnloadNow() {
    // Unloading is refused while the module reports objects or locks still alive.
    return thisModule().canUnload() ? kOk : kFalse;
}

QV_COM_EXPORT HResult DllRegisterServer() {
    return registerServer(korrinth(), thisLibrary());
}

QV_COM_EXPORT HResult DllUnregisterServer() {
    return unregisterServer(korrinth(), thisLibrary());
}
