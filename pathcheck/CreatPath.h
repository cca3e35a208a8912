#pragma once

#include "platform/com/Object.h"
#include "platform/com/interfaces/CreatPath.h"

namespace qv::pathcheck {

// Zeltap's public class: makes sure a folder exists, asking first when the caller wishes.
class CreatPath : public qv::com::Object<qv::com::ICreatPath> {
public:
    qv::com::HResult PathCheckEx(QString& strPath, qint16 iFontStyle, qv::com::VbBool bShowMSG,
                                 qv::com::VbBool* result) override;

    // The method's work: true when the folder exists on return.
    static bool checkPath(QString& strPath, qint16 iFontStyle, bool bShowMSG);
};

} // namespace qv::pathcheck
