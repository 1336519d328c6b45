// The account record's load and store against a real customer file, without
// a program or a window.
#include "rules_fixture.h"

#include <set>

#include "accounts/rules/text.h"
#include "platform/engine/engine.h"
#include "platform/numbers.h"
#include "tests/support/failures.h"

using namespace accounts;
using namespace accounts_test;
using platform::Money;

namespace {

// Uses the fixture's default construction, so each test starts with a customer file that has the
// credit-bureau columns.
class RecordTest : public RulesFixture {};

// A sound value for every column, different from its neighbours', as the
// row of an account that every tool has filled in.
Fields everyColumn(const std::string& contract) {
    Fields f;
    for (const auto& c : customerColumns()) {
        std::string name(c.name);
        Value v;
        // Keeps the day between 1 and 28 so it is valid in March; column number 30 gives day 3,
        // which becomes "03/03/2005".
        int day = c.number % 28 + 1;
        switch (c.type) {
            case platform::ColumnType::Double: v = Value(c.number * 1.5); break;
            // Built from the same formula as columnAmount, so a test can predict a currency column
            // from its number alone; number 21 gives 259246 ten-thousandths.
            case platform::ColumnType::Currency: v = Value(Money::fromTenThousandths(c.number * 12345 + 1)); break;
            // A Single column numbered 128 loads as "128.25", which the round-trip test expects of
            // lastlatechargemonth.
            case platform::ColumnType::Single: v = Value(c.number + 0.25); break;
            case platform::ColumnType::Integer: v = Value(c.number); break;
            default:
                // A text column gets its own name, cut to the store width, else the size, else
                // 255, so a test can expect "lastname" in the lastname column.
                if (name == "contract") v = Value(contract);
                else if (c.has(DateText)) v = Value(std::string("03/") + (day < 10 ? "0" : "") + std::to_string(day) + "/2005");
                else if (name == "generationcode" || name == "CBIGenerationCode") v = Value("S");
                else if (name == "CBIECOACode") v = Value("2");
                else v = Value(name.substr(0, static_cast<size_t>(c.storeWidth > 0 ? c.storeWidth : c.size > 0 ? c.size : 255)));
        }
        // Fields keep the order of customerColumns(); the test of an account number without a
        // value treats row[0] as the contract column.
        f.emplace_back(name, v);
    }
    return f;
}

// Same formula as the Currency branch of everyColumn, so columnAmount(21) is what the curbal
// column holds in a sound row.
Money columnAmount(int number) { return Money::fromTenThousandths(number * 12345 + 1); }

TEST_F(RecordTest, EveryColumnHasAMemberOfItsType) {
    // Counts distinct members, because two columns may share one member.
    std::set<std::string> seen;
    for (const auto& c : customerColumns()) {
        // Columns marked NotInRecord have no member to check.
        if (c.has(NotInRecord)) continue;
        const MemberInfo* m = findAccountMember(c.member);
        ASSERT_NE(nullptr, m) << c.name;
        EXPECT_EQ(c.memberType, m->type) << c.name;
        seen.insert(std::string(c.member));
    }
    // 129 columns, one member for the two generation-code columns.
    EXPECT_EQ(128u, seen.size());
    // These names must also resolve; the total of 134 members is checked separately from the 128
    // reached through columns.
    for (const char* extra : {"fcst", "rebatefc", "hadlatecharge", "cosignerdob", "secondbene", "payout"})
        EXPECT_NE(nullptr, findAccountMember(extra)) << extra;
    EXPECT_EQ(134u, accountMembers().size());
}

// Load then store gives every column of a sound row back unchanged, so every
// member is read from and written to its own column.
TEST_F(RecordTest, SoundRowComesBackUnchanged) {
    Fields row = everyColumn("RT1");
    addRow(row);
    // seekAndLoad also expects no seek error and a match, so a failure here points at the seek.
    LoadReport report = seekAndLoad("RT1");
    // Every column of a sound row has a value, so the load reports none.
    EXPECT_TRUE(report.withoutValue.empty());
    // curbal's expected text is the currency made from column number 21.
    EXPECT_EQ(platform::moneyText(columnAmount(21)), member("curbal"));
    EXPECT_EQ("128.25", member("lastlatechargemonth"));
    // Stores the record and then updates the table, which writes the row to the file.
    storeAndUpdate();
    // Compares text forms, so a date or an amount counts as unchanged when it reads back the same.
    for (const auto& [name, v] : row) EXPECT_EQ(v.toText(), column("RT1", name)) << name;
}

// One load-and-store rule: the row starts sound, `row` overrides some columns, and the case gives
// the member after the load, the columns and the member after the store, and the columns the load
// reports without a value, in order.
struct LoadStoreCase {
    const char* what;
    Fields row;                   // columns that differ from a sound row
    const char* member;
    const char* loaded;           // the member after the load
    Fields written;               // columns after the store
    const char* afterStore;       // the member after the store
    std::vector<std::string> withoutValue;
};

TEST_F(RecordTest, LoadAndStoreRules) {
    // The member an empty payment history loads as: 24 'B' characters, which are also written
    // back.
    const std::string bees(24, 'B');
    const std::vector<LoadStoreCase> cases = {
        {"last name without a value", {{"lastname", Value()}}, "lastname", "", {{"lastname", ""}}, "", {}},
        {"empty date of birth", {{"DoB", ""}}, "DoB", "01/01/1900", {{"DoB", "01/01/1900"}}, "01/01/1900", {}},
        {"purchase date 1/2/2005", {{"pchdate", "1/2/2005"}}, "pchdate", "01/02/2005", {{"pchdate", "01/02/2005"}},
         "01/02/2005", {}},
        {"purchase date with a time of day", {{"pchdate", "01/02/2005 10:30"}}, "pchdate", "01/02/2005",
         {{"pchdate", "01/02/2005"}}, "01/02/2005", {}},
        {"empty purchase date", {{"pchdate", ""}}, "pchdate", "", {{"pchdate", "01/01/1900"}}, "01/01/1900", {}},
        {"first due date without a value", {{"origduedate", Value()}}, "origduedate", "",
         {{"origduedate", "01/01/1900"}}, "01/01/1900", {}},
        {"promised date 13/45/2005", {{"prompaydate", "13/45/2005"}}, "prompaydate", "13/45/2005",
         {{"prompaydate", "01/01/1900"}}, "01/01/1900", {}},
        {"promised date without a value", {{"prompaydate", Value()}}, "prompaydate", "01/01/1900",
         {{"prompaydate", "01/01/1900"}}, "01/01/1900", {}},
        {"ECOA code of one space", {{"CBIECOACode", " "}}, "CBIECOACode", "1", {{"CBIECOACode", "1"}}, "1", {}},
        {"empty ECOA code", {{"CBIECOACode", ""}}, "CBIECOACode", "1", {{"CBIECOACode", "1"}}, "1", {}},
        {"empty payment history", {{"CBIPayHistoryProfile", ""}}, "CBIPayHistoryProfile", bees.c_str(),
         {{"CBIPayHistoryProfile", Value(bees)}}, bees.c_str(), {}},
        {"first delinquency not a date", {{"CBIDateof1stDel", "02/30/2005"}}, "CBIDateof1stDel", "01/01/1900",
         {{"CBIDateof1stDel", "01/01/1900"}}, "01/01/1900", {}},
        {"date of information without a value", {{"CBIDateofInfo", Value()}}, "CBIDateofInfo", "01/01/1900",
         {{"CBIDateofInfo", "01/01/1900"}}, "01/01/1900", {}},
        {"empty compliance condition", {{"CBIComplianceCondition", Value()}}, "CBIComplianceCondition", "  ",
         {{"CBIComplianceCondition", "  "}}, "  ", {}},
        {"empty consumer information", {{"CBIConsumerInfoCode", ""}}, "CBIConsumerInfoCode", "  ",
         {{"CBIConsumerInfoCode", "  "}}, "  ", {}},
        {"empty date closed", {{"dateclosed", ""}}, "dateclosed", "01/01/1900", {{"dateclosed", "01/01/1900"}},
         "01/01/1900", {}},
        {"generation code only in the old column", {{"generationcode", "J"}, {"CBIGenerationCode", Value()}},
         "generationcode", " ", {{"generationcode", " "}, {"CBIGenerationCode", " "}}, " ", {}},
        {"highest credit without a value", {{"highcredit", Value()}}, "highcredit", "0", {{"highcredit", "0"}}, "0",
         {}},
        {"current balance without a value", {{"curbal", Value()}}, "curbal", "0", {{"curbal", "0"}}, "0",
         {"curbal"}},
        {"late charge month without a value", {{"lastlatechargemonth", Value()}}, "lastlatechargemonth", "0",
         {{"lastlatechargemonth", "0"}}, "0", {"lastlatechargemonth"}},
        {"stringspare2 without a value", {{"stringspare2", Value()}}, "stringspare2", "N", {{"stringspare2", "N"}},
         "N", {}},
        {"special comment code without a value", {{"stringspare4", Value()}}, "stringspare4", "",
         {{"stringspare4", ""}}, "", {}},
    };
    // Each case gets its own account, LS1, LS2 and so on, so rows added by earlier cases do not
    // collide.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string contract = "LS" + std::to_string(++n);
        Fields row = everyColumn(contract);
        // Only names already in the row are replaced; an override for a name that is not a column
        // is ignored.
        for (const auto& [name, v] : c.row)
            for (auto& [rn, rv] : row)
                if (rn == name) rv = v;
        addRow(row);
        LoadReport report = seekAndLoad(contract);
        EXPECT_EQ(c.loaded, member(c.member));
        // Compared as vectors, so the order of the report matters as well as its contents.
        EXPECT_EQ(c.withoutValue, report.withoutValue);
        storeAndUpdate();
        // Checked again after the store, because the store can change the member too, as with an
        // empty purchase date that loads as "" and becomes "01/01/1900".
        EXPECT_EQ(c.afterStore, member(c.member));
        for (const auto& [name, v] : c.written) EXPECT_EQ(v.toText(), column(contract, name)) << name;
    }
}

