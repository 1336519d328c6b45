// A mailing list as its editor works on it, without a window: the cuts of
// the store, the load, and the steps at the ends of the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mailing/rules/mail_list.h"
#include "platform/dates.h"
#include "platform/engine/engine.h"
#include "tests/support/temp_drives.h"

namespace {

using namespace mailing;
using platform::ColumnType;
using platform::Value;

// The store's mailing-list table; `zipWidth` narrower than the box's 10 to
// see a refused value.
platform::TableDef mailTable(int zipWidth = 10, ColumnType sequence = ColumnType::Counter) {
    // Every text column gets the width given here. The caller picks the sequence column's type: a
    // Counter numbers each new row, while Long leaves it without a value.
    auto text = [](const char* n, int size) { return platform::ColumnDef{n, ColumnType::Text, size, {}}; };
    return {"Table1",
            {{"sequencenumber", sequence, 0, {}}, text("lastname", 35), text("firstmiddle", 40), text("PostName", 5),
             text("Title", 4), text("addressone", 35), text("addresstwo", 35), text("city", 25), text("state", 2),
             text("zipcode", zipWidth), text("rating1", 5), text("rating2", 5), text("rating3", 25),
             text("accountno", 10)},
            {}};
}

class MailListTest : public ::testing::Test {
protected:
    MailListTest() : locale_("MM/dd/yyyy") { engine_ = platform::makeSqliteEngine(drives_.map(), locale_); }

    // A list of rows with these last names, open with the set on no row.
    void makeList(const std::vector<std::string>& names, const platform::TableDef& def = mailTable()) {
        // Each list is a fresh mail1.mdb holding this one table. Each row gets a last name and
        // rating1 "A", and every other column is left unset.
        db_ = engine_->create("M:\\mail1.mdb");
        db_->createTable(def);
        set_ = db_->openTable(kMailTable);
        for (const std::string& n : names) {
            set_->addNew();
            set_->setField("lastname", Value(n));
            set_->setField("rating1", Value("A"));
            set_->update();
        }
    }
    // Reads through a separate recordset, so it sees only what has been stored and not a pending
    // edit on set_.
    std::vector<std::string> names() {
        auto rs = db_->openTable(kMailTable);
        std::vector<std::string> out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) out.push_back(rs->field("lastname").toText());
        return out;
    }

    vtest::TempDrives drives_;
    platform::Locale locale_;
    std::unique_ptr<platform::Engine> engine_;
    std::shared_ptr<platform::Database> db_;
    std::unique_ptr<platform::Recordset> set_;
    MailRecord record_;
};

TEST_F(MailListTest, StoreCutsEachMemberAsItsColumnSays) {
    makeList({"ADAMS"});
    ASSERT_TRUE(StartOnFirstRow(*set_, record_));
    EXPECT_EQ(record_.sequencenumber, "1");
    EXPECT_EQ(record_.rating2, "");  // no value: empty text
    record_.sequencenumber = "99";   // never written
    // The cuts below come from the record's rules, not from the column widths. lastname and
    // firstmiddle keep 25 letters although their columns hold 35 and 40, and rating1 keeps two
    // letters in a five-wide column.
    record_.lastname = std::string(30, 'L');
    record_.firstmiddle = std::string(40, 'F');
    record_.PostName = "JR";
    record_.Title = "MRS";
    record_.city = std::string(25, 'C');
    record_.state = "OHX";
    record_.zipcode = "43001-1234";
    record_.rating1 = "ABC";
    record_.rating3 = "R1R2";
    record_.accountno = "10234";
    UpdateMailRow(*set_, record_);
    set_->moveFirst();
    MailRecord stored = LoadMailRecord(*set_);
    // The "99" put in before the update is not stored; the counter's 1 is still there.
    EXPECT_EQ(stored.sequencenumber, "1");
    EXPECT_EQ(stored.lastname, std::string(25, 'L'));
    EXPECT_EQ(stored.firstmiddle, std::string(25, 'F'));
    EXPECT_EQ(stored.Title, "MRS");
    EXPECT_EQ(stored.city, std::string(25, 'C'));
    EXPECT_EQ(stored.state, "OH");
    EXPECT_EQ(stored.zipcode, "43001-1234");
    EXPECT_EQ(stored.rating1, "AB");
    EXPECT_EQ(stored.rating3, "R1");
    EXPECT_EQ(stored.accountno, "10234");
}

