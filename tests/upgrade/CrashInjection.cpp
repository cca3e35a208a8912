/*
 * Counts the file changes that SQLite's unix VFS makes by swapping its pwrite64, pwrite, write,
 * unlink and ftruncate calls for wrappers. Each wrapper calls beforeChange, which ends the process
 * with kCrashExitCode once the count reaches g_crashAt, and the write wrappers can drop writes to
 * the file that g_lostSuffix matches. The hooks are installed on first use and stay for the life
 * of the process. runInChild makes the crash happen in a forked child and maps how that child
 * ended to ChildEnd.
 */
#include "CrashInjection.h"

#include <QByteArray>
#include <QFile>

#include <sqlite3.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace qv::test {

namespace {

// A value of 0 disables the crash, and beforeChange counts changes in any case.
int g_crashAt = 0;
int g_changes = 0;
QByteArray g_lostSuffix; // "/<name>": writes to a file whose path ends so are dropped

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using UnlinkFn = int (*)(const char*);
using TruncateFn = int (*)(int, off_t);

PwriteFn g_pwrite64 = nullptr;
PwriteFn g_pwrite = nullptr;
WriteFn g_write = nullptr;
UnlinkFn g_unlink = nullptr;
TruncateFn g_ftruncate = nullptr;

// The count is taken before the real call, so with n = 1 the process ends before any change
// reaches the disk.
void beforeChange() {
    ++g_changes;
    if (g_crashAt > 0 && g_changes >= g_crashAt)
        _exit(kCrashExitCode);
}

// The descriptor's path is read through /proc/self/fd. readlink adds no terminating zero, so its
// returned length is used, and any failure counts as not lost.
bool isLost(int fd) {
    if (g_lostSuffix.isEmpty())
        return false;
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = readlink(link.constData(), target, sizeof target - 1);
    return size > 0 && QByteArray(target, int(size)).endsWith(g_lostSuffix);
}

ssize_t countedPwrite64(int fd, const void* buf, size_t n, off_t off) {
    beforeChange();
    // The full length is reported, so SQLite takes the dropped write as done.
    if (isLost(fd))
        return ssize_t(n);
    return g_pwrite64(fd, buf, n, off);
}
ssize_t countedPwrite(int fd, const void* buf, size_t n, off_t off) {
    beforeChange();
    if (isLost(fd))
        return ssize_t(n);
    return g_pwrite(fd, buf, n, off);
}
ssize_t countedWrite(int fd, const void* buf, size_t n) {
    beforeChange();
    if (isLost(fd))
        return ssize_t(n);
    return g_write(fd, buf, n);
}
int countedUnlink(const char* path) {
    beforeChange();
    return g_unlink(path);
}
int countedFtruncate(int fd, off_t size) {
    beforeChange();
    return g_ftruncate(fd, size);
}

// The VFS's call is saved only once, so a later installHooks never saves a wrapper as the
// original. A call name the VFS lacks is left alone.
template <class Fn> void hook(sqlite3_vfs* vfs, const char* name, Fn& original, Fn replacement) {
    if (original)
        return;
    auto current = vfs->xGetSystemCall(vfs, name);
    if (!current)
        return;
    original = reinterpret_cast<Fn>(current);
    vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(replacement));
}

void installHooks() {
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    // xGetSystemCall and xSetSystemCall exist only from VFS version 3 on.
    if (!vfs || vfs->iVersion < 3)
        return;
    hook(vfs, "pwrite64", g_pwrite64, &countedPwrite64);
    hook(vfs, "pwrite", g_pwrite, &countedPwrite);
    hook(vfs, "write", g_write, &countedWrite);
    hook(vfs, "unlink", g_unlink, &countedUnlink);
    hook(vfs, "ftruncate", g_ftruncate, &countedFtruncate);
}

} // namespace

void crashBeforeFileChange(int n) {
    installHooks();
    g_changes = 0;
    g_crashAt = n;
}

void loseWritesTo(const QString& fileName) {
    installHooks();
    g_lostSuffix = fileName.isEmpty() ? QByteArray() : "/" + QFile::encodeName(fileName);
}

ChildEnd runInChild(const std::function<void()>& work, int crashAt, int timeoutMs) {
    const pid_t pid = fork();
    if (pid < 0)
        return ChildEnd::Failed;
    if (pid == 0) {
        // The child installs the counter itself, so the parent's counts and hooks are unchanged.
        crashBeforeFileChange(crashAt);
        work();
        _exit(0);
    }
    int status = 0;
    // Polls every 2 ms, and waited adds up those pauses as an approximate millisecond count toward
    // timeoutMs.
    const timespec pause{0, 2 * 1000 * 1000};
    for (int waited = 0;; waited += 2) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return ChildEnd::Failed;
        if (waited >= timeoutMs) {
            // A hung child is killed and then reaped, so it is not left as a zombie.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return ChildEnd::Failed;
        }
        nanosleep(&pause, nullptr);
    }
    if (!WIFEXITED(status))
        return ChildEnd::Failed;
    if (WEXITSTATUS(status) == kCrashExitCode)
        return ChildEnd::Crashed;
    return WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

} // namespace qv::test
