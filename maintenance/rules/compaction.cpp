/*
 * Wraps the engine's compaction and in-place replacement with the file checks each one needs.
 * CompactDatabase clears the destination before compacting. PutCompactedInPlace maps the typed
 * name to its two M: paths through FinalStepFilesFor and checks that the compacted copy exists
 * before the engine acts.
 */
#include "maintenance/rules/compaction.h"

namespace maintenance {

void CompactDatabase(platform::Engine& engine, platform::FileChannels& files, const std::string& source,
                     const std::string& destination) {
    if (files.exists(destination)) files.remove(destination);
    engine.compact(source, destination);
}

FinalStepFiles FinalStepFilesFor(const std::string& name) {
    std::string compacted = "M:\\" + name + "compacted.mdb";
    // The refusal names the compacted path, so a name holding a separator, a colon or ".." fails
    // exactly like a name that has no copy.
    if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
        throw platform::fileNotFound(compacted);
    return {compacted, "M:\\" + name + ".mdb"};
}

void PutCompactedInPlace(platform::Engine& engine, platform::FileChannels& files, const std::string& name) {
    FinalStepFiles f = FinalStepFilesFor(name);
    if (!files.exists(f.compacted)) throw platform::fileNotFound(f.compacted);
    engine.replaceWithCompacted(f.compacted, f.database);
}

bool IsRefusal(const platform::Failure& f) {
    return f.number() == platform::kInUse || f.number() == platform::kChangedSinceCompacted ||
           f.number() == platform::kDamaged;
}

}  // namespace maintenance
