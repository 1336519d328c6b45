#pragma once
// Conversion between the engine's values and what SQLite stores, by the
// engine's column types.
#include <sqlite3.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/sqlite_util.h"

namespace platform::sqlite_backend {

// A stored value as SQLite holds it.
struct Cell {
    int type = SQLITE_NULL;
    long long i = 0;
    double d = 0;
    std::string t;  // text, or the bytes of a blob
    bool operator==(const Cell&) const = default;
};

Cell cellFrom(sqlite3_stmt* s, int col);
void bindCell(sq::Stmt& s, int idx, const Cell& c);
// The same without a copy of text and bytes: `c` must stay unchanged until
// the statement is reset and its bindings cleared.
void bindCellBorrowed(sq::Stmt& s, int idx, const Cell& c);

// A value for column `c` as it is stored: text read as a number, money or a
// date (by `loc`) where the column holds one. 3421 when it cannot be read so,
// 3163 when it is too long for the column, 3349 when it is out of the
// column's range.
Cell toStorage(const ColumnDef& c, const Value& v, const Locale& loc);
// The same into `out`, whose text buffer is reused (a row written after
// another). After a failure what `out` holds is not to be used.
void storeInto(Cell& out, const ColumnDef& c, const Value& v, const Locale& loc);
// A stored value as column `c` hands it out (dates as text by `loc`).
Value fromStorage(const ColumnDef& c, const Cell& stored, const Locale& loc);
// A seek key for column `c`: compared as text in a text column, else stored
// as the column stores it.
Cell keyToStorage(const ColumnDef& c, const Value& v, const Locale& loc);

}  // namespace platform::sqlite_backend
