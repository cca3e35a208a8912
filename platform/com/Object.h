#pragma once

#include "platform/com/Com.h"
#include "platform/com/ModuleState.h"

#include <atomic>
#include <new>
#include <tuple>
#include <utility>

namespace qv::com {

// Base for implementing component objects: reference counting (the object deletes itself when
// the last reference goes) and QueryInterface for IUnknown and every interface in Interfaces
// (each names its identifier with a static iid()). A new object starts with one reference, owned
// by its creator. Live objects count towards DllCanUnloadNow of their library.
//
//   class CreatPath : public Object<ICreatPath> { ... };
//   HResult hr = createObject<CreatPath>(iid, out);
template <class... Interfaces> class Object : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "an object implements at least one interface");
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

public:
    Object() { thisModule().objectCreated(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { thisModule().objectDestroyed(); }

    HResult QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kPointer;
        *object = nullptr;
        if (iid == iidIUnknown())
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            (void)(findInterface<Interfaces>(iid, object) || ...);
        if (!*object)
            return kNoInterface;
        AddRef();
        return kOk;
    }
    quint32 AddRef() override { return ++references_; }
    quint32 Release() override {
        const quint32 left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    template <class I> bool findInterface(const Guid& iid, void** object) {
        if (iid != I::iid())
            return false;
        *object = static_cast<I*>(this);
        return true;
    }

    std::atomic<quint32> references_{1};
};

// Creates a T and hands out its interface iid; the creator's own reference is dropped, so the
// object lives exactly as long as the interface handed out.
template <class T, class... Args>
HResult createObject(const Guid& iid, void** object, Args&&... args) {
    if (!object)
        return kPointer;
    *object = nullptr;
    T* instance = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!instance)
        return kOutOfMemory;
    const HResult hr = instance->QueryInterface(iid, object);
    instance->Release();
    return hr;
}

} // namespace qv::com
