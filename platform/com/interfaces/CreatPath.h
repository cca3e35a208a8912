#pragma once

#include "platform/com/Com.h"

// The path-check component's public class and its default interface.
namespace qv::com {

inline Guid clsidCreatPath() {
    return *Guid::parse("{A9FBC59F-C037-4511-A43C-6CC0C44239BE}");
}
inline Guid iidCreatPath() {
    return *Guid::parse("{BC421DC8-25E2-454A-8C7E-8F0BED820878}");
}
inline Guid libidZeltap() {
    return *Guid::parse("{F2B36592-6610-4E7C-9300-DA0650EC496A}");
}

class ICreatPath : public IUnknown {
public:
    static Guid iid() { return iidCreatPath(); }
    // Makes sure the folder strPath exists; *result is true when it does on return.
    // A failed result (not kOk) means the call itself failed.
    virtual HResult PathCheckEx(QString& strPath, qint16 iFontStyle, VbBool bShowMSG,
                                VbBool* result) = 0;

protected:
    ~ICreatPath() = default;
};

} // namespace qv::com
