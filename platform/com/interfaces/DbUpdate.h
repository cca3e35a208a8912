#pragma once

#include "platform/com/Com.h"

// The upgrade component's public class and its default interface: layout check and upgrade of a
// job database, and the two password operations.
namespace qv::com {

inline Guid clsidDbUpdate() {
    return *Guid::parse("{AA423079-8262-4EC8-96A1-36ECFF0C8184}");
}
inline Guid iidDbUpdate() {
    return *Guid::parse("{7137B153-0ACF-4856-838A-6923498F722E}");
}
inline Guid libidKorrinth() {
    return *Guid::parse("{9A6A4BD5-7E5C-4F5E-90BF-77D29B6BD3D0}");
}

class IDbUpdate : public IUnknown {
public:
    static Guid iid() { return iidDbUpdate(); }
    // Brings the database named by cnStr to the layout strVer (trimmed on return). strPath and
    // strPwd name the file and its password for the schema change; iFontStyle 1 shows texts in
    // Traditional characters. *BEnd (may be null) becomes true when the database is newer than
    // the software; it is never set to false. *result is always true once the call ran.
    virtual HResult UpdateDatabase(QString& cnStr, QString& strVer, QString& strPath,
                                   QString& strPwd, qint16 FontStyle, VbBool* BEnd,
                                   VbBool* result) = 0;
    // Changes the password of the database file dBase from oldPwd to newPwd (either may be
    // empty); failures are shown to the user, *result is true once the work ran.
    virtual HResult ModifyDatabasePwd1(QString& dBase, QString& oldPwd, QString& newPwd,
                                       VbBool* result) = 0;
    // Proves oldPwd by opening dBase with it, changes the password, then reopens the
    // component's connection with cnStr. *result is true once the work ran.
    virtual HResult TestPassword1(QString& cnStr, QString& dBase, QString& oldPwd, QString& newPwd,
                                  VbBool* result) = 0;

protected:
    ~IDbUpdate() = default;
};

} // namespace qv::com
