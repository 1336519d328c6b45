#pragma once
// The data upgrades of the normal start, without a window: the credit-bureau
// columns of the customer file and the letter settings file.
#include <functional>
#include <string>

#include "accounts/rules/account_record.h"
#include "platform/files.h"

namespace startup {

// The statements that add the credit-bureau columns, in their order, each
// with the column it adds.
struct BureauColumnStatement {
    const char* column;
    const char* statement;
};
extern const BureauColumnStatement kCreditBureauStatements[8];

// The credit-bureau columns that M:\cusfile.mdb's Table1 lacks, in the
// statements' order (the engine's failures, 3024 for a missing file, reach
// the caller).
std::vector<std::string> MissingCreditBureauColumns(platform::Engine& engine);

// What the rewrite tells its caller about each row it stores again.
struct UpgradeProgress {
    std::function<void(const std::string& contract, const std::string& lastname)> row;
};

// Adds to M:\cusfile.mdb's Table1 the credit-bureau columns it lacks (a
// column that is there is not added again), then stores every row but the
// first in the table's own order once more through the account record, so
// that the new columns take the values the record gives them. An empty table
// has no row to store. Columns and rows go in one transaction on one handle:
// a failure (or the process killed) leaves the file as it was, and the next
// start does it all again. The file is changed in place, never replaced.
// The customer-file handles of `env` are used for the rewrite and closed at
// the end. Engine failures (a row the engine refuses, a missing file) reach
// the caller after the rollback.
struct UpgradeResult {
    int columnsAdded = 0;
    long long rowsStored = 0;
};
UpgradeResult AddCreditBureauColumns(const accounts::AccountsEnv& env, const UpgradeProgress& progress);

// Creates or overwrites M:\WSpecLet.Dat with 14 lines of one blank each.
void WriteSpecLetterFile(platform::FileChannels& files);

}  // namespace startup
