/*
 * Creates objects of registered classes by loading their libraries at run time, and keeps those
 * libraries loaded until they report themselves unused. CreateInstance looks the class up in the
 * registry store and loads the library once, caching it by absolute path in a mutex-guarded table.
 * It then asks the library's DllGetClassObject for a class factory and has that factory make the
 * object. FreeUnusedLibraries walks the same table and unloads each library whose DllCanUnloadNow
 * answers kOk.
 */
#include "platform/com/Com.h"

#include "platform/registry/RegistryStore.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <utility>

namespace qv::com {

Q_LOGGING_CATEGORY(lcCom, "qv.com")

namespace {

// Per thread, so a description set by a callee reaches its caller on the same thread and is never
// overwritten by another thread.
thread_local QString t_errorInfo;

// Libraries loaded for CreateInstance, by their absolute path. They stay loaded until
// FreeUnusedLibraries finds them unused: code of a library must not go while its objects live.
struct LoadedLibraries {
    QMutex mutex;
    QHash<QString, std::shared_ptr<QLibrary>> byPath;
};

// A function-local static, so the table is built on first use whatever order static objects are
// initialised in.
LoadedLibraries& loaded() {
    static LoadedLibraries libraries;
    return libraries;
}

// Fills errorText only when the caller gave one, and passes hr through so each failure path is a
// single return.
HResult fail(HResult hr, QString* errorText, const QString& text) {
    if (errorText)
        *errorText = text;
    return hr;
}

} // namespace

void SetErrorInfo(const QString& description) {
    t_errorInfo = description;
}

QString TakeErrorInfo() {
    // Leaves an empty text behind, so a second call without a new SetErrorInfo returns empty.
    return std::exchange(t_errorInfo, QString());
}

namespace {

HResult createInstance(const Guid& clsid, const Guid& iid, void** object, QString* errorText) {
    if (!object)
        return fail(kPointer, errorText, QStringLiteral("没有接收对象的位置"));
    *object = nullptr;

    const QString classText = clsid.toString();
    const registry::RegistryStore store;
    QString path;
    const registry::Result found =
        store.value(registry::Root::ClassesRoot,
                    QStringLiteral("CLSID\\") + classText + QStringLiteral("\\InprocServer32"),
                    QString(), &path);
    // An entry whose default value is blank counts as unregistered, like a missing one; any other
    // read failure becomes kRegistryReadFailed below.
    if (found.status == registry::Status::NotFound || (found.ok() && path.trimmed().isEmpty()))
        return fail(kClassNotRegistered, errorText,
                    QStringLiteral("类 %1 没有注册（注册表文件“%2”）")
                        .arg(classText, store.fileOf(registry::Root::ClassesRoot)));
    if (!found.ok())
        return fail(kRegistryReadFailed, errorText,
                    QStringLiteral("无法查找类 %1：%2").arg(classText, found.errorText));

    const QFileInfo file(path);
    if (!file.isFile())
        return fail(kLibraryNotFound, errorText,
                    QStringLiteral("类 %1 的组件库“%2”不存在").arg(classText, path));
    // The absolute path is the key, so two spellings of one file share a single loaded library.
    const QString key = file.absoluteFilePath();

    std::shared_ptr<QLibrary> library;
    {
        LoadedLibraries& libraries = loaded();
        // The lock covers lookup, load and insert, so two threads creating the first object of a
        // library load it only once.
        QMutexLocker locker(&libraries.mutex);
        library = libraries.byPath.value(key);
        if (!library) {
            auto candidate = std::make_shared<QLibrary>(key);
            if (!candidate->load())
                return fail(
                    kErrorInLibrary, errorText,
                    QStringLiteral("无法加载组件库“%1”：%2").arg(key, candidate->errorString()));
            if (!candidate->resolve("DllGetClassObject")) {
                // A file without the entry point is unloaded at once and never enters the table.
                candidate->unload();
                return fail(
                    kErrorInLibrary, errorText,
                    QStringLiteral("“%1”不是组件库：它没有导出 DllGetClassObject").arg(key));
            }
            libraries.byPath.insert(key, candidate);
            library = candidate;
        }
    }

    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(library->resolve("DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    const Guid factoryIid = iidIClassFactory();
    HResult hr = getClassObject(&clsid, &factoryIid, factory.out());
    if (failed(hr) || !factory)
        return fail(failed(hr) ? hr : kClassNotAvailable, errorText,
                    QStringLiteral("组件库“%1”不提供类 %2").arg(key, classText));

    hr = factory->CreateInstance(nullptr, iid, object);
    // kNoInterface gets its own message naming the interface that was asked for.
    if (hr == kNoInterface)
        return fail(hr, errorText,
                    QStringLiteral("类 %1 不支持接口 %2").arg(classText, iid.toString()));
    // A factory that reports success but leaves no object is turned into kFail.
    if (failed(hr) || !*object) {
        *object = nullptr;
        return fail(failed(hr) ? hr : kFail, errorText,
                    QStringLiteral("无法创建类 %1 的对象（错误 0x%2）")
                        .arg(classText)
                        .arg(quint32(hr), 8, 16, QLatin1Char('0')));
    }
    return hr;
}

} // namespace

HResult CreateInstance(const Guid& clsid, const Guid& iid, void** object, QString* errorText) {
    QString why;
    const HResult hr = createInstance(clsid, iid, object, &why);
    // Every failure is logged on qv.com, also when the caller passes no errorText.
    if (failed(hr))
        qCWarning(lcCom).noquote() << why;
    if (errorText && failed(hr))
        *errorText = why;
    return hr;
}

int FreeUnusedLibraries() {
    LoadedLibraries& libraries = loaded();
    QMutexLocker locker(&libraries.mutex);
    for (auto it = libraries.byPath.begin(); it != libraries.byPath.end();) {
        const auto canUnloadNow =
            reinterpret_cast<DllCanUnloadNowFunction>(it.value()->resolve("DllCanUnloadNow"));
        // A library that exports no DllCanUnloadNow stays loaded.
        if (canUnloadNow && canUnloadNow() == kOk) {
            it.value()->unload();
            it = libraries.byPath.erase(it);
        } else {
            ++it;
        }
    }
    return int(libraries.byPath.size());
}

} // namespace qv::com
