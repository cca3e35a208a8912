#pragma once

#include "platform/com/Com.h"

// A component for the runtime's tests only: it builds in the same script unit as the real
// libraries and lets a test set its script setting and show a message through it.
namespace qv::test {

inline qv::com::Guid clsidProbe() {
    return *qv::com::Guid::parse("{6E0F3C1A-5B7D-4C2E-9A41-0D3B8E5F7A10}");
}
inline qv::com::Guid clsidProbeFontSwap() {
    return *qv::com::Guid::parse("{6E0F3C1A-5B7D-4C2E-9A41-0D3B8E5F7A11}");
}
inline qv::com::Guid iidProbe() {
    return *qv::com::Guid::parse("{6E0F3C1A-5B7D-4C2E-9A41-0D3B8E5F7A12}");
}
inline qv::com::Guid libidProbe() {
    return *qv::com::Guid::parse("{6E0F3C1A-5B7D-4C2E-9A41-0D3B8E5F7A13}");
}

class IProbe : public qv::com::IUnknown {
public:
    static qv::com::Guid iid() { return iidProbe(); }
    virtual qv::com::HResult SetFontStyle(qint16 style) = 0;
    virtual qv::com::HResult ShowMessage(QString& text, qint16 style, qv::com::VbBool question,
                                         qint16* result) = 0;
    // Live objects of this library, as its DllCanUnloadNow sees them.
    virtual qv::com::HResult LiveObjects(long* count) = 0;

protected:
    ~IProbe() = default;
};

} // namespace qv::test
