#pragma once
// The SQLite backend's table-type record set.
#include <memory>

#include "platform/engine/sqlite_engine_internal.h"

namespace platform::sqlite_backend {

// A record set over table `def` of the open database `conn`, in the table's
// own order and on its first row. `ordinal` numbers the table in the file
// for row locks. 3051 when the lock file cannot be opened.
std::unique_ptr<Recordset> openRecordset(std::shared_ptr<Connection> conn, TableDef def, long long ordinal);

}  // namespace platform::sqlite_backend
