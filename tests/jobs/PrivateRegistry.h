#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QString>

namespace qv::test {

// Points the registry store of this process (and of the processes it starts) at an empty private
// folder for its lifetime: no component is registered unless the test registers it.
class PrivateRegistry {
public:
    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

private:
    TempFolder temp_;
    QByteArray saved_;
    bool wasSet_;
};

} // namespace qv::test
