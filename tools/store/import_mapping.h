#pragma once
// How a Jet column and its values become the engine's: the type mapping
// (declared type, width, nullability, default), Jet's date count, and the
// test for characters the program's single-byte files cannot hold. Plain
// rules, with no file access.
#include <optional>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/engine/engine.h"
#include "tools/store/import_jet.h"

namespace storetool::importing {

// One column mapped: the engine's definition, and notes for the report on
// what could not be carried as Jet declares it (a default expression, a type
// kept as bytes).
struct MappedColumn {
    platform::ColumnDef def;
    std::vector<std::string> notes;
};
MappedColumn mapColumn(const jet::JetColumn& column, int jetVersion);

// The calendar date and time of a Jet date/time to the second, or nullopt
// when it lies outside what the engine's date columns hold (1/1/100 to
// 12/31/9999) or is no number.
std::optional<platform::Date> jetDate(double days);

// The engine's value for a value read from a column mapped to `target`.
// `problem` is set (and Null returned) when it cannot be carried.
platform::Value engineValue(const jet::JetValue& value, const platform::ColumnDef& target, std::string& problem);

// The characters of a UTF-8 text that Windows-1252 cannot hold, each once in
// order of appearance; "" when it holds them all.
std::string outsideWindows1252(const std::string& text);

}  // namespace storetool::importing
