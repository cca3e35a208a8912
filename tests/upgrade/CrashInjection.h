#pragma once

#include <QString>

#include <functional>

// Simulated crashes for the reliability tests: the process ends with _exit() right before a
// chosen change to a file made through SQLite (a write, a truncation or a removal), which leaves
// the files exactly as a process killed at that moment leaves them.
namespace qv::test {

constexpr int kCrashExitCode = 77;

// From now on, _exit(kCrashExitCode) right before the n-th file change (n >= 1); 0 disables.
// Counting starts afresh with each call.
void crashBeforeFileChange(int n);

// From now on, writes through SQLite to the file named `fileName` (the last piece of its path)
// report success but never reach the file, as a failing disk or a lying system would have it.
// An empty name ends it.
void loseWritesTo(const QString& fileName);

enum class ChildEnd { Crashed, Finished, Failed };

// Runs work in a forked child that crashes before its crashAt-th file change (0: never).
// Crashed: the child ended at that point; Finished: the work ran to its end first; Failed: the
// child died otherwise or hung (it is killed after timeoutMs).
ChildEnd runInChild(const std::function<void()>& work, int crashAt, int timeoutMs = 30000);

} // namespace qv::test
