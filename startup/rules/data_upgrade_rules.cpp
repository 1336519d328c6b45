/*
 * Checks and adds the customer file's credit-bureau columns, then stores its rows again through
 * the account record, and writes the blank letter settings file. AddCreditBureauColumns sets the
 * shared customer-file handles in `env` so that LoadAccountRecord and StoreAccountRecord work on
 * the opened database. The column changes and the row rewrite go in one transaction, and the
 * handles are cleared whatever happens.
 */
#include "startup/rules/data_upgrade_rules.h"

#include "platform/engine/transaction.h"

namespace startup {

const BureauColumnStatement kCreditBureauStatements[8] = {
    {"CBIDateofInfo", "ALTER TABLE table1 add column CBIDateofInfo text (10) "},
    {"CBIDateof1stDel", "ALTER TABLE table1 add column CBIDateof1stDel text (10)"},
    {"CBIECOACode", "ALTER TABLE table1 add column CBIECOACode text (1)"},
    {"CBIComplianceCondition", "ALTER TABLE table1 add column CBIComplianceCondition text (2)"},
    {"CBIOrigChargeOffAmount", "ALTER TABLE table1 add column CBIOrigChargeOffAmount currency"},
    {"CBIPayHistoryProfile", "ALTER TABLE table1 add column CBIPayHistoryProfile text (24)"},
    {"CBIGenerationCode", "ALTER TABLE table1 add column CBIGenerationCode text (1)"},
    {"CBIConsumerInfoCode", "ALTER TABLE table1 add column CBIConsumerInfoCode text (2)"},
};

namespace {
constexpr const char* kCustomerFile = "M:\\cusfile.mdb";
}

std::vector<std::string> MissingCreditBureauColumns(platform::Engine& engine) {
    auto db = engine.open(kCustomerFile);
    platform::TableDef def = db->tableDefinition("table1");
    db->close();
    std::vector<std::string> missing;
    for (const auto& s : kCreditBureauStatements)
        if (!def.column(s.column)) missing.push_back(s.column);
    return missing;
}

UpgradeResult AddCreditBureauColumns(const accounts::AccountsEnv& env, const UpgradeProgress& progress) {
    accounts::CustomerFile& cf = env.customer;
    auto db = env.engine.open(kCustomerFile);
    // The table handle is dropped before the new database handle is set, so the record functions
    // cannot use a table from an earlier database.
    cf.CustomerTable.reset();
    cf.CustomerDatabase = db;
    // The handles are closed however the upgrade ends (after the rollback
    // when it failed).
    struct CloseHandles {
        accounts::CustomerFile& cf;
        ~CloseHandles() {
            // A failure while closing is swallowed, because a destructor that threw while an
            // engine failure was unwinding would end the program.
            try {
                if (cf.CustomerTable) cf.CustomerTable->close();
                if (cf.CustomerDatabase) cf.CustomerDatabase->close();
            } catch (...) {
            }
            cf.CustomerTable.reset();
            cf.CustomerDatabase.reset();
        }
    } closeHandles{cf};
    UpgradeResult result;
    {
        // The transaction is declared after the handle guard, so it is destroyed first. A failure
        // therefore rolls back before the handles are closed.
        platform::Transaction t(*db);
        platform::TableDef def = db->tableDefinition("table1");
        for (const auto& s : kCreditBureauStatements) {
            // A column already present is skipped, so a second run adds only what is still
            // missing.
            if (def.column(s.column)) continue;
            db->execute(s.statement);
            ++result.columnsAdded;
        }
        // The rewrite through the account record, on the same handle.
        cf.CustomerTable = db->openTable("Table1");
        platform::Recordset& table = *cf.CustomerTable;
        table.setIndex("");
        if (table.recordCount() > 0) {
            // moveNext runs before the first load, so the first row in the table's order is not
            // stored again. With three rows, rows two and three are stored, and rowsStored is 2.
            table.moveFirst();
            for (;;) {
                table.moveNext();
                if (table.eof()) break;
                accounts::LoadAccountRecord(env);
                if (progress.row) progress.row(cf.account.contract, cf.account.lastname);
                table.edit();
                accounts::StoreAccountRecord(env);
                table.update();
                ++result.rowsStored;
            }
        }
        // Only reaching this point keeps the changes. Leaving the block without it undoes the
        // columns and the rows together.
        t.commit();
    }
    return result;
}

void WriteSpecLetterFile(platform::FileChannels& files) {
    auto out = files.openOutput("M:\\WSpecLet.Dat");
    // Each of the 14 lines holds one space.
    for (int i = 0; i < 14; ++i) out->writeLine(" ");
    out->close();
}

}  // namespace startup
