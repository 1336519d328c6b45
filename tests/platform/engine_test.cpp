// The database engine on real SQLite files: types, defaults, seeks,
// navigation, changes, statements and errors.
#include "engine_fixture.h"
#include "tests/support/raw_sqlite.h"

using namespace platform;
using namespace vtest;

namespace {

// Each test starts with Table1 created in a new cusfile.mdb and one record set on it with no
// current index. Until setIndex is called, rows come in table order.
class EngineTest : public EngineFixture {
protected:
    EngineTest() {
        db = createWith("M:\\cusfile.mdb", accountsTable());
        // The table was created as Table1 but is opened as table1; the tests rely on table names
        // matching without case.
        rs = db->openTable("table1");
    }

    // The sample rows, in table (rowid) order.
    void addSample() {
        // Fields are Values so that a row can carry Null (ZZ900's last name, due date and amount)
        // and texts that the engine has to convert.
        struct R {
            const char* contract;
            Value last, first, due, amount;
        };
        const R rows[] = {
            {"AB123", "Smith", "John", "01/03/2005", "12.5"},
            {"CD001", "smith", "Anna", "12/31/2004", "100"},
            {"AB125", "Jones", "Bob", "03/15/2005", "12.50"},
            {"ZZ900", Value(), "Zed", Value(), Value()},
            {"EF777", "Smith", "John", "1/3/05", "$7.25"},
            {"AA001", "Adams", Value(), "06/01/2004", "-3"},
            {"YY100", "Young", "Amy", "02/28/2005", "1,000"},
        };
        // Rows are written in this order, which NavigationInEachOrder expects when there is no
        // index. Dates and amounts come in several spellings (1/3/05, $7.25, 1,000) that must
        // convert into comparable values.
        for (const auto& r : rows) {
            rs->addNew();
            rs->setField("contract", r.contract);
            rs->setField("lastname", r.last);
            rs->setField("firstname", r.first);
            rs->setField("due", r.due);
            // A Null amount is not written, so ZZ900 keeps the column default of zero money. The
            // amount seeks and orders rely on this: it sorts between AA001's -3 and EF777's 7.25.
            if (!r.amount.isNull()) rs->setField("amount", r.amount);
            rs->update();
        }
    }

