#include "platform/ui/PathRules.h"

#include <atomic>

namespace qv::paths {

namespace {

// Read on the copy worker as well as on the user-interface thread.
std::atomic<int> g_rules{-1};

} // namespace

PathRules pathRules() {
    const int rules = g_rules.load(std::memory_order_relaxed);
    return rules < 0 ? platformPathRules() : PathRules(rules);
}

void setPathRules(PathRules rules) {
    g_rules.store(int(rules), std::memory_order_relaxed);
}

} // namespace qv::paths
