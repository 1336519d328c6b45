// The name typed in Final Step: a file name inside M: and nothing else.
#include <gtest/gtest.h>

#include "maintenance/rules/compaction.h"
#include "tests/support/failures.h"

namespace {

TEST(FinalStepNames, TheNameAsTypedBetweenMAndItsEndings) {
    maintenance::FinalStepFiles f = maintenance::FinalStepFilesFor("Cusfile");
    EXPECT_EQ("M:\\Cusfilecompacted.mdb", f.compacted);
    EXPECT_EQ("M:\\Cusfile.mdb", f.database);
    // ".mdb" typed stays in the middle of the name, which then finds no file.
    EXPECT_EQ("M:\\Cusfile.mdbcompacted.mdb", maintenance::FinalStepFilesFor("Cusfile.mdb").compacted);
}

TEST(FinalStepNames, ANameThatWouldLeaveMFindsNoFile) {
    for (const char* name : {"../M/Cusfile", "..\\Cusfile", "sub/Cusfile", "sub\\Cusfile", "G:Cusfile", "..",
                             "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_FAILURE(53, maintenance::FinalStepFilesFor(name));
    }
}

}  // namespace
