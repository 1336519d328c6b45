// Repair and compaction through the engine: sound files rebuilt as they were,
// damaged files salvaged as far as the damage allows, refusals that leave the
// file untouched, and repairs killed at random moments.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "repair_fixture.h"

using namespace platform;
using namespace vtest;

namespace {
using Repair = RepairFixture;
}  // namespace

TEST_F(Repair, SoundDatabaseIsRebuiltAsItWas) {
    build(3000);
    Before b = snapshot();
    RepairReport rep = engine->repair("M:\\CUSFILE.MDB");
    EXPECT_FALSE(rep.damaged);
    EXPECT_TRUE(rep.keptOriginal.empty());
    EXPECT_EQ(0, rep.rowsInConflict);
    EXPECT_EQ(static_cast<long long>(b.table1.size() + b.extra.size()), rep.rowsKept);
    EXPECT_EQ(b.table1, dump(file(), "Table1"));  // every row, under its own rowid
    EXPECT_EQ(b.extra, dump(file(), "Extra"));
    EXPECT_EQ(b.schema, schemaOf(file()));       // tables, declared types, defaults, indexes
    auto db = engine->open("M:\\cusfile.mdb");
    std::string why;
    EXPECT_TRUE(sameDefinition(b.def1, db->tableDefinition("Table1"), why)) << why;
    EXPECT_TRUE(sameDefinition(b.def2, db->tableDefinition("Extra"), why)) << why;
    // Table order is still rowid order, and the counter goes on from where it was.
    auto rs = db->openTable("table1");
    EXPECT_EQ("C000001", rs->field("contract").toText());
    auto extra = db->openTable("extra");
    add(*extra, {{"name", "after repair"}});
    extra->moveLast();
    EXPECT_EQ(Value(int64_t(41)), extra->field("seq"));
    db->close();
    // Nothing left beside it but the lock file.
    EXPECT_EQ((std::vector<std::string>{".cusfile.mdb.lock", "cusfile.mdb"}), listDir(dir.path()));
    // And a second repair gives the same again.
    engine->repair("M:\\cusfile.mdb");
    EXPECT_EQ(b.schema, schemaOf(file()));
}

TEST_F(Repair, CompactMakesACopyAndLeavesTheSource) {
    build(2000);
    Before b = snapshot();
    engine->compact("M:\\Cusfile.mdb", "M:\\CusfileCompacted.mdb");
    EXPECT_EQ(b.bytes, readBytes(file()));
    EXPECT_EQ(b.table1, dump(dir / "CusfileCompacted.mdb", "Table1"));
    EXPECT_EQ(b.extra, dump(dir / "CusfileCompacted.mdb", "Extra"));
    // The same schema, beside the engine's record of the source the copy was made from.
    std::vector<std::string> copied = schemaOf(dir / "CusfileCompacted.mdb");
    auto record = std::find_if(copied.begin(), copied.end(),
                               [](const std::string& r) { return r.find("velmora_compacted_from") != std::string::npos; });
    ASSERT_NE(copied.end(), record);
    copied.erase(record);
    EXPECT_EQ(b.schema, copied);
    EXPECT_LT(fs::file_size(dir / "CusfileCompacted.mdb"), b.bytes.size());  // the deleted rows' space is gone

    // An existing destination (any case) is refused and left alone.
    std::string copy = readBytes(dir / "CusfileCompacted.mdb");
    try {
        engine->compact("M:\\cusfile.mdb", "M:\\cusfilecompacted.mdb");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(3204, f.number());
        EXPECT_EQ("Database already exists.", f.description());
    }
    EXPECT_EQ(copy, readBytes(dir / "CusfileCompacted.mdb"));
    EXPECT_FAILURE(3024, engine->compact("M:\\detail.mdb", "M:\\DetailCompacted.mdb"));
    writeBytes(dir / "notes.mdb", "just some text\r\n");
    EXPECT_FAILURE(3343, engine->compact("M:\\notes.mdb", "M:\\NotesCompacted.mdb"));
    EXPECT_FALSE(fs::exists(dir / "DetailCompacted.mdb"));
    EXPECT_FALSE(fs::exists(dir / "NotesCompacted.mdb"));
    for (auto& n : listDir(dir.path())) EXPECT_EQ(std::string::npos, n.find("tmp")) << n;
}

