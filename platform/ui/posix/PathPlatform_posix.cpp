// The POSIX platform's path facts.
#include "platform/ui/PathLimits.h"
#include "platform/ui/PathRules.h"

#include <climits>

namespace qv::paths {

PathRules platformPathRules() {
    return PathRules::Linux;
}

qsizetype pathByteLimit() {
    return PATH_MAX - 1;
}

qsizetype nameByteLimit() {
    return NAME_MAX;
}

} // namespace qv::paths
