#pragma once
// Repair and compaction of SQLite database files.
//
// A repair works on the file in place, through the library: it locks the
// file exclusively (waiting a little for another program's transaction, and
// refusing with 3045 when one stays or a program is connected through a
// write-ahead log), lets the library roll back an unfinished change and take
// in a committed log, and checks the file completely. A sound file is rebuilt
// by the library's own in-place rebuild; a damaged one has its rows salvaged
// into a fresh file, checked, and written into the original by the library's
// journaled copy, after a copy of the original is kept beside it. The lock
// is held from the check until the result is in place, so no other program
// commits in between, and a program that merely had the file open sees the
// new content at its next read. Only a file the library cannot open at all
// is replaced by name. A crash at any moment leaves the old content or the
// new, which the library's journal restores or keeps.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"

struct sqlite3;

namespace platform::repair {

// Moves rows that would break a unique index into "<table>_conflicts" (kept
// with their row ids; a note in `rep` says how many), then creates the index
// from its CREATE INDEX statement. Returns the number of rows moved. Throws
// sq::SqlError (SQLITE_ERROR for a statement that does not parse).
long long createIndexKeepingConflicts(sqlite3* db, const std::string& indexSql, RepairReport& rep);

// Reads the file's header directly: only while the file's exclusive use is
// held (no handle of it is open in this process, whose library locks a close
// of the descriptor would drop).
bool looksLikeDatabase(const std::filesystem::path& host);

// Told the name of each step as the repair passes it ("opened", "locked",
// "checked", "salvaged", "kept", "written"); for tests that stop a repair
// at a given step.
using StepHook = std::function<void(std::string_view step)>;

// Rows breaking a unique index are moved to a table "<name>_conflicts".
// 3024 missing, 3343 not a database (untouched), 3045 in use (untouched).
RepairReport repairInPlace(const std::filesystem::path& host, const std::string& shown,
                           const StepHook& hook = {});

// A compacted copy of a sound source at `destination` (must not exist),
// written beside it, synced and put in place under its name. The source is
// checked first (3049 when damaged, nothing written), and the copy records
// the source's state: its change counter, size and time of last change.
void compactInto(const std::filesystem::path& source, const std::string& shownSource,
                 const std::filesystem::path& destination, const std::string& shownDestination);

// Puts the compacted copy's content into `database` in place, through the
// library's journaled copy under the database's exclusive lock (as a repair
// writes its result), then empties the copy's record there. Refuses,
// changing nothing: 3045 while either file is in use (also a database used
// through a write-ahead log); 3197 when the database is not in the state the
// copy records (or the copy records none); 3049 when the copy fails its
// check. 3024 for a missing file.
void replaceWithCompacted(const std::filesystem::path& compacted, const std::string& shownCompacted,
                          const std::filesystem::path& database, const std::string& shownDatabase);

}  // namespace platform::repair
