// Transactions over one database handle.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"
#include "platform/engine/transaction.h"
#include "platform/failure.h"

namespace vtest {

class Transactions : public EngineFixture {};

TEST_F(Transactions, CommitWritesEveryRowAndRollbackDropsThem) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    auto rs = db->openTable("table1");
    db->beginTrans();
    add(*rs, {{"contract", Value("A1")}});
    add(*rs, {{"contract", Value("A2")}});
    db->rollback();
    EXPECT_EQ(0, rs->recordCount());
    db->beginTrans();
    add(*rs, {{"contract", Value("B1")}});
    add(*rs, {{"contract", Value("B2")}});
    db->commitTrans();
    EXPECT_EQ(2, rs->recordCount());
    // Another handle sees the committed rows.
    auto other = engine->open("M:\\cusfile.mdb");
    EXPECT_EQ(2, other->openTable("table1")->recordCount());
}

TEST_F(Transactions, CommitWithoutBeginIsRefused) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    EXPECT_FAILURE(3034, db->commitTrans());
}

// The scope: committed rows stay; a failure that leaves it undoes the rows
// since its begin, even on a handle closed meanwhile.
TEST_F(Transactions, AScopeLeftByAFailureRollsBack) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    auto rs = db->openTable("table1");
    try {
        platform::Transaction writing(*db);
        add(*rs, {{"contract", Value("A1")}});
        writing.commit();
        writing.begin();
        add(*rs, {{"contract", Value("A2")}});
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(std::vector<std::string>{"A1"}, walk(*rs));
    EXPECT_FAILURE(3034, db->commitTrans());  // none is left open
    try {
        platform::Transaction writing(*db);
        add(*rs, {{"contract", Value("B1")}});
        db->close();
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(1, engine->open("M:\\cusfile.mdb")->openTable("table1")->recordCount());
}

}  // namespace vtest