    std::shared_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(EngineTest, TypesWidthsAndConversions) {
    // Each case names one column and an input. It then gives either the value expected back or the
    // failure number expected when writing.
    struct Case {
        const char* column;
        Value in;
        Value out;        // what reads back (Null when a failure is expected)
        int failure = 0;  // expected failure number when writing
    };
    // Whole-number columns round half to even: 12.50 into b reads back 12, and 13.5 reads 14.
    // Money keeps four decimals, so 1.23456 reads back as 1.2346 and 0.1 as exactly 1000
    // ten-thousandths. Going over the range of b, i, l or s fails with 3349. Unparsable text,
    // including the empty text for a number or a date, fails with 3421.
    const Case cases[] = {
        {"contract", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"contract", "ABCDEFGHIJK", {}, 3163},
        {"contract", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // ten characters
        {"contract", 12345, "12345"},
        {"status", "AB", {}, 3163},
        {"note", std::string(5000, 'n'), std::string(5000, 'n')},
        {"b", 255, int64_t(255)},
        {"b", 256, {}, 3349},
        {"b", -1, {}, 3349},
        {"b", "12.50", int64_t(12)},  // rounds half to even
        {"b", 13.5, int64_t(14)},
        {"i", 32767, int64_t(32767)},
        {"i", -32768, int64_t(-32768)},
        {"i", 32768, {}, 3349},
        {"i", "12abc", {}, 3421},
        {"l", int64_t(2147483647), int64_t(2147483647)},
        {"l", 2147483648.0, {}, 3349},
        {"s", 0.5, 0.5},
        {"s", 1e300, {}, 3349},
        {"d", "12.50", 12.5},
        {"d", "$1,234.50", 1234.5},
        {"d", "12abc", {}, 3421},
        {"d", "", {}, 3421},
        {"d", Money::fromTenThousandths(123456), 12.3456},
        {"amount", "12.3456", Money::fromTenThousandths(123456)},
        {"amount", "1.23456", Money::fromTenThousandths(12346)},
        {"amount", 0.1, Money::fromTenThousandths(1000)},
        {"amount", 5, Money::fromTenThousandths(50000)},
        {"amount", "922337203685477.5807", Money::fromTenThousandths(INT64_MAX)},
        {"amount", "12abc", {}, 3421},
        {"due", "1/2/05", "01/02/2005"},
        {"due", "02/29/2004", "02/29/2004"},
        {"due", "02/29/2005", {}, 3421},
        {"due", "not a date", {}, 3421},
        {"due", "", {}, 3421},
        {"due", 38354.0, "01/02/2005"},
        {"flag", true, true},
        {"flag", "True", true},
        {"flag", 0, false},
        {"flag", -1, true},
    };
    // Each case is written field by field, then as a whole row (addRow),
    // which must convert and refuse alike.
    const auto& columns = rs->definition().columns;
    // n counts across both passes, so each key R0, R1 and so on is used once. The row of each case
    // is deleted again anyway.
    int n = 0;
    // The first pass writes field by field, the second through addRow, so each conversion and each
    // refusal is checked on both routes.
    for (bool wholeRow : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " case " + std::to_string(n) + (wholeRow ? " (addRow)" : ""));
        std::string key = "R" + std::to_string(n++);
        int got = 0;
        if (wholeRow) {
            // There is one slot per column in definition order. Slots left Null take the column
            // defaults, as AddRowWritesWholeRowsInColumnOrder shows.
            std::vector<Value> row(columns.size());
            for (size_t i = 0; i < columns.size(); ++i) {
                // For a contract case the next line overwrites the key with the case's input,
                // because both name the same column.
                if (columns[i].name == "contract") row[i] = key;
                if (columns[i].name == c.column) row[i] = c.in;
            }
            got = vtest::failureOf([&] { rs->addRow(row); });
            // Whether addRow succeeds or is refused, it must leave no edit pending.
            EXPECT_EQ(EditMode::None, rs->editMode());
        } else {
            rs->addNew();
            rs->setField("contract", key);
            // The failure may come from setField or from update; the case fixes only its number.
            got = vtest::failureOf([&] {
                rs->setField(c.column, c.in);
                rs->update();
            });
        }
        EXPECT_EQ(c.failure, got);
        // A refused field-by-field row is still in Add mode and must be cancelled before the next
        // addNew. addRow leaves nothing to cancel.
        if (got) {
            if (!wholeRow) rs->cancelUpdate();
            continue;
        }
        rs->setIndex("contract");
        // A contract case is found by its converted value: the integer 12345 is sought as the text
        // 12345. Every other case is found by its R key.
        rs->seek(SeekOp::Equal, {std::string(c.column) == "contract" ? c.out : Value(key)});
        ASSERT_FALSE(rs->noMatch());
        EXPECT_EQ(c.out, rs->field(c.column));
        // Deleting each row keeps the table empty between cases, so the final count can only be
        // zero if refused rows were never written.
        rs->deleteRecord();
    }
    EXPECT_EQ(0, rs->recordCount());  // refused rows were never written
}

// Whole rows as an import writes them: Nulls leave the defaults and the
// counter's numbering, a given counter is kept, texts of one row do not leak
// into the next, and a refused row leaves nothing behind.
TEST_F(EngineTest, AddRowWritesWholeRowsInColumnOrder) {
    // A counter, a unique text, an integer with default 1 and two columns without defaults let one
    // table show numbering, defaults and refusals through addRow alone.
    TableDef t;
    t.name = "Lines";
    t.columns = {{"id", ColumnType::Counter, 0, {}},
                 {"name", ColumnType::Text, 10, {}},
                 {"qty", ColumnType::Integer, 0, Value(1)},
                 {"price", ColumnType::Currency, 0, {}},
                 {"note", ColumnType::Memo, 0, {}}};
    // LineName compares without case, as the contract index does, so FIRST collides with first.
    t.indexes = {{"LineName", {"name"}, true}};
    db->createTable(t);
    auto lines = db->openTable("lines");
    Money price = Money::fromTenThousandths(922337203685477LL);
    lines->addRow({Value(), "first", Value(), price, std::string(3000, 'x')});
    // A given counter of 10 is kept and moves the numbering on: the next Null counter gets 11.
    lines->addRow({int64_t(10), "second", 5, Value(), "short"});
    lines->addRow({Value(), "third", Value(), Value(), Value()});
    // Refused rows leave nothing behind and use up no counter values: fourth still gets 12 after
    // third's 11.
    EXPECT_EQ(kDuplicateKey, vtest::failureOf([&] { lines->addRow({Value(), "FIRST", Value(), Value(), Value()}); }));
    EXPECT_EQ(3163, vtest::failureOf([&] { lines->addRow({Value(), "far too long", Value(), Value(), Value()}); }));
    // Two values for a five-column table are refused outright, before anything is written.
    EXPECT_EQ(kInvalidArgument, vtest::failureOf([&] { lines->addRow({Value(), "fourth"}); }));
    // After three refusals in a row, no edit is pending.
    EXPECT_EQ(EditMode::None, lines->editMode());
    lines->addRow({Value(), "fourth", Value(), Value(), Value()});

    struct Row {
        int64_t id;
        const char* name;
        int64_t qty;
        Value price, note;
    };
    // A qty given as Null reads back as the default 1; price and note have no default, so Null
    // stays Null.
    const Row expected[] = {{1, "first", 1, price, std::string(3000, 'x')},
                            {10, "second", 5, Value(), "short"},
                            {11, "third", 1, Value(), Value()},
                            {12, "fourth", 1, Value(), Value()}};
    // There is no index, so this walk follows table order, the order of the addRow calls.
    lines->moveFirst();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(lines->eof());
        EXPECT_EQ(Value(e.id), lines->field("id"));
        EXPECT_EQ(Value(e.name), lines->field("name"));
        EXPECT_EQ(Value(e.qty), lines->field("qty"));
        EXPECT_EQ(e.price, lines->field("price"));
        EXPECT_EQ(e.note, lines->field("note"));
        lines->moveNext();
    }
    EXPECT_TRUE(lines->eof());
}

TEST_F(EngineTest, MoneyStaysExactThroughTheFile) {
    // Ten amounts of 0.1 must add up to exactly one. A binary floating-point sum of ten 0.1 values
    // does not reach exactly 1.
    for (int k = 0; k < 10; ++k) add(*rs, {{"contract", "M" + std::to_string(k)}, {"amount", "0.1"}});
    // The database is closed and reopened, so the amounts are read through a new handle of the
    // file.
    db->close();
    db = engine->open("M:\\cusfile.mdb");
    // TABLE1 in capitals matches the table as well.
    rs = db->openTable("TABLE1");
    Money sum;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) sum += rs->field("amount").money();
    EXPECT_EQ(Money::fromWhole(1), sum);
}

