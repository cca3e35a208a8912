#pragma once

#include <linux/capability.h>

namespace qv::test {

// While alive, the calling thread loses the right to bypass file permissions, so that a test run
// as root meets a read-only folder or an unreadable file as a user would.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    // False when the rights could not be dropped (then root still bypasses permissions).
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

} // namespace qv::test
