#pragma once

#include "platform/com/Object.h"
#include "platform/com/interfaces/FontSwap.h"

namespace qv::script {

// The conversion class as a component object, for a library that offers it as a creatable class
// (Korrinth's FontSwap): register it with ClassEntry{clsidFontSwap(), "FontSwap",
// "Korrinth.FontSwap", qv::com::newClassFactory<FontSwapObject>}.
class FontSwapObject : public qv::com::Object<qv::com::IFontSwap> {
public:
    qv::com::HResult FontOldtoNew(QString& OldStr, QString* result) override;
    qv::com::HResult FontNewtoOld(QString& NewStr, QString* result) override;
};

} // namespace qv::script