// Unlike LoadStoreCase, the value is put straight into a text member after the load, and the
// column is read back after the store.
struct RecordStoreCase {
    const char* what;
    const char* member;
    std::string value;      // put into the record after the load
    const char* column;
    std::string written;    // the column after the store
    std::string afterStore; // the member after the store
};

// The store cuts text to the column's width and upper-cases some columns, while the record keeps
// the whole text: "abcdefghijkl" is written as "ABCDEFGHIJ" and stays "ABCDEFGHIJKL" in the
// member. The city and homeowned cases keep their letter case.
TEST_F(RecordTest, StoreWidthsAndUpperCase) {
    const std::vector<RecordStoreCase> cases = {
        {"account number in lower case", "contract", "ab123", "contract", "AB123", "AB123"},
        {"account number of 12 characters", "contract", "abcdefghijkl", "contract", "ABCDEFGHIJ", "ABCDEFGHIJKL"},
        {"last name of 25 characters", "lastname", "ABCDEFGHIJKLMNOPQRSTUVWXY", "lastname", "ABCDEFGHIJKLMNOPQRST",
         "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"state cut to two", "state", "TNX", "state", "TN", "TNX"},
        {"accented letters count as one", "city", "Mérida Ñandú Großstadt", "city", "Mérida Ñandú Großsta",
         "Mérida Ñandú Großstadt"},
        {"home owned uncut", "homeowned", std::string(60, 'y'), "homeowned", std::string(60, 'y'),
         std::string(60, 'y')},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string contract = "WS" + std::to_string(++n);
        addRow(everyColumn(contract));
        seekAndLoad(contract);
        // std::get throws if the member's pointer is not a text member, so only text members fit
        // these cases.
        record().*std::get<TextMember AccountRecord::*>(findAccountMember(c.member)->pointer) = c.value;
        storeAndUpdate();
        // An account-number case changes the key, so the row is read back under the number that
        // was written.
        std::string key = std::string(c.column) == "contract" ? c.written : contract;
        EXPECT_EQ(c.written, column(key, c.column));
        EXPECT_EQ(c.afterStore, member(c.member));
    }
}

TEST_F(RecordTest, UpperCaseKeepsEveryLetter) {
    // Letters outside ASCII are upper-cased too, each as a whole character.
    EXPECT_EQ("JOSÉ MÜLLER-ÇAĞLAR", upperCase("josé müller-çağlar"));
    EXPECT_EQ("STRAßE", upperCase("straße"));  // no single upper-case letter: unchanged length
}

// A credit-bureau member longer than its column is refused: the change of the
// row is cancelled, so no column of it is written, and the caller learns which.
TEST_F(RecordTest, RefusedStoreLeavesTheRowUntouched) {
    int n = 0;
    for (const char* member : {"CBIECOACode", "generationcode", "CBIPayHistoryProfile"}) {
        SCOPED_TRACE(member);
        std::string contract = "RF" + std::to_string(++n);
        addRow(everyColumn(contract));
        seekAndLoad(contract);
        // These two changes must not reach the file once the store is refused.
        record().lastname = "CHANGED";
        record().curbal = Money::fromWhole(999);
        // Twenty-five characters are more than any of the three columns takes.
        record().*std::get<TextMember AccountRecord::*>(findAccountMember(member)->pointer) = std::string(25, 'X');
        // The generationcode member is written to CBIGenerationCode, so the failure names that
        // column.
        std::string expectedColumn = std::string(member) == "generationcode" ? "CBIGenerationCode" : member;
        try {
            // Called directly, not through storeAndUpdate, because the store itself must throw
            // before any update.
            StoreAccountRecord(env());
            ADD_FAILURE() << "the store was not refused";
        } catch (const ColumnFailure& f) {
            EXPECT_EQ(expectedColumn, f.column());
            EXPECT_EQ(3163, f.number());
            EXPECT_NE(std::string::npos, f.description().find(expectedColumn));
        }
        // The failed store leaves the table out of edit.
        EXPECT_EQ(platform::EditMode::None, table().editMode());
        // Both columns still hold everyColumn's values, so neither change was written.
        EXPECT_EQ("lastname", column(contract, "lastname"));
        EXPECT_EQ(platform::moneyText(columnAmount(21)), column(contract, "curbal"));
        // The row is free again for another editor.
        auto other = platform::makeSqliteEngine(drives_.map(), workstation_.locale());
        auto rs = other->open("M:\\cusfile.mdb")->openTable("Table1");
        rs->setIndex("contract");
        rs->seek(platform::SeekOp::Equal, {Value(contract)});
        EXPECT_NO_THROW(rs->edit());
        rs->cancelUpdate();
    }
}

// Amounts without a value are read as 0, so nothing of the account loaded
// before stays in the record, and the load names every such column.
TEST_F(RecordTest, ColumnsWithoutValueReadAsZeroAndAreReported) {
    // FULL is loaded first, so a value left over from it would show in the EMPTY account's record.
    addRow(everyColumn("FULL"));
    Fields empty = everyColumn("EMPTY");
    std::vector<std::string> valueRule;
    // Columns with the Value load rule, in load order, which is the order the report is expected
    // to use; contract is left out.
    for (const CustomerColumn* c : customerColumnsInLoadOrder())
        if (c->load == LoadRule::Value && std::string(c->name) != "contract") valueRule.emplace_back(c->name);
    for (auto& [name, v] : empty)
        for (const auto& n : valueRule)
            if (n == name) v = Value();
    addRow(empty);
    seekAndLoad("FULL");
    // Ends the edit that the seek began on FULL before moving to EMPTY.
    table().cancelUpdate();
    LoadReport report = seekAndLoad("EMPTY");
    EXPECT_EQ(valueRule, report.withoutValue);
    EXPECT_EQ(41u, valueRule.size());
    for (const auto& n : valueRule) EXPECT_EQ("0", member(n)) << n;
    // The text column lastname still loads its own value, so the load went on past the columns
    // without a value.
    EXPECT_EQ("lastname", member("lastname"));  // columns after them still loaded
    EXPECT_EQ("totalamountsforlatecharge", std::string(valueRule.back()));
}

TEST_F(RecordTest, AccountNumberWithoutValueReadsEmpty) {
    Fields row = everyColumn("X");
    // The first field, treated here as contract, is emptied.
    row[0].second = Value();
    addRow(row);
    // The only row is reached with moveFirst instead of a seek by account number.
    OpenCustomerFile(env());
    table().moveFirst();
    // A value from a previous account, which the load must overwrite.
    record().contract = "PREVIOUS";
    LoadReport report = LoadAccountRecord(env());
    EXPECT_EQ("", record().contract);
    ASSERT_FALSE(report.withoutValue.empty());
    EXPECT_EQ("contract", report.withoutValue.front());
}

struct FileWithoutCreditBureauColumns : RulesFixture {
    // A customer file without the credit-bureau columns.
    FileWithoutCreditBureauColumns() : RulesFixture(true, false) {}
};

// A missing column stops the load with the engine's failure naming the
// column, instead of leaving the rest of the record from another account.
TEST_F(FileWithoutCreditBureauColumns, MissingColumnReachesTheCaller) {
    // An old-style row holding only an account number and a last name.
    addRow({{"contract", "OLD1"}, {"lastname", "OLDFILE"}});
    customer_.AccountToFind = "OLD1";
    SeekAccount(env());
    try {
        // The load must throw a ColumnFailure naming CBIDateofInfo with number 3265, rather than
        // returning a partly loaded record.
        LoadAccountRecord(env());
        ADD_FAILURE() << "the load went on without the column";
    } catch (const ColumnFailure& f) {
        EXPECT_EQ("CBIDateofInfo", f.column());
        EXPECT_EQ(3265, f.number());
    }
}

TEST_F(RecordTest, SeekFindsLocksAndReports) {
    addRow(everyColumn("S1"));
    addRow(everyColumn("S2"));
    auto& cf = customer_;
    cf.AccountToFind = "s2";  // the engine compares account numbers without regard to case
    SeekAccount(env());
    EXPECT_EQ(0, cf.SeekErrorNumber);
    ASSERT_FALSE(table().noMatch());
    // A successful seek leaves the found row in edit.
    EXPECT_EQ(platform::EditMode::Edit, table().editMode());
    EXPECT_EQ("S2", record().contract);
    // Another workstation cannot edit the row while it is in edit here.
    auto other = platform::makeSqliteEngine(drives_.map(), workstation_.locale());
    auto rs = other->open("M:\\cusfile.mdb")->openTable("Table1");
    rs->setIndex("contract");
    rs->seek(platform::SeekOp::Equal, {Value("S2")});
    try {
        // While this fixture holds the row in edit, another engine's edit must fail with number
        // 3260.
        rs->edit();
        ADD_FAILURE() << "the row was not locked";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(3260, f.number());
    }

    // Seeking an account that does not exist sets no error number but reports no match and leaves
    // nothing in edit.
    cf.AccountToFind = "NONE";
    SeekAccount(env());
    EXPECT_EQ(0, cf.SeekErrorNumber);
    EXPECT_TRUE(table().noMatch());
    EXPECT_EQ(platform::EditMode::None, table().editMode());
    EXPECT_NO_THROW(rs->edit());  // the earlier edit was released with the old handles
}

struct NoCustomerFile : RulesFixture {
    // The fixture creates no customer file at all.
    NoCustomerFile() : RulesFixture(false) {}
};

TEST_F(NoCustomerFile, SeekKeepsTheErrorNumber) {
    customer_.AccountToFind = "1";
    SeekAccount(env());
    // Seek stores the failure's number in SeekErrorNumber instead of throwing, while
    // OpenCustomerFile fails with the same number.
    EXPECT_EQ(3024, customer_.SeekErrorNumber);
    EXPECT_FAILURE(3024, OpenCustomerFile(env()));
}

}  // namespace
