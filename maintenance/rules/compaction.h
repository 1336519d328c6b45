#pragma once
// Compaction of a database into a copy beside it, and "Final Step", which
// puts such a copy in place of the database it was made from. Plain C++
// over the engine and the platform's files; no window.
#include <string>

#include "platform/engine/engine.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace maintenance {

// Compacts `source` into `destination` (program paths in M:). A file already
// at `destination` is deleted first (70 while a database user has it open).
// The engine's failures reach the caller: 3024 missing, 3045 in use, 3049 a
// source that fails its check (nothing compacted).
void CompactDatabase(platform::Engine& engine, platform::FileChannels& files, const std::string& source,
                     const std::string& destination);

// The two files of Final Step for the name typed: M:\ + name +
// "compacted.mdb" and M:\ + name + ".mdb".
struct FinalStepFiles {
    std::string compacted;
    std::string database;
};

// The files for `name` as typed ("Cusfile" finds CusfileCompacted.mdb, names
// compared without regard to case). A name that would leave M: (a drive, a
// separator, "..") is refused as a name that finds no file: 53 File not found.
FinalStepFiles FinalStepFilesFor(const std::string& name);

// Puts the compacted copy for `name` in place of its database, through the
// engine (in place, under the database's exclusive lock). 53 when the name
// finds no compacted file; the refusals of the engine (see IsRefusal), which
// change nothing; any other engine failure.
void PutCompactedInPlace(platform::Engine& engine, platform::FileChannels& files, const std::string& name);

// Whether a failure of PutCompactedInPlace is a refusal that changed nothing
// and that the user can act on (the database in use, changed since its copy
// was made, or a damaged copy), rather than a failure of the program.
bool IsRefusal(const platform::Failure& f);

}  // namespace maintenance
