#pragma once
// The library's full check of a database file, shared by the repair (which
// chooses its path by it) and by the engine's check operation.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace platform::integrity {

// Runs the library's integrity check on the connection's main database: the
// b-tree structure, the freelist, every index against its table's rows, and
// the rows' records. Returns up to `limit` findings; empty means sound. A
// check the library stops at damage gives that as its finding; any other
// failure (busy, out of memory) throws sq::SqlError.
std::vector<std::string> findings(sqlite3* db, int limit);

// Whether a library failure means the file is damaged (as opposed to busy,
// out of memory, refused by the system). Busy and locked are never damage.
bool isDamage(int code);
bool isBusy(int code);

}  // namespace platform::integrity
