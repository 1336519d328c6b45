// velmora-store run as a program against a temporary drive map, and the
// customer-file column table it builds on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "accounts/rules/customer_columns.h"
#include "store_tool.h"

using namespace storetest;
using platform::ColumnType;
using platform::Value;

namespace {

// Drives the velmora-store program through the StoreTool fixture's run helper with its create,
// check, demo and import commands. Each run gives a Result holding a status and the two output
// streams. The tests then open the written databases through the fixture's engine, which maps
// "M:\\" paths onto a chosen directory, to confirm what was stored. Tests that open databases
// reset engine_ before the tool runs again or before bytes are compared. Several tests damage
// files with filesystem calls or raw SQLite and expect check to report them as damaged. The last
// test checks the accounts column table against column numbers, load rules, fill rules and load
// order stated apart from the table.
TEST_F(StoreTool, CreateThenCheckReportsTwelveSoundDatabases) {
    Result c = run({"create"});  // the directory of drive M, created on the way
    // A failed create stops the test here with its error output attached, because every later step
    // needs the databases.
    ASSERT_EQ(c.status, 0) << c.err;
    Result k = run({"check"});
    EXPECT_EQ(k.status, 0) << k.out << k.err;
    // kTwelve names the twelve database files, and lineOf picks out each file's line in the check
    // output; a new store must show Table1 empty and the file sound.
    for (const auto& f : kTwelve) {
        std::string line = lineOf(k.out, f);
        EXPECT_NE(line.find("Table1 0 rows"), std::string::npos) << line;
        EXPECT_NE(line.find("sound"), std::string::npos) << line;
    }
    // The indexes the tools select by name exist.
    auto& e = engine(m_);
    std::vector<std::pair<std::string, std::string>> indexes = {
        {"cusfile.mdb", "CONTRACT"}, {"cusfile.mdb", "NAME"}, {"detail.mdb", "PDDATE"}, {"insurance.mdb", "dateinsured"}};
    for (auto& [file, index] : indexes) {
        auto db = e.open("M:\\" + file);
        auto rs = db->openTable("table1");
        // setIndex throwing is how a missing index shows up, so EXPECT_NO_THROW is the existence
        // check for each named index.
        EXPECT_NO_THROW(rs->setIndex(index)) << file << " " << index;
    }
}

TEST_F(StoreTool, CreateRefusesAnExistingStoreAndTouchesNothing) {
    // A whole store holding an account.
    ASSERT_EQ(run({"create"}).status, 0);
    {
        auto db = engine(m_).open("M:\\cusfile.mdb");
        auto rs = db->openTable("Table1");
        rs->addNew();
        rs->setField("contract", "12345");
        rs->update();
        // Resetting engine_ drops this process's hold on the store before the bytes are read and
        // create runs a second time.
        engine_.reset();
    }
    // Comparing the whole file before and after shows that the refused create wrote nothing, not
    // only that it reported an error.
    std::string before = readBytes(m_ / "cusfile.mdb");
    Result again = run({"create"});
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("cusfile.mdb"), std::string::npos) << again.err;
    EXPECT_EQ(readBytes(m_ / "cusfile.mdb"), before);

    // A directory holding only one of the twelve under another case, or the
    // journal a lost database left behind.
    for (std::string leftover : {"MAIL3.MDB", "detail.mdb-journal"}) {
        fs::path other = root_ / ("other-" + leftover);
        fs::create_directories(other);
        std::ofstream(other / leftover) << "whatever the store had here";
        Result one = run({"create", other.string()});
        EXPECT_NE(one.status, 0);
        EXPECT_NE(one.err.find(leftover), std::string::npos) << one.err;
        std::vector<std::string> left;
        for (auto& entry : fs::directory_iterator(other)) left.push_back(entry.path().filename().string());
        // The listing must hold only the leftover, so create made no other database in the
        // directory before it refused.
        EXPECT_EQ(left, std::vector<std::string>{leftover});
        EXPECT_EQ(readBytes(other / leftover), "whatever the store had here");
    }
}