TEST_F(EngineTest, BinaryColumnsKeepBytesExactly) {
    TableDef t;
    t.name = "Pictures";
    // picture has no width and takes 300000 bytes. tag holds at most 4 bytes, so five bytes fail
    // with 3163.
    t.columns = {{"id", ColumnType::Counter, 0, {}},
                 {"picture", ColumnType::Binary, 0, {}},
                 {"tag", ColumnType::Binary, 4, {}}};
    db->createTable(t);
    auto pics = db->openTable("pictures");
    // NUL, 0xFF and bytes that are no UTF-8 must come back unchanged.
    std::string bytes("\x00\xff\xfe\x80GIF89a\x00\r\n", 13);
    std::string big(300000, '\0');
    // The pattern is i*7 mod 256. Because 7 and 256 share no factor, every run of 256 bytes holds
    // each byte value once (i=37 gives 3), including NUL.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 256);
    // This row is given id 7. The next row leaves id out and is numbered 8.
    add(*pics, {{"id", Value(7)}, {"picture", Value(Bytes{bytes})}, {"tag", Value(Bytes{"\x01\x02"})}});
    add(*pics, {{"picture", Value(Bytes{big})}, {"tag", Value(Bytes{})}});
    pics->addNew();
    // Each refusal keeps the new row in Add mode, so the single cancelUpdate below discards it.
    EXPECT_FAILURE(3163, pics->setField("tag", Value(Bytes{"12345"})));
    // A Binary column accepts only bytes: text and numbers are not converted into it.
    EXPECT_FAILURE(3421, pics->setField("picture", "text is not bytes"));
    EXPECT_FAILURE(3421, pics->setField("picture", 5));
    pics->cancelUpdate();
    // The definition and the bytes checked below are read after reopening the file.
    db->close();

    db = engine->open("M:\\cusfile.mdb");
    TableDef def = db->tableDefinition("Pictures");
    EXPECT_EQ(ColumnType::Binary, def.column("picture")->type);
    EXPECT_EQ(0, def.column("picture")->size);
    EXPECT_EQ(ColumnType::Binary, def.column("tag")->type);
    EXPECT_EQ(4, def.column("tag")->size);
    pics = db->openTable("Pictures");
    pics->moveFirst();
    EXPECT_EQ(Value(7), pics->field("id"));  // a new row may be given its counter
    EXPECT_EQ(Value(Bytes{bytes}), pics->field("picture"));
    EXPECT_EQ(Value(Bytes{"\x01\x02"}), pics->field("tag"));
    // A Binary value has no text form, so toText fails with 13 instead of converting.
    EXPECT_FAILURE(13, (void)pics->field("picture").toText());
    pics->moveNext();
    EXPECT_EQ(Value(8), pics->field("id"));
    EXPECT_EQ(Value(Bytes{big}), pics->field("picture"));
    EXPECT_EQ(Value(Bytes{}), pics->field("tag"));  // no bytes is a value, not Null
    pics->edit();
    EXPECT_FAILURE(3164, pics->setField("id", 9));  // an existing row's counter never changes
    pics->cancelUpdate();
    // Every record set and the database are released before closeAll and repair, because a repair
    // is refused while the file is open anywhere, as the concurrency tests show.
    pics.reset();
    rs.reset();
    db->close();

    // A repair carries the bytes over too.
    engine->closeAll();
    engine->repair("M:\\cusfile.mdb");
    db = engine->open("M:\\cusfile.mdb");
    pics = db->openTable("Pictures");
    pics->moveLast();
    EXPECT_EQ(Value(Bytes{big}), pics->field("picture"));
}

// A database built whole before anyone uses it: the same file, a refused
// row inside a transaction undoes only itself.
TEST_F(EngineTest, UnsyncedDatabaseIsBuiltLikeAnyOther) {
    // createUnsynced makes a new file like create, and it also fails with 3204 once the file
    // exists.
    auto built = engine->createUnsynced("M:\\built.mdb");
    built->createTable(accountsTable());
    auto t = built->openTable("Table1");
    built->beginTrans();
    add(*t, {{"contract", "A1"}, {"amount", "1.25"}});
    // a1 duplicates A1 without case and is refused inside the transaction. The row stays in Add
    // mode until cancelled, while A1 and the later B2 are both committed, giving a count of 2.
    EXPECT_FAILURE(3022, add(*t, {{"contract", "a1"}}));
    t->cancelUpdate();
    add(*t, {{"contract", "B2"}});
    built->commitTrans();
    t.reset();
    built->close();
    EXPECT_FAILURE(3204, engine->createUnsynced("M:\\built.mdb"));

    auto db2 = engine->open("M:\\built.mdb");
    auto rs2 = db2->openTable("table1");
    EXPECT_EQ(2, rs2->recordCount());
    rs2->setIndex("contract");
    rs2->seek(SeekOp::Equal, {Value("A1")});
    ASSERT_FALSE(rs2->noMatch());
    // The amount 1.25 written in the transaction reads back as exact money, 12500 ten-thousandths.
    EXPECT_EQ(Value(Money::fromTenThousandths(12500)), rs2->field("amount"));
}

