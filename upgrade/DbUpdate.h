#pragma once

#include "platform/com/Object.h"
#include "platform/com/interfaces/DbUpdate.h"

namespace qv::korrinth {

// The public class dbUpdate: one object per piece of work, released by its creator.
class DbUpdate : public qv::com::Object<qv::com::IDbUpdate> {
public:
    qv::com::HResult UpdateDatabase(QString& cnStr, QString& strVer, QString& strPath,
                                    QString& strPwd, qint16 FontStyle, qv::com::VbBool* BEnd,
                                    qv::com::VbBool* result) override;
    qv::com::HResult ModifyDatabasePwd1(QString& dBase, QString& oldPwd, QString& newPwd,
                                        qv::com::VbBool* result) override;
    qv::com::HResult TestPassword1(QString& cnStr, QString& dBase, QString& oldPwd, QString& newPwd,
                                   qv::com::VbBool* result) override;
};

} // namespace qv::korrinth