TEST_F(Repair, FilesThatAreNotDatabasesAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"zeros.mdb", std::string(64 * 4096, '\0')},
        {"text.mdb", "Company Name,Street\r\n 15 ,.5 \r\n"},
        {"empty.mdb", ""},
        {"short.mdb", std::string("SQLite format 3\0", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, c.bytes);
        auto before = listDir(dir.path());
        try {
            engine->repair(std::string("M:\\") + c.name);
            ADD_FAILURE() << "repaired";
        } catch (const Failure& f) {
            EXPECT_EQ(3343, f.number());
            EXPECT_EQ(std::string("Unrecognized database format 'M:\\") + c.name + "'.", f.description());
        }
        EXPECT_EQ(c.bytes, readBytes(dir / c.name));
        auto after = listDir(dir.path());
        std::erase_if(after, [](const std::string& n) { return n.find(".lock") != std::string::npos; });
        std::erase_if(before, [](const std::string& n) { return n.find(".lock") != std::string::npos; });
        EXPECT_EQ(before, after);
    }
    try {
        engine->repair("M:\\trans.mdb");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(3024, f.number());
        EXPECT_EQ("Could not find file 'M:\\trans.mdb'.", f.description());
    }
    EXPECT_FALSE(fs::exists(dir / "trans.mdb"));
}

// Each damage costs at most the rows that lay on the damaged pages.
TEST_F(Repair, DamagedFilesGiveUpOnlyTheRowsOnDamagedPages) {
    build(20000);
    Before b = snapshot();
    const std::string pristine = b.bytes;
    auto tableLeaves = pagesOf(file(), "Table1");
    std::erase_if(tableLeaves, [](const PageInfo& p) { return p.type != "leaf"; });
    auto tableInterior = pagesOf(file(), "Table1");
    std::erase_if(tableInterior, [](const PageInfo& p) { return p.type != "internal"; });
    auto nameIndex = pagesOf(file(), "NAME");
    auto contractIndex = pagesOf(file(), "contract");
    long long pageCount = static_cast<long long>(pristine.size() / 4096);
    ASSERT_GT(tableLeaves.size(), 100u);
    ASSERT_FALSE(tableInterior.empty());

    struct Case {
        std::string name;
        std::function<void()> damage;
        long long atLeast;  // Table1 rows that must come back
        bool indexDamage = false;
    };
    std::vector<Case> cases;
    {
        std::set<long long> hit;
        long long lost = 0;
        for (size_t k = 7; k < tableLeaves.size() && hit.size() < 5; k += tableLeaves.size() / 5) {
            hit.insert(tableLeaves[k].page);
            lost += tableLeaves[k].cells;
        }
        cases.push_back({"five table pages", [this, hit] {
                             for (auto p : hit) overwritePage(file(), p, static_cast<uint32_t>(p));
                         },
                         static_cast<long long>(b.table1.size()) - lost});
    }
    cases.push_back({"an interior page of the table", [&] { overwritePage(file(), tableInterior[0].page, 11); },
                     static_cast<long long>(b.table1.size())});
    cases.push_back({"index pages", [&] {
                         for (size_t k = 0; k < nameIndex.size(); k += 9) overwritePage(file(), nameIndex[k].page, 3);
                         overwritePage(file(), contractIndex[contractIndex.size() / 2].page, 4);
                     },
                     static_cast<long long>(b.table1.size()), true});
    cases.push_back({"the schema page", [&] { overwritePage(file(), 1, 5); },
                     static_cast<long long>(b.table1.size())});
    cases.push_back({"the schema page zeroed", [&] { overwritePage(file(), 1, 0, true); },
                     static_cast<long long>(b.table1.size())});
    {
        long long keep = pageCount * 6 / 10;
        long long onKept = 0;
        for (auto& p : tableLeaves)
            if (p.page <= keep) onKept += p.cells;
        // A row with a long note may have its overflow pages cut off.
        long long longNotes = static_cast<long long>(b.table1.size()) / 50 + 1;
        cases.push_back({"truncated to 60%", [this, keep] { fs::resize_file(file(), keep * 4096); },
                         onKept - longNotes});
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& n : listDir(dir.path()))
            if (n.find("damaged") != std::string::npos) fs::remove(dir / n);
        writeBytes(file(), pristine);
        c.damage();
        std::string damagedBytes = readBytes(file());
        RepairReport rep;
        ASSERT_NO_THROW(rep = engine->repair("M:\\cusfile.mdb"));
        std::map<long long, std::string> got;
        expectSoundResult(b, file(), &got);
        auto extra = dump(file(), "Extra");
        EXPECT_EQ(b.extra, extra);  // nothing foreign taken in either
        long long extraRows = static_cast<long long>(extra.size());
        std::cout << "  " << c.name << ": " << got.size() << " of " << b.table1.size() << " rows (at least "
                  << c.atLeast << "), damaged=" << rep.damaged << "\n";
        EXPECT_GE(static_cast<long long>(got.size()), c.atLeast);
        EXPECT_EQ(static_cast<long long>(b.extra.size()), extraRows);
        EXPECT_EQ(static_cast<long long>(got.size()) + extraRows, rep.rowsKept);
        if (c.indexDamage && !rep.damaged) {
            // The rows were readable and the indexes are rebuilt from them.
            EXPECT_TRUE(rep.keptOriginal.empty());
        } else {
            EXPECT_TRUE(rep.damaged);
            ASSERT_EQ(0u, rep.keptOriginal.rfind("M:\\", 0)) << rep.keptOriginal;
            fs::path kept = dir / rep.keptOriginal.substr(3);
            EXPECT_NE(std::string::npos, rep.keptOriginal.find("damaged")) << rep.keptOriginal;
            EXPECT_EQ(damagedBytes, readBytes(kept));
            EXPECT_FALSE(rep.notes.empty());
        }
        // The indexes work on the result, and the counter goes on from where it
        // was (the schema page holds where that was).
        auto db = engine->open("M:\\cusfile.mdb");
        if (c.name.find("schema") == std::string::npos) {
            auto ex = db->openTable("extra");
            add(*ex, {{"name", "after"}});
            ex->moveLast();
            EXPECT_EQ(Value(int64_t(41)), ex->field("seq"));
        }
        auto rs = db->openTable("table1");
        rs->setIndex("contract");
        for (auto& [id, text] : got) {
            if (id % 500 != 1) continue;
            char key[32];
            std::snprintf(key, sizeof key, "C%06lld", id);
            rs->seek(SeekOp::Equal, {key});
            EXPECT_FALSE(rs->noMatch()) << key;
        }
    }
}

