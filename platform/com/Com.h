#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A small component runtime: identifiers, the interface base, class factories and creation of
// objects by class identifier from libraries loaded at run time.
namespace qv::com {

struct Guid {
    quint32 data1 = 0;
    quint16 data2 = 0;
    quint16 data3 = 0;
    quint8 data4[8] = {};

    // Parses "{AA423079-8262-4EC8-96A1-36ECFF0C8184}" (braces required, any letter case).
    static std::optional<Guid> parse(const QString& text);
    // Braced, upper-case form, as the registry stores it.
    QString toString() const;
    bool isNull() const;
};
bool operator==(const Guid& a, const Guid& b);
inline bool operator!=(const Guid& a, const Guid& b) {
    return !(a == b);
}

using HResult = qint32;
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kFail = HResult(0x80004005u);
constexpr HResult kNoInterface = HResult(0x80004002u);
constexpr HResult kPointer = HResult(0x80004003u);
constexpr HResult kNoAggregation = HResult(0x80040110u);
constexpr HResult kClassNotAvailable = HResult(0x80040111u);
constexpr HResult kClassNotRegistered = HResult(0x80040154u);
constexpr HResult kLibraryNotFound = HResult(0x800401F8u);
constexpr HResult kErrorInLibrary = HResult(0x800401F9u);
constexpr HResult kOutOfMemory = HResult(0x8007000Eu);
constexpr HResult kInvalidArgument = HResult(0x80070057u);
constexpr HResult kRegistryReadFailed = HResult(0x80040150u);
constexpr HResult kRegistrationFailed = HResult(0x80040201u);
constexpr HResult kEntryPointMissing = HResult(0x8007007Fu);
// The host cannot give the call what it needs (a window in a process without widgets).
constexpr HResult kNotSupported = HResult(0x80070032u);
inline bool succeeded(HResult hr) {
    return hr >= 0;
}
inline bool failed(HResult hr) {
    return hr < 0;
}

// Truth values cross the boundary as 16 bits: true is -1, false is 0.
using VbBool = qint16;
constexpr VbBool kVbTrue = -1;
constexpr VbBool kVbFalse = 0;
inline VbBool toVb(bool b) {
    return b ? kVbTrue : kVbFalse;
}
inline bool fromVb(VbBool b) {
    return b != 0;
}

Guid iidIUnknown();
Guid iidIClassFactory();

// An interface names its identifier with a static iid(), so that the object base (Object.h) can
// answer QueryInterface for it.
class IUnknown {
public:
    static Guid iid() { return iidIUnknown(); }
    virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static Guid iid() { return iidIClassFactory(); }
    virtual HResult CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual HResult LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Creates an object of the registered class `clsid` and returns its interface `iid` in *object
// (with one reference that the caller releases). Loads the class's library on first use.
// On failure *object is null and the result says why; errorText, when given, receives a
// description fit for a message.
//
// The class is looked up in the registry store of the running program's folder (RegistryStore's
// default; QV_REGISTRY_DIR points it elsewhere) under
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32: a program only ever loads the components
// registered for its own folder. A class that cannot be created is also reported on the
// "qv.com" logging category (standard error), so a missing registration can be told apart.
// Results: kClassNotRegistered (no entry), kRegistryReadFailed (the store cannot be read),
// kLibraryNotFound (the registered file is missing), kErrorInLibrary (the file cannot be loaded or
// exports no DllGetClassObject), kClassNotAvailable (the library does not serve the class),
// kNoInterface (the class does not offer iid), or what the library's factory returned.
// Loaded libraries stay loaded until FreeUnusedLibraries lets them go.
HResult CreateInstance(const Guid& clsid, const Guid& iid, void** object,
                       QString* errorText = nullptr);

// Asks every library loaded by CreateInstance through its DllCanUnloadNow whether it is still in
// use and unloads each that is not. Returns how many libraries stay loaded. Call it only where
// nothing made by a library is kept any more: a text literal of the library handed out in a
// QString, for instance, points into the library's code.
int FreeUnusedLibraries();

// Loads the library at path and calls its DllRegisterServer (or DllUnregisterServer), as the
// registration tool does; tests use it with QV_REGISTRY_DIR pointing at a private folder.
// kLibraryNotFound (no such file), kErrorInLibrary (not loadable), kEntryPointMissing, or the
// entry point's own result; errorText, when given, receives a description on failure, with what
// the entry point left in the error information (the store file and the reason, say).
HResult RegisterLibrary(const QString& path, bool unregister = false, QString* errorText = nullptr);

// The description of a failure, handed from a callee to its caller on the same thread beside the
// result code, as error objects do. SetErrorInfo replaces it; TakeErrorInfo returns it and
// clears it.
void SetErrorInfo(const QString& description);
QString TakeErrorInfo();

// The entry points every component library exports, with C linkage and default visibility
// (the rest of a component library is hidden):
//   QV_COM_EXPORT HResult DllGetClassObject(const Guid* clsid, const Guid* iid, void** object);
//   QV_COM_EXPORT HResult DllCanUnloadNow();       // kOk when no object or lock is left
//   QV_COM_EXPORT HResult DllRegisterServer();     // writes the library's classes into the
//   registry QV_COM_EXPORT HResult DllUnregisterServer();   // removes them
// Server.h has the helpers that implement them.
#define QV_COM_EXPORT extern "C" __attribute__((visibility("default")))
using DllGetClassObjectFunction = HResult (*)(const Guid* clsid, const Guid* iid, void** object);
using DllCanUnloadNowFunction = HResult (*)();
using DllRegisterServerFunction = HResult (*)();
using DllUnregisterServerFunction = HResult (*)();

// Holds one reference to an interface and releases it when it goes.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: releases what is held and hands out the slot.
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    void reset() {
        if (p_) {
            p_->Release();
            p_ = nullptr;
        }
    }

private:
    T* p_ = nullptr;
};

} // namespace qv::com
