#pragma once

#include <atomic>

namespace qv::com {

// What a component library counts to answer DllCanUnloadNow: its live objects and the locks
// taken through IClassFactory::LockServer. A library that keeps something for its whole life
// (a window, say) pins itself.
class ModuleState {
public:
    void objectCreated() { ++objects_; }
    void objectDestroyed() { --objects_; }
    void lock() { ++locks_; }
    void unlock() { --locks_; }
    void pin() { pinned_ = true; }

    long objects() const { return objects_; }
    long locks() const { return locks_; }
    bool canUnload() const { return objects_ == 0 && locks_ <= 0 && !pinned_; }

private:
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
    std::atomic<bool> pinned_{false};
};

// The state of the library (or program) that this code is compiled into. Hidden, so that every
// library has its own even when two are loaded into one process.
__attribute__((visibility("hidden"))) inline ModuleState& thisModule() {
    static ModuleState state;
    return state;
}

} // namespace qv::com
