// The test component's object and its four entry points.
#include "Probe.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Server.h"
#include "script/FontSwapObject.h"
#include "script/ScriptUnit.h"

using namespace qv::com;

namespace {

// Probe's LiveObjects reports thisModule().objects(), the count of live objects in this library
// only, not in the host or in other libraries.
class Probe : public Object<qv::test::IProbe> {
public:
    HResult SetFontStyle(qint16 style) override {
        // Writes the script unit's FontStyle variable directly; the value is not checked.
        qv::script::FontStyle = style;
        return kOk;
    }
    HResult ShowMessage(QString& text, qint16 style, VbBool question, qint16* result) override {
        *result = qv::script::ShowMessage(text, style, QString(), fromVb(question));
        return kOk;
    }
    HResult LiveObjects(long* count) override {
        *count = thisModule().objects();
        return kOk;
    }
};

// Builds the server description afresh on each call: library name, type library id, and two
// classes, each with class id, name, ProgID and factory; all four exported entry points read it.
ServerInfo probe() {
    return {QStringLiteral("QvTestComponent"),
            qv::test::libidProbe(),
            {{qv::test::clsidProbe(), QStringLiteral("Probe"), QStringLiteral("QvTest.Probe"),
              newClassFactory<Probe>},
             {qv::test::clsidProbeFontSwap(), QStringLiteral("FontSwap"),
              QStringLiteral("QvTest.FontSwap"), newClassFactory<qv::script::FontSwapObject>}}};
}

QString thisLibrary() {
    // The address of probe, a function inside this library, makes modulePathOf resolve to this
    // library's own file rather than to the host program.
    return modulePathOf(reinterpret_cast<const void*>(&probe));
}

} // namespace

QV_COM_EXPORT HResult DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
    return getClassObject(probe(), clsid, iid, object);
}

QV_COM_EXPORT HResult DllCanUnloadNow() {
    // Answers kFalse while this module reports that it cannot unload, so the host keeps the
    // library loaded.
    return thisModule().canUnload() ? kOk : kFalse;
}

QV_COM_EXPORT HResult DllRegisterServer() {
    return registerServer(probe(), thisLibrary());
}

QV_COM_EXPORT HResult DllUnregisterServer() {
    return unregisterServer(probe(), thisLibrary());
}
