#pragma once
// Converting one Jet database file into a new database of the engine: every
// user table with its columns in their order, its indexes and every row,
// each table's rows in one transaction. Rows that break a unique index are
// set apart in "<table>_conflicts", as the engine's repair does.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "tools/store/import_jet.h"

namespace storetool::importing {

struct TableOutcome {
    std::string name;            // as written
    long long declared = 0;      // rows the Jet table's definition records
    long long read = 0;          // rows the reader delivered
    long long written = 0;       // rows written into the table
    long long setApart = 0;      // rows written into its conflicts table
};

struct FileOutcome {
    // False when the reader could not read the file's structure or rows at
    // all: nothing usable was written.
    bool converted = false;
    std::vector<TableOutcome> tables;
    int indexes = 0;                    // indexes made
    std::vector<std::string> notes;     // what the user should know; the conversion is still complete
    std::vector<std::string> problems;  // what was not carried: the conversion is incomplete
};

// Called as rows are written: table, rows written so far, rows declared.
using Progress = std::function<void(const std::string&, long long, long long)>;

// Converts `source` into a database the engine creates at `programPath`
// (which must not exist yet). Never throws for what the source holds: the
// reader's failures and damage come back as problems. Failures of the engine
// or of the destination (a full disk, say) are thrown.
FileOutcome convertJetFile(const std::filesystem::path& source, platform::Engine& engine,
                           const std::string& programPath, const Progress& progress);

// The same for a file already open.
FileOutcome convertJet(jet::JetFile& file, platform::Engine& engine, const std::string& programPath,
                       const Progress& progress);

}  // namespace storetool::importing
