#pragma once
// Bringing a store's Jet databases over: each of the twelve databases found
// in the source folder is converted through the engine into the data
// directory (the others are created empty, as a new store has them), the
// settings files are copied unchanged, and the user gets one report line per
// database.
//
// Each file is converted in a child process of its own, so that a damaged
// file that makes the reader crash, loop or report errors without end costs
// only that file. The child writes a temporary file beside the destination;
// it is put in place whole once complete, so a kill at any moment leaves the
// data directory without that file or with all of it.
//
// The names the import wrote are kept in ".velmora-import" in the data
// directory until an import completes, so that a rerun with `replace` may
// replace those files (and only those) after an interrupted or incomplete one.
#include <filesystem>
#include <iosfwd>

namespace storetool {

struct ImportOptions {
    std::filesystem::path source;  // the folder holding the old data drive's files
    std::filesystem::path dir;     // the data directory to fill
    bool replace = false;
};

// Runs the import: the report on `out`, progress on `err`. Returns 0 when
// every database was converted completely, 1 otherwise. StoreError when it
// refuses (nothing changed: the source holds no database, the directory
// already holds a store).
int runImport(const ImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace storetool