TEST_F(StoreTool, BeforeCreditBureauLacksExactlyTheEightColumns) {
    ASSERT_EQ(run({"create", (root_ / "new").string()}).status, 0);
    ASSERT_EQ(run({"create", (root_ / "old").string(), "--before-credit-bureau"}).status, 0);
    // Collects Table1's column definitions by name for one directory, then drops the database and
    // engine so that the next call can map M: to another directory.
    auto columns = [&](const fs::path& dir) {
        std::map<std::string, platform::ColumnDef> m;
        auto db = engine(dir).open("M:\\cusfile.mdb");
        for (auto& c : db->tableDefinition("Table1").columns) m[c.name] = c;
        db.reset();
        engine_.reset();
        return m;
    };
    auto now = columns(root_ / "new"), old = columns(root_ / "old");
    std::map<std::string, std::pair<ColumnType, int>> added;
    for (auto& [name, c] : now)
        if (!old.count(name)) added[name] = {c.type, c.type == ColumnType::Text ? c.size : 0};
    // Every old column must still exist, so the difference between the two stores is additions
    // only.
    for (auto& [name, c] : old) EXPECT_TRUE(now.count(name)) << name;
    // As the upgrade declares them.
    std::map<std::string, std::pair<ColumnType, int>> expected = {
        {"CBIDateofInfo", {ColumnType::Text, 10}},        {"CBIDateof1stDel", {ColumnType::Text, 10}},
        {"CBIECOACode", {ColumnType::Text, 1}},           {"CBIComplianceCondition", {ColumnType::Text, 2}},
        {"CBIOrigChargeOffAmount", {ColumnType::Currency, 0}}, {"CBIPayHistoryProfile", {ColumnType::Text, 24}},
        {"CBIGenerationCode", {ColumnType::Text, 1}},     {"CBIConsumerInfoCode", {ColumnType::Text, 2}}};
    // Exactly these eight are added, so the new table has 122 + 8 = 130 columns, the count the
    // column table asserts in the last test.
    EXPECT_EQ(added, expected);
    EXPECT_EQ(old.size(), 122u);  // columns 1..114, 123..129 and CURRENCYSPARE1
}

TEST_F(StoreTool, DemoLoadsBackWithTheRightTypesAndTheListedFaults) {
    // Twelve accounts give contracts 10000 to 10011, with 10005 written as ab10005; the first six
    // carry the faults checked below and the other six must be sound.
    Result d = run({"demo", "--accounts", "12"});
    ASSERT_EQ(d.status, 0) << d.err;
    auto& e = engine(m_);

    auto cusfile = e.open("M:\\cusfile.mdb");
    auto rs = cusfile->openTable("Table1");
    std::map<std::string, std::map<std::string, Value>> byAccount;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        std::map<std::string, Value> row;
        for (const auto& c : accounts::customerColumns()) {
            Value v = rs->field(c.name);
            // Text and Memo may be null, each numeric type must come back as its own value kind,
            // Single and Double both as Double, and any other column type fails the test.
            switch (c.type) {
                case ColumnType::Text:
                case ColumnType::Memo:
                    EXPECT_TRUE(v.isNull() || v.isText()) << c.name;
                    break;
                case ColumnType::Currency: EXPECT_EQ(v.kind(), Value::Kind::Money) << c.name; break;
                case ColumnType::Double:
                case ColumnType::Single: EXPECT_EQ(v.kind(), Value::Kind::Double) << c.name; break;
                case ColumnType::Integer: EXPECT_EQ(v.kind(), Value::Kind::Integer) << c.name; break;
                default: ADD_FAILURE() << c.name;
            }
            row[std::string(c.name)] = v;
        }
        // Rows are keyed by contract text, so two rows sharing a contract would shrink the map
        // below the expected 12.
        byAccount[row["contract"].text()] = row;
    }
    ASSERT_EQ(byAccount.size(), 12u);

    // The faults the help lists, and nothing else wrong in the sound accounts.
    EXPECT_TRUE(byAccount["10000"]["lastname"].isNull());
    EXPECT_EQ(byAccount["10001"]["pchdate"], Value("13/45/2005"));
    EXPECT_EQ(byAccount["10002"]["prompaydate"], Value("2/30/2005 x"));
    EXPECT_EQ(byAccount["10003"]["origduedate"], Value(""));
    EXPECT_EQ(byAccount["10004"]["lastname"], Value(" SMITH"));
    EXPECT_TRUE(byAccount.count("ab10005"));
    // Accounts 10006 to 10011 must have dates the locale recognises, each ten characters long, a
    // last name that does not start with a space, and tmon2 equal to 1.0.
    for (int i = 6; i < 12; ++i) {
        auto& row = byAccount[std::to_string(10000 + i)];
        for (const char* date : {"pchdate", "origduedate", "DoB"}) {
            ASSERT_TRUE(row[date].isText()) << i << date;
            EXPECT_TRUE(locale_.recognise(row[date].text())) << i << date;
            EXPECT_EQ(row[date].text().size(), 10u) << i << date;
        }
        EXPECT_NE(row["lastname"].text().front(), ' ');
        EXPECT_EQ(row["tmon2"], Value(1.0));
    }
    // After the switch to the NAME index the current row is expected to be 10000, the account
    // whose last name is null.
    rs->setIndex("NAME");
    EXPECT_EQ(rs->field("contract"), Value("10000"));  // the scan passes over the first row only

    // Nine insurance types, several rows each, all in the current month.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::map<int64_t, int> perType;
    auto insurance = e.open("M:\\insurance.mdb");
    auto ins = insurance->openTable("Table1");
    for (ins->moveFirst(); !ins->eof(); ins->moveNext()) {
        ++perType[ins->field("insurancetype").integer()];
        auto d = locale_.recognise(ins->field("dateinsured").text());
        ASSERT_TRUE(d);
        // tm_mon counts from 0 and tm_year from 1900, which is why 1 and 1900 are added before
        // comparing with the recognised date.
        EXPECT_EQ(d->month, tm.tm_mon + 1);
        EXPECT_EQ(d->year, tm.tm_year + 1900);
    }
    EXPECT_EQ(perType.size(), 9u);
    // Besides nine distinct types, each type must appear at least twice.
    for (auto& [type, n] : perType) EXPECT_GE(n, 2) << type;
    // Counts Table1's rows in one database; the count is taken before db goes out of scope at the
    // return.
    auto rows = [&](const std::string& file) {
        auto db = e.open("M:\\" + file);  // a record set lives only as long as its database
        return db->openTable("Table1")->recordCount();
    };
    EXPECT_GT(rows("detail.mdb"), 0);
    for (int i = 1; i <= 5; ++i) EXPECT_GT(rows("mail" + std::to_string(i) + ".mdb"), 0) << i;
}

