#pragma once

#include "platform/com/Object.h"

namespace qv::com {

// The class factory of a creatable class T (default-constructible, derived from Object<...>).
// No aggregation; LockServer keeps the library loaded.
template <class T> class ClassFactory : public Object<IClassFactory> {
public:
    HResult CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
        if (!object)
            return kPointer;
        *object = nullptr;
        if (outer)
            return kNoAggregation;
        return createObject<T>(iid, object);
    }
    HResult LockServer(bool lock) override {
        if (lock)
            thisModule().lock();
        else
            thisModule().unlock();
        return kOk;
    }
};

// For ClassEntry::createFactory: a new factory of T with one reference.
template <class T> IClassFactory* newClassFactory() {
    return new (std::nothrow) ClassFactory<T>();
}

} // namespace qv::com
