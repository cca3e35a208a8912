#pragma once

// The path rules in force: one run-time choice for the whole process, kept in this shared library
// so that the program and both component libraries always see the same value. Rules that exist
// only because Windows forbids something (the nine characters of the path check, the colon rule
// of the target check) apply under the Windows rules only; under the Linux rules a name is refused
// only when the file system would refuse it. Tests switch the rules to try both sets.
namespace qv::paths {

enum class PathRules { Linux, Windows };

// The rules in force: the platform's own until setPathRules is called.
PathRules pathRules();
void setPathRules(PathRules rules);

// The rules of the platform this library was built for.
PathRules platformPathRules();

} // namespace qv::paths