TEST_F(Repair, RowsBreakingAUniqueIndexAreKeptApartAndReported) {
    build(300);
    // Duplicates behind the unique index's back, as a damaged index can let in.
    {
        Raw r(file());
        r.exec("PRAGMA writable_schema=ON");
        r.exec("UPDATE sqlite_master SET sql='CREATE INDEX \"contract\" ON \"Table1\" (\"contract\")' "
               "WHERE name='contract'");
        r.exec("PRAGMA writable_schema=OFF");
    }
    {
        Raw r(file());
        r.exec("INSERT INTO Table1 (contract, lastname) VALUES ('c000005', 'dup lower case')");
        r.exec("INSERT INTO Table1 (contract, lastname) VALUES ('C000007', 'dup')");
        r.exec("INSERT INTO Table1 (contract, lastname) VALUES ('C000007', 'dup again')");
        r.exec("PRAGMA writable_schema=ON");
        r.exec("UPDATE sqlite_master SET sql='CREATE UNIQUE INDEX \"contract\" ON \"Table1\" (\"contract\")' "
               "WHERE name='contract'");
        r.exec("PRAGMA writable_schema=OFF");
    }
    Before b = snapshot();
    for (bool damage : {false, true}) {
        SCOPED_TRACE(damage ? "damaged file" : "readable file");
        writeBytes(file(), b.bytes);
        if (damage) overwritePage(file(), 1, 99);
        RepairReport rep = engine->repair("M:\\cusfile.mdb");
        EXPECT_EQ(3, rep.rowsInConflict);
        bool reported = false;
        for (auto& n : rep.notes) reported = reported || n.find("Table1_conflicts") != std::string::npos;
        EXPECT_TRUE(reported);
        auto kept = dump(file(), "Table1");
        auto apart = dump(file(), "Table1_conflicts");
        EXPECT_EQ(b.table1.size(), kept.size() + apart.size());  // nothing dropped
        EXPECT_EQ(3u, apart.size());
        for (auto& [id, text] : apart) EXPECT_NE(std::string::npos, text.find("dup")) << text;
        // The first of each key stays in the table, and the index is unique again.
        auto db = engine->open("M:\\cusfile.mdb");
        auto rs = db->openTable("table1");
        rs->setIndex("contract");
        rs->seek(SeekOp::Equal, {"C000007"});
        EXPECT_EQ(Value("Smith"), rs->field("lastname"));
        rs->seek(SeekOp::Equal, {"C000005"});
        EXPECT_EQ(Value("Jones"), rs->field("lastname"));
        EXPECT_EQ(4u, db->tableDefinition("table1").indexes.size());
        for (auto& ix : db->tableDefinition("table1").indexes) {
            if (ix.name == "contract") {
                EXPECT_TRUE(ix.unique);
            }
        }
        add(*rs, {{"contract", "X1"}});
        rs->addNew();
        rs->setField("contract", "x1");
        EXPECT_FAILURE(3022, rs->update());
        rs->cancelUpdate();
        db->close();
        // A second repair keeps what the first one set apart.
        RepairReport again = engine->repair("M:\\cusfile.mdb");
        EXPECT_EQ(0, again.rowsInConflict);
        EXPECT_EQ(contents(apart), contents(dump(file(), "Table1_conflicts")));
    }
    // New rows take the row ids the first repair moved away; a later repair
    // that finds conflicts again must not mistake them for set-apart rows.
    auto firstApart = dump(file(), "Table1_conflicts");
    {
        auto db = engine->open("M:\\cusfile.mdb");
        db->execute("ALTER TABLE table1 add column CBIECOACode text (1)");  // the table changes in between
        for (auto& [id, text] : firstApart) firstApart[id] = text + "N|";
        auto rs = db->openTable("table1");
        for (int k = 0; k < 5; ++k) add(*rs, {{"contract", "NEW" + std::to_string(k)}, {"lastname", "new row"}});
    }
    {
        Raw r(file());
        r.exec("PRAGMA writable_schema=ON");
        r.exec("UPDATE sqlite_master SET sql='CREATE INDEX \"contract\" ON \"Table1\" (\"contract\")' "
               "WHERE name='contract'");
        r.exec("PRAGMA writable_schema=OFF");
    }
    {
        Raw r(file());
        r.exec("INSERT INTO Table1 (contract, lastname) VALUES ('new0', 'dup of a new row')");
        r.exec("PRAGMA writable_schema=ON");
        r.exec("UPDATE sqlite_master SET sql='CREATE UNIQUE INDEX \"contract\" ON \"Table1\" (\"contract\")' "
               "WHERE name='contract'");
        r.exec("PRAGMA writable_schema=OFF");
    }
    auto beforeSecond = dump(file(), "Table1");
    RepairReport second = engine->repair("M:\\cusfile.mdb");
    EXPECT_EQ(1, second.rowsInConflict);
    auto keptNow = dump(file(), "Table1");
    auto apartNow = dump(file(), "Table1_conflicts");
    EXPECT_EQ(beforeSecond.size() - 1, keptNow.size());
    EXPECT_EQ(firstApart.size() + 1, apartNow.size());
    auto now = contents(apartNow);
    for (auto& text : contents(firstApart)) EXPECT_NE(now.end(), std::find(now.begin(), now.end(), text)) << text;
    int newRows = 0;
    for (auto& [id, text] : keptNow) newRows += text.find("new row") != std::string::npos;
    EXPECT_EQ(5, newRows);
}

