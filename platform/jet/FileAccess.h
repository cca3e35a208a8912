#pragma once

#include <QString>

namespace qv::jet {

// Files that the layer writes beside a database (a compacted copy, a copy under another key, a
// new database). They hold the database's contents, so nobody may read them who may not read
// the database: each is created with the database's permission bits from its first moment and
// takes the database's owner and group before it replaces it.

// Creates the empty file `path`, which must not exist, with the permission bits of `model`
// (never wider); without a model (empty, or a file that is not there) only the owner may read
// and write it. On failure returns false and sets *error to the system's description;
// *exists tells a file already there apart from other refusals.
bool createFileLike(const QString& path, const QString& model, QString* error,
                    bool* exists = nullptr);

// Gives `path` the owner, group and permission bits of `model` where the system allows it.
// Refusals are ignored: the bits set at creation already keep the contents private.
void takeOwnershipOf(const QString& model, const QString& path);

} // namespace qv::jet
