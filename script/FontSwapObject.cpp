/*
 * Component-facing wrappers: each method returns kPointer for a null out pointer, and otherwise
 * runs a new FontStyleSwap and returns kOk.
 */
#include "script/FontSwapObject.h"

#include "script/FontStyleSwap.h"

namespace qv::script {

qv::com::HResult FontSwapObject::FontOldtoNew(QString& OldStr, QString* result) {
    if (!result)
        return qv::com::kPointer;
    *result = FontStyleSwap().FontOldtoNew(OldStr);
    return qv::com::kOk;
}

qv::com::HResult FontSwapObject::FontNewtoOld(QString& NewStr, QString* result) {
    if (!result)
        return qv::com::kPointer;
    *result = FontStyleSwap().FontNewtoOld(NewStr);
    return qv::com::kOk;
}

} // namespace qv::script
