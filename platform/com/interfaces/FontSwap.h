#pragma once

#include "platform/com/Com.h"

// The conversion class that Korrinth offers as a creatable class: text between Traditional and
// Simplified characters. (Korrinth's type library identifier is in DbUpdate.h.)
namespace qv::com {

inline Guid clsidFontSwap() {
    return *Guid::parse("{3581B5CC-4382-4250-9D80-7D968792505A}");
}
inline Guid iidFontSwap() {
    return *Guid::parse("{A8D772C9-EAD2-4173-A3B7-AA203514C324}");
}

class IFontSwap : public IUnknown {
public:
    static Guid iid() { return iidFontSwap(); }
    // *result: OldStr in Simplified characters. OldStr comes back as the ANSI code page holds it
    // (a character without a code there replaced); the result has as many bytes there as OldStr.
    virtual HResult FontOldtoNew(QString& OldStr, QString* result) = 0;
    // *result: NewStr in Traditional characters; NewStr comes back as for FontOldtoNew.
    virtual HResult FontNewtoOld(QString& NewStr, QString* result) = 0;

protected:
    ~IFontSwap() = default;
};

} // namespace qv::com