TEST_F(StoreTool, CheckReportsMissingForeignAndUnreadableDatabasesAsDamaged) {
    ASSERT_EQ(run({"demo", m_.string(), "--accounts", "6"}).status, 0);
    // The first check must pass, so that the later failure can come only from the damage done
    // next.
    ASSERT_EQ(run({"check", m_.string()}).status, 0);
    // Three kinds of damage: stock.mdb removed, trans.mdb overwritten with plain text, and
    // cusfile.mdb truncated to half its size.
    fs::remove(m_ / "stock.mdb");
    std::ofstream(m_ / "trans.mdb", std::ios::trunc) << "not a database at all\r\n";
    fs::resize_file(m_ / "cusfile.mdb", fs::file_size(m_ / "cusfile.mdb") / 2);
    Result k = run({"check", m_.string()});
    EXPECT_NE(k.status, 0);
    for (const auto& f : kTwelve) {
        std::string line = lineOf(k.out, f);
        bool hurt = f == "stock.mdb" || f == "trans.mdb" || f == "cusfile.mdb";
        EXPECT_NE(line.find(hurt ? "damaged" : "sound"), std::string::npos) << line;
    }
    // A missing file counts as damaged, and its line must also say missing.
    EXPECT_NE(lineOf(k.out, "stock.mdb").find("missing"), std::string::npos);
}

// An index that no longer matches its table's rows leaves every row
// readable in table order; the check finds it all the same.
TEST_F(StoreTool, CheckFindsAnIndexThatDisagreesWithItsRows) {
    ASSERT_EQ(run({"demo", m_.string(), "--accounts", "30"}).status, 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open((m_ / "cusfile.mdb").c_str(), &db));
        // Two indexes of the table made to share one tree.
        const char* sql =
            "PRAGMA writable_schema=ON;"
            "UPDATE sqlite_master SET rootpage = (SELECT min(rootpage) FROM sqlite_master WHERE type='index' AND "
            "tbl_name='Table1') WHERE name = (SELECT name FROM sqlite_master WHERE type='index' AND "
            "tbl_name='Table1' ORDER BY rootpage DESC LIMIT 1);"
            "PRAGMA writable_schema=OFF;";
        // writable_schema allows editing sqlite_master directly; the update points the Table1
        // index with the highest root page at the tree of the one with the lowest, so that index's
        // entries no longer match the rows.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    Result k = run({"check", m_.string()});
    EXPECT_NE(k.status, 0);
    EXPECT_NE(lineOf(k.out, "cusfile.mdb").find("damaged"), std::string::npos) << k.out;
    // detail.mdb staying sound shows that check judges each file on its own.
    EXPECT_NE(lineOf(k.out, "detail.mdb").find("sound"), std::string::npos) << k.out;
}