// Indexes made over rows already there: the rows breaking a unique one are
// set apart as a repair sets them apart, the first of each key stays.
TEST_F(EngineTest, IndexesMadeLaterSetApartRowsBreakingUniqueness) {
    TableDef t;
    t.name = "Sales";
    t.columns = {{"sku", ColumnType::Text, 10, {}}, {"qty", ColumnType::Long, 0, {}}};
    db->createTable(t);
    // The sku values collide without case, A with a and b with B, so a unique index on sku has two
    // conflicting rows.
    auto sales = db->openTable("sales");
    for (auto [sku, qty] : std::vector<std::pair<const char*, int>>{{"A", 1}, {"b", 2}, {"a", 3}, {"B", 4}, {"C", 5}})
        add(*sales, {{"sku", sku}, {"qty", qty}});
    std::vector<std::string> notes;
    EXPECT_EQ(2, db->createIndexes("SALES", {{"bySku", {"sku"}, true}, {"byQty", {"qty"}, false}}, notes));
    // Exactly one note is written, and it names the table that received the rows set aside.
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("they are kept in table Sales_conflicts")) << notes[0];
    sales = db->openTable("Sales");
    // Five rows less the two set apart leaves three: A, b and C, the first of each key in table
    // order.
    EXPECT_EQ(3, sales->recordCount());
    sales->setIndex("bySku");
    sales->seek(SeekOp::Equal, {Value("B")});
    ASSERT_FALSE(sales->noMatch());
    EXPECT_EQ(Value(static_cast<int64_t>(2)), sales->field("qty"));  // the first "b" stayed
    // The two rows set apart, a and B, now live in Sales_conflicts.
    EXPECT_EQ(2, db->openTable("Sales_conflicts")->recordCount());
    EXPECT_FAILURE(3284, db->createIndexes("Sales", {{"contract", {"qty"}, false}}, notes));  // Table1's name
    // Indexes for a table that does not exist fail with 3078.
    EXPECT_FAILURE(3078, db->createIndexes("Nowhere", {{"x", {"qty"}, false}}, notes));
}

TEST_F(EngineTest, DefaultsForNewRowsAndNullVersusEmpty) {
    rs->addNew();
    EXPECT_EQ(EditMode::Add, rs->editMode());
    EXPECT_EQ(Value(Money()), rs->field("amount"));  // defaults show in the new row at once
    rs->setField("contract", "N1");
    // The empty text given here is kept apart from Null, unlike lastname, which is never set.
    rs->setField("firstname", "");
    rs->update();
    rs->moveFirst();
    EXPECT_EQ(Value(Money()), rs->field("amount"));
    EXPECT_EQ(Value(0.0), rs->field("d"));
    EXPECT_EQ(Value(false), rs->field("flag"));
    EXPECT_EQ(Value("A"), rs->field("Status"));
    EXPECT_EQ(Value("01/01/1900"), rs->field("opened"));
    EXPECT_TRUE(rs->field("lastname").isNull());   // no value
    EXPECT_TRUE(rs->field("due").isNull());
    EXPECT_TRUE(rs->field("note").isNull());
    EXPECT_EQ(Value(""), rs->field("firstname"));  // the empty text is a value
    EXPECT_FALSE(rs->field("firstname").isNull());
    rs->edit();
    // Setting Null overrides a default. After the update, amount is Null although the row started
    // with zero money.
    rs->setField("firstname", Value());
    rs->setField("amount", Value());
    rs->update();
    EXPECT_TRUE(rs->field("firstname").isNull());
    EXPECT_TRUE(rs->field("amount").isNull());
    // The declared defaults are part of the definition.
    TableDef def = db->tableDefinition("table1");
    EXPECT_EQ(Value("A"), def.column("STATUS")->defaultValue);
}

