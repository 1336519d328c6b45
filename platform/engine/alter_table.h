#pragma once
// The one statement the engine runs: "ALTER TABLE name ADD [COLUMN] col type".
#include <string>
#include <string_view>

#include "platform/engine/engine.h"

namespace platform {

struct AddColumn {
    std::string table;  // as written; the caller finds it without regard to case
    ColumnDef column;
};

// Reads the statement (names may be quoted with [], "" or ``; a ";" may end
// it). 3129 for another statement, 3293 for an ALTER TABLE that is not a
// column added of a known type (a counter cannot be added), 3075 for an
// unclosed quote.
AddColumn parseAlterTable(std::string_view statement);

}  // namespace platform