TEST_F(StoreTool, UsageErrorsAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // in the output or the error output
    };
    // Status 2 marks a usage error and 0 a help request; says is searched in both streams
    // together, so a case does not fix which stream carries the text.
    const Case cases[] = {
        {{}, 2, "Usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"create", "--bogus"}, 2, "unknown option '--bogus'"},
        {{"check", "--before-credit-bureau"}, 2, "unknown option"},
        {{"demo", "--accounts", "5"}, 2, "--accounts"},
        {{"demo", "--accounts", "12x"}, 2, "--accounts"},
        {{"create", "a", "b"}, 2, "only one directory"},
        {{"--help"}, 0, "check [DIR]"},
        {{"demo", "--help"}, 0, "ab10005"},
        {{"import"}, 2, "needs the source folder"},
        {{"import", "a", "b", "c"}, 2, "only one directory"},
        {{"import", "a", "--before-credit-bureau"}, 2, "unknown option"},
        {{"create", "--replace"}, 2, "unknown option"},
        {{"import", "--help"}, 0, "--replace"},
    };
    // No case may leave m_ behind, including create with a bad option, so argument errors must be
    // caught before any directory is made.
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    EXPECT_FALSE(fs::exists(m_));  // nothing was made along the way
}

// The column table against the facts stated about the columns apart from
// the table itself.
TEST(CustomerColumns, RulesAgreeWithTheFileDescription) {
    const auto& cols = accounts::customerColumns();
    // The 130 entries are columns numbered 1 to 129 in order, followed by CURRENCYSPARE1, which is
    // never read.
    ASSERT_EQ(cols.size(), 130u);
    for (int i = 0; i < 129; ++i) EXPECT_EQ(cols[i].number, i + 1);
    EXPECT_EQ(cols.back().name, "CURRENCYSPARE1");
    EXPECT_EQ(cols.back().load, accounts::LoadRule::NotRead);

    // Each set gathers column numbers by a single property, so a whole group is compared at once
    // and any missing or extra member shows up in the failure.
    std::set<int> value, zero, bureau, late, filled;
    for (const auto& c : cols) {
        if (c.load == accounts::LoadRule::Value) value.insert(c.number);
        if (c.load == accounts::LoadRule::Zero) zero.insert(c.number);
        if (c.creditBureau) bureau.insert(c.number);
        if (c.lateCharge) late.insert(c.number);
        if (c.fill != accounts::FillRule::None) filled.insert(c.number);
    }
    // Columns whose missing value ends the load.
    std::set<int> expectValue = {1, 19, 20, 21, 24, 25, 26, 27, 28, 31, 39, 40, 43, 44, 48, 100, 119};
    // Columns 65 to 84 and 125 to 129 join the ones listed singly.
    for (int n = 65; n <= 84; ++n) expectValue.insert(n);
    for (int n = 125; n <= 129; ++n) expectValue.insert(n);
    EXPECT_EQ(value, expectValue);
    EXPECT_EQ(zero, (std::set<int>{106, 123, 124}));
    EXPECT_EQ(bureau, (std::set<int>{115, 116, 117, 118, 119, 120, 121, 122}));
    // All five late-charge columns also appear in expectValue.
    EXPECT_EQ(late, (std::set<int>{125, 126, 127, 128, 129}));
    // Fill rules cover 110 and every bureau column except 119, the only bureau column with the
    // Value load rule.
    EXPECT_EQ(filled, (std::set<int>{110, 115, 116, 117, 118, 120, 121, 122}));

    auto order = accounts::customerColumnsInLoadOrder();
    ASSERT_EQ(order.size(), cols.size());
    // Gives column n's position in load order, or order.size() when no column has that number.
    auto at = [&](int n) {
        return std::find_if(order.begin(), order.end(), [&](auto* c) { return c->number == n; }) - order.begin();
    };
    // Load order departs from numbering here: 98 comes right after 101, and 99 right after 97.
    EXPECT_EQ(at(98), at(101) + 1);
    EXPECT_EQ(at(99), at(97) + 1);

    // Both generation-code columns belong to one member; only the bureau one is read.
    auto* gen = accounts::findCustomerColumn("GENERATIONCODE");
    // The lookups succeed with one name in upper case and one in lower case, while the creation
    // test spells the column CBIGenerationCode.
    auto* cbiGen = accounts::findCustomerColumn("cbigenerationcode");
    ASSERT_TRUE(gen && cbiGen);
    // The plain column is stored one character wide but never read, while the bureau column is
    // read into the shared member and has store width 0.
    EXPECT_EQ(gen->load, accounts::LoadRule::NotRead);
    EXPECT_EQ(gen->storeWidth, 1);
    EXPECT_EQ(cbiGen->member, "generationcode");
    EXPECT_EQ(cbiGen->storeWidth, 0);
}

}  // namespace