TEST_F(MailListTest, ARowWithoutASequenceNumberShowsAnEmptyBox) {
    // A Long sequence column that was never set loads as an empty box, not as 0.
    makeList({"ADAMS"}, mailTable(10, ColumnType::Long));
    ASSERT_TRUE(StartOnFirstRow(*set_, record_));
    EXPECT_EQ(record_.sequencenumber, "");
    EXPECT_EQ(record_.lastname, "ADAMS");
}

TEST_F(MailListTest, StepsStoreTheShownRowAndStayAtTheEnds) {
    makeList({"ADAMS", "BAKER", "CLARK"});
    ASSERT_TRUE(StartOnFirstRow(*set_, record_));
    record_.firstmiddle = "ANN";
    StoreAndStep(*set_, record_, Step::Prior);  // before the first: stays
    EXPECT_EQ(record_.lastname, "ADAMS");
    EXPECT_EQ(record_.firstmiddle, "ANN");
    StoreAndStep(*set_, record_, Step::Next);
    StoreAndStep(*set_, record_, Step::Next);
    EXPECT_EQ(record_.lastname, "CLARK");
    record_.firstmiddle = "CY";
    // At the last row a Next step still stores the record and stays on it, leaving the set in edit
    // mode on that row.
    StoreAndStep(*set_, record_, Step::Next);  // past the last: stays, stored
    EXPECT_EQ(record_.lastname, "CLARK");
    EXPECT_EQ(record_.firstmiddle, "CY");
    EXPECT_TRUE(EditingRow(*set_));
    StoreAndStep(*set_, record_, Step::Prior);
    EXPECT_EQ(record_.lastname, "BAKER");
    // Drops the pending edit on BAKER, so the read below sees only CLARK's stored "CY".
    set_->cancelUpdate();
    auto rs = db_->openTable(kMailTable);
    rs->moveLast();
    EXPECT_EQ(rs->field("firstmiddle").toText(), "CY");
}

TEST_F(MailListTest, DeleteShowsTheRowBeforeOrAfterTheFirstOrNothing) {
    makeList({"ADAMS", "BAKER", "CLARK"});
    ASSERT_TRUE(StartOnFirstRow(*set_, record_));
    StoreAndStep(*set_, record_, Step::Next);
    StoreAndStep(*set_, record_, Step::Next);
    // Deleting the last row shows the one before it; deleting the first shows the one after it.
    ASSERT_TRUE(DeleteAndStep(*set_, record_));  // CLARK: the row before
    EXPECT_EQ(record_.lastname, "BAKER");
    StoreAndStep(*set_, record_, Step::Prior);
    ASSERT_TRUE(DeleteAndStep(*set_, record_));  // ADAMS, the first: the row after
    EXPECT_EQ(record_.lastname, "BAKER");
    // Deleting the only row left returns false, empties the record and leaves the set out of edit
    // mode.
    EXPECT_FALSE(DeleteAndStep(*set_, record_));  // the last one left
    EXPECT_EQ(record_, MailRecord{});
    EXPECT_FALSE(EditingRow(*set_));
    EXPECT_TRUE(names().empty());
}

TEST_F(MailListTest, ARefusedValueLeavesTheRowAsItWasAndInEdit) {
    // A five-wide zipcode column makes the ten-letter zip code fail with 3163, reported against
    // the TXTZIPCODE box.
    makeList({"ADAMS", "BAKER"}, mailTable(5));
    ASSERT_TRUE(StartOnFirstRow(*set_, record_));
    record_.lastname = "ALLEN";
    record_.zipcode = "43001-1234";
    try {
        StoreAndStep(*set_, record_, Step::Next);
        FAIL() << "the long zip code was taken";
    } catch (const MailValueRefused& f) {
        EXPECT_EQ(std::string(f.column().box), "TXTZIPCODE");
        EXPECT_EQ(f.number(), 3163);
    }
    EXPECT_TRUE(EditingRow(*set_));
    EXPECT_EQ(record_.lastname, "ALLEN");  // the screen keeps what was typed
    // Nothing was stored: ALLEN is only in the record until the zip code fits.
    EXPECT_EQ(names(), (std::vector<std::string>{"ADAMS", "BAKER"}));
    record_.zipcode = "43001";
    StoreAndStep(*set_, record_, Step::Next);
    EXPECT_EQ(names(), (std::vector<std::string>{"ALLEN", "BAKER"}));

    // A new row refused adds nothing.
    set_->cancelUpdate();
    record_ = {};
    record_.zipcode = "123456";
    EXPECT_THROW(AddMailRow(*set_, record_), MailValueRefused);
    EXPECT_EQ(names().size(), 2u);
}

}  // namespace
