#pragma once
// The rebuilt content of a repair or compaction, written into a fresh file:
// a copy through the library for a sound file, or the rows salvaged page by
// page for a damaged one, with the indexes built anew from the rows.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/repair.h"
#include "platform/engine/salvage.h"

namespace platform::repair {

struct SchemaRow {
    std::string type, name, table, sql;
    long long root = 0;
};

// The schema rows with a statement, in file order. Throws sq::SqlError.
std::vector<SchemaRow> readMaster(sqlite3* db, const std::string& dbName = "main");

// A fresh build file at `tmp` (an old one is removed): no syncs, a journal in
// memory so that a failed statement can be undone. Throws Failure.
sqlite3* openBuild(const std::filesystem::path& tmp, const std::string& shown);

// Rows of every table (the engine's own tables left out).
long long countRows(sqlite3* db);

// Fills the empty build file `out` with what `reader` salvages: the tables
// of `master` (the schema as the library read it; empty when it could not,
// and then the schema rows the reader finds), each statement falling back to
// the engine's kept copy when it is damaged; every readable row under its
// own row id; the counters' high-water marks; the indexes built from the rows
// (conflicting rows set apart); the kept schema copy refreshed. Sets the
// report's damage figures and adds its notes. Throws sq::SqlError when
// writing the build fails, Failure 3343 when no table can be found.
void buildFromSalvage(salvage::Reader& reader, std::vector<SchemaRow> master, sqlite3* out,
                      const std::string& shown, RepairReport& rep);

}  // namespace platform::repair
