// Transactions over one database handle.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"
#include "tests/support/raw_sqlite.h"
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

// A row changed inside an open transaction stays locked for every other user
// until the transaction ends, even when its record set is closed first:
// another user that loaded it meanwhile would store the old values back.
TEST_F(Transactions, ARowChangedInATransactionStaysLockedUntilItsEnd) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    {
        auto rs = db->openTable("table1");
        add(*rs, {{"contract", Value("A1")}});
        add(*rs, {{"contract", Value("A2")}});
    }
    auto other = engine->open("M:\\cusfile.mdb")->openTable("table1");
    other->setIndex("contract");
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        db->beginTrans();
        {
            auto rs = db->openTable("table1");
            rs->setIndex("contract");
            rs->seek(platform::SeekOp::Equal, {Value("A1")});
            rs->edit();
            rs->setField("lastname", commit ? "KEPT" : "DROPPED");
            rs->update();
            // Moving on and editing the row again keeps the lock too.
            rs->moveNext();
            rs->movePrevious();
            rs->edit();
            rs->cancelUpdate();
        }
        other->seek(platform::SeekOp::Equal, {Value("A1")});
        EXPECT_FAILURE(3260, other->edit());
        other->seek(platform::SeekOp::Equal, {Value("A2")});
        EXPECT_NO_THROW(other->edit());  // rows not changed are free
        other->cancelUpdate();
        commit ? db->commitTrans() : db->rollback();
        other->seek(platform::SeekOp::Equal, {Value("A1")});
        EXPECT_NO_THROW(other->edit());
        EXPECT_EQ(Value("KEPT"), other->field("lastname"));
        other->cancelUpdate();
    }
}

// An update writes the columns whose value changed and no other: a column set
// to the value it holds is left alone (its index is not touched).
TEST_F(Transactions, AnUpdateWritesOnlyTheChangedColumns) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    auto rs = db->openTable("table1");
    // A date and a single that the file keeps as whole numbers.
    add(*rs, {{"contract", Value("A1")}, {"lastname", Value("SMITH")}, {"amount", Value(Money::fromTenThousandths(12500))},
              {"due", Value("03/04/2005")}, {"s", Value(2.0)}});
    {
        RawDb raw(dir / "cusfile.mdb");
        raw.exec("CREATE TABLE written (col TEXT)");
        // "note" is written whenever any column outside the indexes is.
        for (const char* col : {"contract", "lastname", "firstname", "amount", "note"})
            raw.exec(std::string("CREATE TRIGGER w_") + col + " AFTER UPDATE OF " + col +
                     " ON Table1 BEGIN INSERT INTO written VALUES ('" + col + "'); END");
    }
    for (int round = 0; round < 2; ++round) {  // the second time on the kept statement
        rs->moveFirst();
        rs->edit();
        for (const auto& c : rs->definition().columns)
            if (c.type != ColumnType::Counter) rs->setField(c.name, rs->field(c.name));
        rs->setField("firstname", round ? "ANN" : "ann");
        rs->update();
    }
    EXPECT_EQ(Value("ANN"), rs->field("firstname"));
    EXPECT_EQ(Value("SMITH"), rs->field("LASTNAME"));
    RawDb raw(dir / "cusfile.mdb");
    EXPECT_EQ((std::vector<std::string>{"Tfirstname|", "Tfirstname|"}), raw.rows("SELECT col FROM written"));
}

// Grouped writes: a group is begun at the first change, committed once it
// has been open for its interval, on commit() and when dropped; the rows are
// locked for others until then.
TEST_F(Transactions, GroupedWritesCommitByIntervalOnRequestAndAtTheEnd) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    auto rs = db->openTable("table1");
    auto other = engine->open("M:\\cusfile.mdb");
    auto otherRows = [&] { return other->openTable("table1")->recordCount(); };
    {
        platform::GroupedWrites never(*db, std::chrono::hours(1));
        EXPECT_FALSE(never.open());
        never.beforeChange();
        add(*rs, {{"contract", Value("A1")}});
        never.changed();
        EXPECT_TRUE(never.open());
        never.commit();
        EXPECT_FALSE(never.open());
        EXPECT_EQ(1, otherRows());
        never.commit();  // nothing open: nothing to do
        never.beforeChange();
        add(*rs, {{"contract", Value("A2")}});
    }
    EXPECT_EQ(2, otherRows());
    platform::GroupedWrites always(*db, std::chrono::milliseconds(0));
    always.beforeChange();
    add(*rs, {{"contract", Value("A3")}});
    always.changed();
    EXPECT_FALSE(always.open());
    EXPECT_EQ(3, otherRows());
    // A failure leaving the batch: the rows stored before it are kept.
    try {
        platform::GroupedWrites batch(*db, std::chrono::hours(1));
        batch.beforeChange();
        add(*rs, {{"contract", Value("A4")}});
        batch.beforeChange();
        add(*rs, {{"contract", Value("A4")}});
    } catch (const platform::Failure& f) {
        EXPECT_EQ(3022, f.number());
    }
    EXPECT_EQ(4, otherRows());
}

// A row read in an open transaction and changed since through another
// record set of the same handle is read again by the edit, not stored back
// as it was read.
TEST_F(Transactions, AnEditSeesWhatAnotherRecordSetOfTheHandleWrote) {
    auto db = createWith("M:\\cusfile.mdb", accountsTable());
    auto a = db->openTable("table1");
    add(*a, {{"contract", Value("A1")}, {"lastname", Value("OLD")}});
    auto b = db->openTable("table1");
    db->beginTrans();
    a->moveFirst();
    b->moveFirst();
    b->edit();
    b->setField("lastname", "NEW");
    b->update();
    // The row stays b's until the commit.
    EXPECT_FAILURE(3260, a->edit());
    db->commitTrans();
    db->beginTrans();
    a->edit();
    EXPECT_EQ(Value("NEW"), a->field("lastname"));
    a->setField("firstname", "ANN");
    a->update();
    db->commitTrans();
    b->moveFirst();
    EXPECT_EQ(Value("NEW"), b->field("lastname"));
    EXPECT_EQ(Value("ANN"), b->field("firstname"));
}

}  // namespace vtest
