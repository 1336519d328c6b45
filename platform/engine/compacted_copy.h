#pragma once
// A compacted copy records the state of the database it was made from, and
// is put back in place of that database only while the database is still in
// that state: a change made after the copy (by another workstation, say) is
// never thrown away by putting the older copy over it.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform::repair {

// What tells a database file's committed content apart from any later one:
// the library's file change counter (moved on by every committed change in
// the usual journal mode), the size and the time of the last change.
struct SourceState {
    long long changeCounter = 0;
    long long size = 0;
    long long modifiedNs = 0;
    bool operator==(const SourceState&) const = default;
};

// The state of the file behind `fd`, a descriptor held open for as long as
// any library connection to the file lives (closing a descriptor of a file
// drops every library lock of this process on it).
SourceState stateOf(int fd, const std::string& shown);

// Records `state` in the copy being built (an engine table, hidden from
// callers). Throws sq::SqlError.
void recordSource(sqlite3* copy, const SourceState& state);

// Puts the compacted copy's content into `database`, in place through the
// library's journaled copy, under the database's exclusive lock, then empties
// the record there. Refuses, changing nothing: 3045 while either file is
// in use (also a database that another program uses through a write-ahead
// log); 3197 when the database is not in the state the copy records (or the
// copy records none); 3049 when the copy fails the library's check. 3024 for
// a missing file.
void replaceWithCompacted(const std::filesystem::path& compacted, const std::string& shownCompacted,
                          const std::filesystem::path& database, const std::string& shownDatabase);

}  // namespace platform::repair
