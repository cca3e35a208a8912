#pragma once

#include "platform/registry/RegistryStore.h"

#include <QString>
#include <QtGlobal>

namespace qv {

// String values under a predefined root key chosen by the classic 16-bit selector (0 classes
// root, 1 current user, 2 local machine, 3 users, 5 current config; 4 and any other value: the
// call does nothing). Holds no state of its own beyond the store it works on.
class Writ {
public:
    // The program's registry store (its location from the environment).
    Writ();
    explicit Writ(const registry::RegistryStore& store);

    // Creates the key when missing and sets the value. A write the system refuses changes
    // nothing and is passed over; a damaged store is reported ("注册表文件损坏！").
    void WritData(qint16 iI, const QString& sPt, const QString& spN, const QString& spD);
    // The value's text, or an empty text (missing key or value, no root, any failure). The key
    // path is used without its surrounding blanks. Never shows a message.
    QString ReadData(qint16 iI, const QString& sPt, const QString& spN);
    // Deletes the value. For roots other than classes root and local machine a missing key is
    // created first, as the classic call did. Failures as in WritData.
    void Del_Reg(qint16 iI, const QString& sPt, const QString& spN);

    // WritData that also says what happened, for callers that must know whether the store is
    // damaged (the message has then been shown already).
    registry::Result writeValue(qint16 iI, const QString& sPt, const QString& spN,
                                const QString& spD);

private:
    registry::RegistryStore store_;
};

} // namespace qv
