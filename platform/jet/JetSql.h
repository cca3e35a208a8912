#pragma once

#include <QString>

namespace qv::jet {

// Turns one statement of Jet SQL into the engine's dialect. Only text outside string literals
// and [bracketed] names is touched:
//   delete * from t            -> delete  from t
//   [ID] autoincrement(1,1)    -> [ID] INTEGER PRIMARY KEY AUTOINCREMENT   (also without "(1,1)")
//   True / Yes, False / No     -> 1, 0   (yes/no literals; "t.No" and [No] stay names)
//   "text"                     -> 'text' (Jet reads double quotes as a string literal)
// Brackets are understood by the engine as they are. Single-quoted literals pass unchanged.
QString translateJetSql(const QString& jetSql);

} // namespace qv::jet