// A writer that died in the middle of a transaction leaves its journal; the
// repair (as the recovery pass after a crash) comes back to the rows as they
// were before that transaction, not to its half-written pages.
TEST_F(Repair, AWriterKilledMidTransactionIsRolledBack) {
    build(3000);
    Before b = snapshot();
    int rc = runChild([&] {
        Raw r(file());
        r.exec("PRAGMA cache_size=2");  // spill changed pages into the file before the commit
        r.exec("BEGIN");
        r.exec("UPDATE Table1 SET note = printf('%.3000c', 'x'), lastname = 'half written'");
        ::_exit(7);  // dies holding the transaction
        return 0;
    });
    ASSERT_EQ(7, rc);
    ASSERT_TRUE(fs::exists(dir / "cusfile.mdb-journal"));
    ASSERT_NE(b.bytes, readBytes(file()));  // the file itself holds part of the transaction
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_FALSE(rep.damaged);
    EXPECT_EQ(b.table1, dump(file(), "Table1"));
    EXPECT_FALSE(fs::exists(dir / "cusfile.mdb-journal"));
}

// A repair killed at any moment leaves the old file or the new one: it opens
// with every row, and the next repair is not disturbed by what was left.
TEST_F(Repair, KilledAtRandomMomentsLeavesAnOpenableFileWithAllRows) {
    build(20000);
    Before b = snapshot();
    long long took = shortestRepair(b.bytes);
    std::cout << "  one repair of " << b.table1.size() << " rows: " << took / 1000 << " ms\n";
    ASSERT_EQ(b.table1, dump(file(), "Table1"));

    int killedMidway = 0;
    for (uint32_t round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::mt19937 rng(1000 + round);
        long long delay = std::uniform_int_distribution<long long>(0, took * 13 / 10)(rng);
        if (killRepairAfter(delay)) ++killedMidway;
        // The file opens through the engine with every row.
        auto db = engine->open("M:\\cusfile.mdb");
        EXPECT_EQ(static_cast<long long>(b.table1.size()), db->openTable("table1")->recordCount());
        db->close();
        ASSERT_EQ(b.table1, dump(file(), "Table1"));
        EXPECT_EQ(b.schema, schemaOf(file()));
    }
    std::cout << "  killed during the repair in " << killedMidway << " of 24 rounds\n";
    EXPECT_GE(killedMidway, 12);
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_FALSE(rep.damaged);
    EXPECT_EQ(b.table1, dump(file(), "Table1"));
    EXPECT_EQ((std::vector<std::string>{".cusfile.mdb.lock", "cusfile.mdb"}), listDir(dir.path()));
}