TEST_F(EngineTest, SeekWithEachComparison) {
    addSample();
    struct Case {
        const char* index;
        const char* op;
        std::vector<Value> keys;
        const char* found;  // "" for no match
    };
    // Text keys match without case. A single key on NAME compares only the last name, so = SMITH
    // finds CD001 (smith, Anna), which sorts before AB123 (Smith, John). Among equal keys, < stops
    // before the first of them and <= stops at the last: the two Smith/John rows are AB123 and
    // then EF777, so <= gives EF777. Null sorts first, so < Adams gives ZZ900. The amounts 12.50
    // and 12.5 are the same money.
    const Case cases[] = {
        {"contract", "=", {"ab123"}, "AB123"},          {"contract", "=", {"AB124"}, ""},
        {"contract", "<", {"AB124"}, "AB123"},          {"contract", "<=", {"ab125"}, "AB125"},
        {"contract", ">", {"AB125"}, "CD001"},          {"contract", ">=", {"ab124"}, "AB125"},
        {"contract", "<", {"AA001"}, ""},               {"contract", ">", {"zz900"}, ""},
        {"NAME", "=", {"smith", "john"}, "AB123"},      {"NAME", "=", {"SMITH"}, "CD001"},
        {"NAME", ">=", {"Smith", "B"}, "AB123"},        {"NAME", ">", {"Smith", "John"}, "YY100"},
        {"NAME", ">", {"Smith"}, "YY100"},              {"NAME", "<", {"Smith", "John"}, "CD001"},
        {"NAME", "<=", {"Smith", "John"}, "EF777"},     {"NAME", "<=", {"smith"}, "EF777"},
        {"NAME", "<", {"Smith"}, "AB125"},              {"NAME", "<", {"Adams"}, "ZZ900"},
        {"NAME", "<", {"Adams", "A"}, "AA001"},         {"NAME", "=", {"Brown"}, ""},
        {"NAME", ">=", {"Brown"}, "AB125"},             {"NAME", ">", {"Young"}, ""},
        {"NAME", "<=", {"A"}, "ZZ900"},                 {"name", ">=", {"Jones", "Bob"}, "AB125"},
        {"due", "=", {"01/03/2005"}, "AB123"},          {"due", ">=", {"01/02/2005"}, "AB123"},
        {"due", "<=", {"01/02/2005"}, "CD001"},         {"due", "=", {"01/02/2005"}, ""},
        {"due", ">", {"1/3/05"}, "YY100"},              {"due", "<", {"01/03/2005"}, "CD001"},
        {"due", "<=", {"01/03/2005"}, "EF777"},         {"DUE", "<", {"06/01/2004"}, "ZZ900"},
        {"amount", "=", {"12.50"}, "AB123"},            {"amount", "=", {12.5}, "AB123"},
        {"amount", ">", {12.5}, "CD001"},               {"amount", "<", {Value(Money())}, "AA001"},
        {"amount", ">=", {"$7.25"}, "EF777"},           {"amount", "<=", {12.4999}, "EF777"},
        {"amount", "<=", {"-3.0001"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.op + " " + c.keys[0].toText());
        rs->setIndex(c.index);
        // parseSeekOp turns the operator text into a SeekOp; text it does not know, such as ==,
        // fails with 3001.
        rs->seek(parseSeekOp(c.op), c.keys);
        // An empty expected contract means no match. After a failed seek there is no current row,
        // and reading a field fails with 3021.
        EXPECT_EQ(*c.found == 0, rs->noMatch());
        if (*c.found) {
            EXPECT_EQ(c.found, rs->field("contract").toText());
        } else {
            EXPECT_FAILURE(3021, rs->field("contract"));
        }
    }
    // A seek positions within the index: the next row follows in its order.
    rs->setIndex("NAME");
    // Both keys match AB123, the first of the two Smith/John rows. Moving next gives EF777, the
    // next row in index order rather than in table order.
    rs->seek(SeekOp::Equal, {"SMITH", "JOHN"});
    rs->moveNext();
    EXPECT_EQ("EF777", rs->field("contract").toText());
    // After a failed seek there is no row to move on from.
    rs->seek(SeekOp::Equal, {"nobody"});
    EXPECT_FAILURE(3021, rs->moveNext());
    // A text key on a date index that is not a date.
    rs->setIndex("due");
    // A seek key is converted to the index column's type, and a date index refuses a text that is
    // not a date.
    EXPECT_FAILURE(3421, rs->seek(SeekOp::Equal, {"soon"}));
    // More keys than the index has.
    EXPECT_FAILURE(3001, rs->seek(SeekOp::Equal, {"01/03/2005", "x"}));
    EXPECT_FAILURE(3001, parseSeekOp("=="));
}

TEST_F(EngineTest, SeekNeedsAnIndex) {
    addSample();
    // A new record set has no current index, so seek fails before looking at its keys.
    EXPECT_FAILURE_TEXT(3019, "Operation invalid without a current index.", rs->seek(SeekOp::Equal, {"AB123"}));
    EXPECT_FAILURE(3800, rs->setIndex("nosuch"));
    rs->setIndex("CONTRACT");  // index names ignore case
    // index() reports the name as it was defined, not as it was given.
    EXPECT_EQ("contract", rs->index());
    // An empty name drops the current index and returns to table order, after which seek is
    // refused again.
    rs->setIndex("");
    EXPECT_FAILURE(3019, rs->seek(SeekOp::Equal, {"AB123"}));
}

TEST_F(EngineTest, NavigationInEachOrder) {
    addSample();
    struct Case {
        const char* index;
        Strings order;
    };
    // The empty index is table order, the order addSample wrote. Null last names, dates and
    // amounts sort first (ZZ900), except that AA001's -3 sorts below ZZ900's zero amount. Equal
    // NAME keys keep table order, AB123 before EF777.
    const Case cases[] = {
        {"", {"AB123", "CD001", "AB125", "ZZ900", "EF777", "AA001", "YY100"}},
        {"contract", {"AA001", "AB123", "AB125", "CD001", "EF777", "YY100", "ZZ900"}},
        {"NAME", {"ZZ900", "AA001", "AB125", "CD001", "AB123", "EF777", "YY100"}},
        {"due", {"ZZ900", "AA001", "CD001", "AB123", "EF777", "YY100", "AB125"}},
        {"amount", {"AA001", "ZZ900", "EF777", "AB123", "AB125", "CD001", "YY100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        rs->setIndex(c.index);
        EXPECT_EQ(c.order, walk(*rs));
        EXPECT_TRUE(rs->eof());
        EXPECT_FALSE(rs->bof());
        // Past the end, both moving on and reading fail with 3021, but moving back still works.
        EXPECT_FAILURE(3021, rs->moveNext());
        EXPECT_FAILURE(3021, rs->field("contract"));
        rs->movePrevious();  // from the end back onto the last row
        EXPECT_EQ(c.order.back(), rs->field("contract").toText());
        Strings back(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(back, walkBack(*rs));
        // After walkBack the record set is before the first row; one more step back fails, and
        // moveNext returns to the first row.
        EXPECT_TRUE(rs->bof());
        EXPECT_FAILURE(3021, rs->movePrevious());
        rs->moveNext();  // from the start onto the first row
        EXPECT_EQ(c.order.front(), rs->field("contract").toText());
        rs->moveLast();
        EXPECT_EQ(c.order.back(), rs->field("contract").toText());
    }
}

// An index whose key holds a unique index's columns orders rows as any
// other: equal last names by account number, a Null name first, both ways.
TEST_F(EngineTest, NavigationInAnIndexHoldingAUniqueKey) {
    addSample();
    std::vector<std::string> notes;
    // NAMEC orders by last name and then by contract, so the Smiths come AB123, CD001, EF777.
    // Under NAME, CD001 comes first among them because Anna sorts before John.
    db->createIndexes("Table1", {{"NAMEC", {"lastname", "contract"}, false}}, notes);
    auto named = db->openTable("table1");
    named->setIndex("NAMEC");
    const Strings order = {"ZZ900", "AA001", "AB125", "AB123", "CD001", "EF777", "YY100"};
    EXPECT_EQ(order, walk(*named));
    EXPECT_EQ(Strings(order.rbegin(), order.rend()), walkBack(*named));
}

TEST_F(EngineTest, EmptyTableAndRecordCount) {
    // On an empty table bof and eof are both true, and every operation on a current row fails with
    // 3021.
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(0, rs->recordCount());
    EXPECT_FAILURE(3021, rs->field("contract"));
    EXPECT_FAILURE(3021, rs->moveNext());
    EXPECT_FAILURE(3021, rs->edit());
    EXPECT_FAILURE(3021, rs->deleteRecord());
    add(*rs, {{"contract", "ONE"}});
    EXPECT_EQ(1, rs->recordCount());
    rs->moveNext();  // the new row is reached from the start
    EXPECT_EQ("ONE", rs->field("contract").toText());
    // The seven sample rows plus ONE make 8.
    addSample();
    EXPECT_EQ(8, rs->recordCount());
}

TEST_F(EngineTest, AddEditUpdateCancelDelete) {
    addSample();
    rs->setIndex("contract");
    rs->seek(SeekOp::Equal, {"AB125"});
    // Adding leaves the current row where it was.
    add(*rs, {{"contract", "AB124"}});
    EXPECT_EQ("AB125", rs->field("contract").toText());
    // AB124 took its place just before AB125 in the contract order, so one step back reaches it.
    rs->movePrevious();
    EXPECT_EQ("AB124", rs->field("contract").toText());

    // Cancel drops the change.
    rs->edit();
    EXPECT_EQ(EditMode::Edit, rs->editMode());
    rs->setField("lastname", "Changed");
    EXPECT_EQ(Value("Changed"), rs->field("lastname"));  // the edit buffer shows it
    rs->cancelUpdate();
    EXPECT_EQ(EditMode::None, rs->editMode());
    // AB124's last name was never set, so after the cancel it is Null again.
    EXPECT_TRUE(rs->field("lastname").isNull());
    // With no edit pending, both update and setField fail with 3020.
    EXPECT_FAILURE(3020, rs->update());
    EXPECT_FAILURE(3020, rs->setField("lastname", "x"));

    // Update commits; the row keeps being current at its new place in the order.
    rs->edit();
    rs->setField("contract", "ZZ999");
    rs->update();
    EXPECT_EQ("ZZ999", rs->field("contract").toText());
    rs->moveNext();  // it is now the last one
    EXPECT_TRUE(rs->eof());
    rs->moveLast();
    EXPECT_EQ("ZZ999", rs->field("contract").toText());

    // Delete, then move next: the following row.
    rs->seek(SeekOp::Equal, {"AB125"});
    rs->deleteRecord();
    // The deleted row can no longer be read (3167), but moving still starts from where it stood.
    EXPECT_FAILURE(3167, rs->field("contract"));
    rs->moveNext();
    EXPECT_EQ("CD001", rs->field("contract").toText());
    // Deleting the last row leaves the end.
    rs->moveLast();
    // The last row in contract order is ZZ999, the renamed AB124.
    rs->deleteRecord();
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // Delete, then move previous: the row before.
    rs->seek(SeekOp::Equal, {"CD001"});
    rs->deleteRecord();
    rs->movePrevious();
    EXPECT_EQ("AB123", rs->field("contract").toText());
    // Of the eight rows there were, AB125, ZZ999 and CD001 are gone, leaving five.
    EXPECT_EQ(Strings({"AA001", "AB123", "EF777", "YY100", "ZZ900"}), walk(*rs));
    EXPECT_EQ(5, rs->recordCount());

    // Deleting every row leaves an empty table.
    rs->moveFirst();
    // Each step deletes the current row and then moves to the one after it, so the loop empties
    // the table.
    while (!rs->eof()) {
        rs->deleteRecord();
        rs->moveNext();
    }
    rs->moveFirst();
    // An empty table has bof and eof at once.
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(0, rs->recordCount());
}

TEST_F(EngineTest, UniqueIndexComparesTextWithoutCase) {
    add(*rs, {{"contract", "AB123"}});
    rs->addNew();
    rs->setField("contract", "ab123");
    // ab123 collides with AB123 because the unique contract index compares without case.
    EXPECT_FAILURE(3022, rs->update());
    EXPECT_EQ(EditMode::Add, rs->editMode());  // the new row can still be corrected
    rs->setField("contract", "ab124");
    rs->update();
    EXPECT_EQ(2, rs->recordCount());
    // An edit that would duplicate is refused and changes nothing.
    rs->setIndex("contract");
    rs->seek(SeekOp::Equal, {"AB124"});
    rs->edit();
    rs->setField("contract", "AB123");
    EXPECT_FAILURE(3022, rs->update());
    rs->cancelUpdate();
    EXPECT_EQ(Strings({"AB123", "ab124"}), walk(*rs));
    // Several rows without a key are allowed.
    add(*rs, {{"lastname", "x"}});
    add(*rs, {{"lastname", "y"}});
    EXPECT_EQ(4, rs->recordCount());
}

TEST_F(EngineTest, ErrorsCarryTheEnginesNumbersAndTexts) {
    EXPECT_FAILURE_TEXT(3024, "Could not find file 'M:\\trans.mdb'.", engine->open("M:\\trans.mdb"));
    // A file holding text is not a database: opening it fails with 3343, and so does an empty
    // file.
    writeBytes(dir / "x.mdb", "Company,Address\r\nnot a database\r\n");
    EXPECT_FAILURE_TEXT(3343, "Unrecognized database format 'M:\\x.mdb'.", engine->open("M:\\x.mdb"));
    writeBytes(dir / "empty.mdb", "");
    EXPECT_FAILURE(3343, engine->open("M:\\empty.mdb"));
    // create is refused for CUSFILE.MDB as well, so the existing cusfile.mdb is found without
    // regard to case.
    EXPECT_FAILURE(3204, engine->create("M:\\CUSFILE.MDB"));
    EXPECT_FAILURE_TEXT(3204, "Database already exists.", engine->create("M:\\cusfile.mdb"));
    // A path that leaves the drive through .. is refused with 64.
    EXPECT_FAILURE(64, engine->open("M:\\..\\cusfile.mdb"));
    EXPECT_FAILURE(3078, db->openTable("table2"));
    add(*rs, {{"contract", "A"}});
    rs->moveFirst();
    EXPECT_FAILURE_TEXT(3265, "Item not found in this collection.", rs->field("nosuch"));
    rs->edit();
    EXPECT_FAILURE(3265, rs->setField("nosuch", "x"));
    rs->cancelUpdate();
    EXPECT_EQ(Value("A"), rs->field("CONTRACT"));  // column names ignore case
    // LastName matches the existing lastname column without case, so adding it fails with 3380.
    EXPECT_FAILURE(3380, db->execute("ALTER TABLE table1 add column LastName text (5)"));
    // execute takes only ALTER TABLE statements. Every other statement, including an empty or
    // blank one, fails with 3129.
    for (const char* bad : {"DROP TABLE table1", "SELECT * FROM table1", "", "   ", "DELETE FROM table1",
                            "UPDATE table1 SET contract='x'"}) {
        SCOPED_TRACE(bad);
        EXPECT_FAILURE(3129, db->execute(bad));
    }
    // Each malformed or unsupported ALTER TABLE statement must fail, with whatever number.
    for (const char* bad : {"ALTER TABLE table1", "ALTER TABLE table1 add column c1",
                            "ALTER TABLE table1 add column c1 text (10", "ALTER TABLE table1 add column c1 widget",
                            "ALTER TABLE table1 add column c1 text (10) extra", "ALTER TABLE table1 drop column b"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(0, failureOf([&] { db->execute(bad); }));
    }
    EXPECT_FAILURE(3078, db->execute("ALTER TABLE table9 add column c1 text (10)"));
    // None of the refused statements changed the table's columns.
    EXPECT_EQ(accountsTable().columns.size(), db->tableDefinition("table1").columns.size());
    // Index names are kept once per database.
    TableDef other;
    other.name = "Other";
    other.columns = {{"x", ColumnType::Long, 0, {}}};
    // Table1 already uses the index name contract, here in another case and for another table.
    // Index names are unique per database, so Other is refused and only Table1 remains.
    other.indexes = {{"CONTRACT", {"x"}, false}};
    EXPECT_FAILURE(3284, db->createTable(other));
    EXPECT_EQ(std::vector<std::string>{"Table1"}, db->tableNames());
    // A closed record set, a closed database and its record sets refuse further use.
    auto second = db->openTable("table1");
    // Closing one record set leaves the others of the same database working. Closing the database
    // stops all of them and the database itself.
    second->close();
    EXPECT_FAILURE(3420, second->moveFirst());
    EXPECT_FAILURE(3420, second->field("contract"));
    EXPECT_EQ(Value("A"), rs->field("contract"));
    db->close();
    EXPECT_FAILURE(3420, rs->moveFirst());
    EXPECT_FAILURE(3420, db->openTable("table1"));
}

TEST_F(EngineTest, AlterTableAddsColumnsOfEachType) {
    add(*rs, {{"contract", "OLD1"}});
    add(*rs, {{"contract", "OLD2"}});
    struct Case {
        const char* statement;
        const char* column;
        ColumnType type;
        int size;
    };
    // Keywords match without case and with any spacing. Text without a width gets 255, and date
    // means datetime. longbinary is Binary without a width, while binary (16) has width 16. Square
    // brackets quote a name with a blank, and a trailing semicolon is accepted.
    const Case cases[] = {
        {"ALTER TABLE table1 add column CBIDateofInfo text (10) ", "CBIDateofInfo", ColumnType::Text, 10},
        {"alter table TABLE1 ADD COLUMN CBIECOACode TEXT(1)", "CBIECOACode", ColumnType::Text, 1},
        {"  ALTER \t TABLE   table1\n add   column   CBIOrigChargeOffAmount   currency  ", "CBIOrigChargeOffAmount",
         ColumnType::Currency, 0},
        {"ALTER TABLE table1 add column t2 text", "t2", ColumnType::Text, 255},
        {"ALTER TABLE table1 add column m1 memo", "m1", ColumnType::Memo, 0},
        {"ALTER TABLE table1 add column b1 byte", "b1", ColumnType::Byte, 0},
        {"ALTER TABLE table1 add column i1 integer", "i1", ColumnType::Integer, 0},
        {"ALTER TABLE table1 add column l1 long", "l1", ColumnType::Long, 0},
        {"ALTER TABLE table1 add column s1 single", "s1", ColumnType::Single, 0},
        {"ALTER TABLE table1 add column d1 double", "d1", ColumnType::Double, 0},
        {"ALTER TABLE table1 add column dt1 datetime", "dt1", ColumnType::DateTime, 0},
        {"ALTER TABLE table1 add column dt2 date", "dt2", ColumnType::DateTime, 0},
        {"ALTER TABLE table1 add column y1 yesno", "y1", ColumnType::YesNo, 0},
        {"ALTER TABLE table1 add column [with blank] text (3);", "with blank", ColumnType::Text, 3},
        {"ALTER TABLE table1 add column pic longbinary", "pic", ColumnType::Binary, 0},
        {"ALTER TABLE table1 add column guid binary (16)", "guid", ColumnType::Binary, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        db->execute(c.statement);
        TableDef def = db->tableDefinition("table1");
        const ColumnDef* col = def.column(c.column);
        ASSERT_TRUE(col);
        EXPECT_EQ(c.column, col->name);
        EXPECT_EQ(c.type, col->type);
        // Widths are checked only for text and binary, the types that carry a size.
        if (c.type == ColumnType::Text || c.type == ColumnType::Binary) {
            EXPECT_EQ(c.size, col->size);
        }
        // A column added by statement has no default, so existing rows read Null in it.
        EXPECT_TRUE(col->defaultValue.isNull());
    }
    // A record set opened afterwards sees the columns; old rows hold no value.
    auto fresh = db->openTable("table1");
    for (fresh->moveFirst(); !fresh->eof(); fresh->moveNext()) {
        for (const auto& c : cases) EXPECT_TRUE(fresh->field(c.column).isNull()) << c.column;
    }
    fresh->moveFirst();
    fresh->edit();
    // The new text column is 10 wide, and 01/01/20055 has 11 characters, so it fails with 3163.
    EXPECT_FAILURE(3163, fresh->setField("CBIDateofInfo", "01/01/20055"));
    fresh->setField("CBIDateofInfo", "01/01/2005");
    // The column name matches in lower case, and the text 12.34 is stored as money, 123400
    // ten-thousandths.
    fresh->setField("cbiorigchargeoffamount", "12.34");
    fresh->update();
    EXPECT_EQ(Value("01/01/2005"), fresh->field("CBIDATEOFINFO"));
    EXPECT_EQ(Value(Money::fromTenThousandths(123400)), fresh->field("CBIOrigChargeOffAmount"));
    // Reopened from the file, the columns are still there with their types.
    db->close();
    db = engine->open("M:\\cusfile.mdb");
    EXPECT_EQ(ColumnType::Text, db->tableDefinition("table1").column("CBIECOACode")->type);
    EXPECT_EQ(1, db->tableDefinition("table1").column("CBIECOACode")->size);
}

TEST_F(EngineTest, RecordSetOutlivesTheDatabaseObjectItCameFrom) {
    add(*rs, {{"contract", "K1"}});
    rs.reset();
    db.reset();
    // The Database returned by open is a temporary released at the end of this statement, yet the
    // record set keeps working. It is positioned on the only row without a move.
    auto table = engine->open("M:\\cusfile.mdb")->openTable("table1");
    EXPECT_EQ("K1", table->field("contract").toText());
    table->edit();
    table->setField("lastname", "Kept");
    table->update();
    EXPECT_EQ("Kept", table->field("lastname").toText());
    engine->closeAll();  // closes it all the same
    EXPECT_FAILURE(3420, table->moveFirst());
}

// A walk over a large table in each order meets every row once, in the
// order's sequence (bench/navigation_bench measures its speed).
TEST_F(EngineTest, NavigationOverALargeTable) {
    // The handles are released and the file closed before rows are written into it directly
    // through SQLite, without the engine.
    rs.reset();
    db->close();
    {
        // Rows inserted this way set only contract, lastname and firstname; every other column
        // stays Null.
        RawDb raw(dir / "cusfile.mdb");
        raw.exec("BEGIN");
        RawStmt ins{raw.prepare("INSERT INTO Table1 (contract, lastname, firstname) VALUES (?1, ?2, ?3)")};
        for (int k = 0; k < 50000; ++k) {
            char c[16], l[16];
            // 7919 shares no factor with 50000, so k*7919 mod 50000 yields each number from 0 to
            // 49999 exactly once, in scattered order. For example, k=1 gives K007919 and k=7 gives
            // K005433.
            std::snprintf(c, sizeof c, "K%06d", (k * 7919) % 50000);  // not in rowid order
            // 500 last names are each shared by 100 rows, so the NAME order has long runs of equal
            // keys.
            std::snprintf(l, sizeof l, "name%03d", k % 500);            // many equal keys
            ins.bindText(1, c);
            ins.bindText(2, l);
            ins.bindText(3, k % 3 ? "Ann" : "Bob");
            ins.step();
        }
        raw.exec("COMMIT");
    }
    db = engine->open("M:\\cusfile.mdb");
    rs = db->openTable("table1");
    // The empty index is table order, and for it only the count is checked.
    for (const char* index : {"NAME", "contract", ""}) {
        rs->setIndex(index);
        long long n = 0;
        std::string prev;
        bool ordered = true;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            // Zero-padded contracts and lower-case, fixed-width names make plain string comparison
            // agree with the index order. prev <= key therefore checks the order and allows equal
            // names.
            if (*index) {
                std::string key = rs->field(std::string(index) == "NAME" ? "lastname" : "contract").toText();
                ordered = ordered && prev <= key;
                prev = key;
            }
            ++n;
        }
        // Every row is met exactly once in each order.
        EXPECT_EQ(50000, n);
        EXPECT_TRUE(ordered);
    }
}
