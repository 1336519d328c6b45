// Damage the library's own rebuild would copy unseen, damage that misleads a
// salvage, and repairs stopped at each of their steps: the result is always
// the rows that were committed (never a row of an unfinished change), every
// index seek lands on its own row, and the report says what was lost.
#include <chrono>
#include <thread>

#include "platform/engine/repair.h"
#include "repair_fixture.h"

using namespace platform;
using namespace vtest;

namespace {

class RepairDamage : public RepairFixture {
protected:
    // Every row of the result is a row that was there, the library's check
    // passes, and a seek by each row's contract lands on that row.
    void expectSeeksLandOnTheirRows(const Before& b) {
        std::map<long long, std::string> got;
        expectSoundResult(b, file(), &got);
        auto db = engine->open("M:\\cusfile.mdb");
        auto rs = db->openTable("table1");
        rs->setIndex("contract");
        auto scan = db->openTable("table1");
        int wrong = 0, checked = 0;
        for (scan->moveFirst(); !scan->eof(); scan->moveNext()) {
            Value key = scan->field("contract");
            rs->seek(SeekOp::Equal, {key});
            ++checked;
            if (rs->noMatch() || rs->field("lastname") != scan->field("lastname") ||
                rs->field("l") != scan->field("l"))
                ++wrong;
        }
        EXPECT_EQ(0, wrong) << "of " << checked << " seeks";
        EXPECT_EQ(static_cast<int>(got.size()), checked);
    }

    long long total(const Before& b) const { return static_cast<long long>(b.table1.size() + b.extra.size()); }

    static bool mentions(const RepairReport& rep, const std::string& text) {
        for (auto& n : rep.notes)
            if (n.find(text) != std::string::npos) return true;
        return false;
    }
};

// The index b-tree's leaf pages of "contract", and their cells as (key text
// offset, key length, rowid offset, rowid size) within the page.
struct IndexCell {
    size_t key, keyLen, rowid, rowidLen;
};
std::vector<IndexCell> contractCells(const std::string& page) {
    std::vector<IndexCell> out;
    static const int intSize[] = {0, 1, 2, 3, 4, 6, 8};
    for (size_t off : cellOffsets(page, 2)) {
        size_t at = off;
        varint(page, at);  // payload size
        size_t record = at;
        uint64_t headerSize = varint(page, at);
        uint64_t keyType = varint(page, at), idType = varint(page, at);
        if (keyType < 13 || !(keyType & 1) || idType < 1 || idType > 6) continue;
        IndexCell c;
        c.key = record + headerSize;
        c.keyLen = (keyType - 13) / 2;
        c.rowid = c.key + c.keyLen;
        c.rowidLen = intSize[idType];
        out.push_back(c);
    }
    return out;
}

struct Damage {
    const char* name;
    // Damages the file; returns how many Table1 rows it costs.
    std::function<long long(RepairFixture&)> apply;
};

// What the library's rebuild copies unseen and its check finds: each costs
// only the rows it destroys, each is reported, and no seek lands elsewhere.
class LibraryWouldCopy : public RepairDamage, public ::testing::WithParamInterface<Damage> {};

TEST_P(LibraryWouldCopy, IsFoundSalvagedAndReported) {
    build(5000);
    Before b = snapshot();
    long long cost = GetParam().apply(*this);
    EXPECT_FALSE(engine->check("M:\\cusfile.mdb").empty());  // velmora-store check sees it too
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_TRUE(rep.damaged);
    ASSERT_FALSE(rep.findings.empty());
    EXPECT_TRUE(mentions(rep, "Damage found: " + rep.findings.front())) << rep.notes.front();
    EXPECT_TRUE(mentions(rep, "rows salvaged"));
    EXPECT_FALSE(rep.rowsNotRecoveredEstimated);  // the intact indexes count the rows
    EXPECT_EQ(cost, rep.rowsNotRecovered);
    EXPECT_EQ(total(b), rep.rowsSalvaged + rep.rowsNotRecovered + rep.rowsSetAside);
    EXPECT_EQ(total(b) - cost, rep.rowsKept);
    EXPECT_EQ(static_cast<long long>(b.table1.size()) - cost, static_cast<long long>(dump(file(), "Table1").size()));
    expectSeeksLandOnTheirRows(b);
    EXPECT_TRUE(engine->check("M:\\cusfile.mdb").empty());
}

long long changeIndexKeys(RepairFixture& t) {
    auto pages = leavesOf(t.file(), "contract");
    long long page = pages[pages.size() / 2].page;
    std::string bytes = pageBytes(t.file(), page);
    auto cells = contractCells(bytes);
    for (size_t i = 0; i < cells.size(); i += 3) bytes[cells[i].key + cells[i].keyLen - 1] ^= 0x01;
    putPage(t.file(), page, bytes);
    return 0;
}

long long swapIndexRowIds(RepairFixture& t) {
    auto pages = leavesOf(t.file(), "contract");
    for (size_t k = 0; k < pages.size(); k += 4) {
        std::string bytes = pageBytes(t.file(), pages[k].page);
        auto cells = contractCells(bytes);
        for (size_t i = 0; i + 1 < cells.size(); i += 2) {
            if (cells[i].rowidLen != cells[i + 1].rowidLen) continue;
            std::string a = bytes.substr(cells[i].rowid, cells[i].rowidLen);
            bytes.replace(cells[i].rowid, a.size(), bytes.substr(cells[i + 1].rowid, a.size()));
            bytes.replace(cells[i + 1].rowid, a.size(), a);
        }
        putPage(t.file(), pages[k].page, bytes);
    }
    return 0;
}

long long duplicateALeaf(RepairFixture& t) {
    auto leaves = leavesOf(t.file(), "Table1");
    const PageInfo& over = leaves[leaves.size() / 2 + 3];
    putPage(t.file(), over.page, pageBytes(t.file(), leaves[leaves.size() / 2].page));
    return over.cells;
}

// A cell of a table leaf whose record no longer matches its stated size.
long long badRecordSize(RepairFixture& t) {
    auto leaves = leavesOf(t.file(), "Table1");
    long long page = leaves[leaves.size() / 3].page;
    std::string bytes = pageBytes(t.file(), page);
    size_t at = cellOffsets(bytes, page)[3];
    varint(bytes, at);
    bytes[at - 1] = static_cast<char>(bytes[at - 1] + 1);  // the size's last byte
    putPage(t.file(), page, bytes);
    return 1;
}

// A record header whose first column type is a varint running off its end.
long long badVarint(RepairFixture& t) {
    auto leaves = leavesOf(t.file(), "Table1");
    long long page = leaves[leaves.size() / 4].page;
    std::string bytes = pageBytes(t.file(), page);
    size_t at = cellOffsets(bytes, page)[2];
    varint(bytes, at);  // payload size
    varint(bytes, at);  // rowid
    varint(bytes, at);  // record header size
    for (int i = 0; i < 9; ++i) bytes[at + i] = static_cast<char>(0xFF);
    putPage(t.file(), page, bytes);
    return 1;
}

INSTANTIATE_TEST_SUITE_P(Damages, LibraryWouldCopy,
                         ::testing::Values(Damage{"IndexKeysChanged", changeIndexKeys},
                                           Damage{"IndexRowIdsSwapped", swapIndexRowIds},
                                           Damage{"LeafDuplicatedOverAnother", duplicateALeaf},
                                           Damage{"BadRecordSize", badRecordSize},
                                           Damage{"BadVarint", badVarint}),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer that stopped in the middle of a large change leaves its journal,
// and the file's header may be what was half written: the change is rolled
// back before any page is read, so none of it becomes permanent.
TEST_F(RepairDamage, AHotJournalIsRolledBackEvenWhenTheHeaderIsDamaged) {
    build(3000);
    Before b = snapshot();
    for (bool schemaChanged : {true, false}) {
        SCOPED_TRACE(schemaChanged ? "page 1 in the journal" : "page 1 not in the journal");
        writeBytes(file(), b.bytes);
        int rc = runChild([&] {
            Raw r(file());
            r.exec("PRAGMA cache_size=2");
            r.exec("BEGIN");
            r.exec("UPDATE Table1 SET lastname = 'uncommitted'");
            if (schemaChanged) r.exec("CREATE TABLE scratch (x)");
            ::_exit(7);
            return 0;
        });
        ASSERT_EQ(7, rc);
        ASSERT_TRUE(fs::exists(file().string() + "-journal"));
        std::string head = pageBytes(file(), 1);
        std::fill(head.begin(), head.begin() + 100, '\0');
        putPage(file(), 1, head);
        RepairReport rep = engine->repair("M:\\cusfile.mdb");
        EXPECT_EQ(b.table1, dump(file(), "Table1"));
        EXPECT_EQ(b.extra, dump(file(), "Extra"));
        EXPECT_FALSE(fs::exists(file().string() + "-journal"));
        for (auto& n : listDir(dir.path())) {
            if (n.find("damaged") != std::string::npos) fs::remove(dir / n);
        }
    }
}

// A writer in write-ahead-log mode that stopped leaves its log: the
// committed changes are taken in, and nothing of the log stays beside the
// result to be read into it again later. A damaged file keeps the log with
// its original.
TEST_F(RepairDamage, ALeftWriteAheadLogIsTakenInAndNotLeftBehind) {
    build(3000);
    Before b = snapshot();
    auto leaves = leavesOf(file(), "Table1");
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        for (auto& n : listDir(dir.path()))
            if (n != ".cusfile.mdb.lock") fs::remove(dir / n);
        writeBytes(file(), b.bytes);
        ASSERT_EQ(0, runChild([&] {
                      Raw r(file());
                      r.exec("PRAGMA journal_mode=WAL");
                      r.exec("BEGIN");
                      for (int k = 1; k <= 400; ++k)
                          r.exec("INSERT INTO Table1 (contract, lastname) VALUES ('W" + std::to_string(k) +
                                 "', 'from the log')");
                      r.exec("COMMIT");
                      r.exec("UPDATE Table1 SET lastname = 'changed in the log' WHERE rowid = 5");
                      ::_exit(0);  // without a checkpoint
                      return 0;
                  }));
        ASSERT_TRUE(fs::exists(file().string() + "-wal"));
        if (damaged) overwritePage(file(), leaves[3].page, 23);  // a page the log does not hold
        RepairReport rep = engine->repair("M:\\cusfile.mdb");
        EXPECT_EQ(damaged, rep.damaged);
        EXPECT_TRUE(rep.logTakenIn);
        auto rows = dump(file(), "Table1");
        int fromLog = 0;
        for (auto& [id, text] : rows) fromLog += text.find("from the log") != std::string::npos;
        EXPECT_EQ(400, fromLog);
        EXPECT_NE(std::string::npos, rows[5].find("changed in the log"));
        for (const char* s : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(file().string() + s)) << s;
        if (damaged) {
            EXPECT_EQ(2u, rep.keptWith.size());
            for (auto& kept : rep.keptWith) EXPECT_TRUE(fs::exists(dir / kept.substr(3))) << kept;
            EXPECT_TRUE(fs::exists(dir / rep.keptOriginal.substr(3)));
        }
        // A second pass finds the same rows and nothing to take in.
        RepairReport again = engine->repair("M:\\cusfile.mdb");
        EXPECT_FALSE(again.damaged);
        EXPECT_FALSE(again.logTakenIn);
        EXPECT_EQ(rows, dump(file(), "Table1"));
    }
}

// A log beside a file whose header is damaged, so that the library cannot
// open the file to take the log in: the salvage reads the log's committed
// transactions itself, and not the frames of one that never committed.
TEST_F(RepairDamage, ALogBesideAFileTheLibraryCannotOpenIsReadByTheSalvage) {
    build(3000);
    Before b = snapshot();
    ASSERT_EQ(0, runChild([&] {
                  Raw r(file());
                  r.exec("PRAGMA journal_mode=WAL");
                  // Same-length changes of a column no index holds: the file
                  // does not grow, so page 1 stays out of the log.
                  r.exec("UPDATE Table1 SET note = 'short nots' WHERE note = 'short note' AND rowid <= 900");
                  r.exec("PRAGMA cache_size=2");
                  r.exec("BEGIN");
                  r.exec("UPDATE Table1 SET note = 'short nozz' WHERE note = 'short note'");
                  ::_exit(0);  // the second change never commits
                  return 0;
              }));
    std::string head = pageBytes(file(), 1);
    std::fill(head.begin(), head.begin() + 100, '\0');
    putPage(file(), 1, head);
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_TRUE(rep.damaged);
    EXPECT_TRUE(rep.logTakenIn);
    auto rows = dump(file(), "Table1");
    EXPECT_EQ(b.table1.size(), rows.size());
    int committed = 0, uncommitted = 0, expected = 0;
    for (auto& [id, text] : rows) {
        committed += text.find("|Tshort nots|") != std::string::npos;
        uncommitted += text.find("short nozz") != std::string::npos;
    }
    for (auto& [id, text] : b.table1) expected += id <= 900 && text.find("|Tshort note|") != std::string::npos;
    EXPECT_EQ(expected, committed);
    EXPECT_EQ(0, uncommitted);
    for (const char* s : {"-wal", "-shm"}) EXPECT_FALSE(fs::exists(file().string() + s)) << s;
    EXPECT_FALSE(engine->repair("M:\\cusfile.mdb").damaged);
    EXPECT_EQ(rows, dump(file(), "Table1"));
}

// The header's page size, or the text of a table's definition, damaged: the
// salvage does not believe them and finds every row.
TEST_F(RepairDamage, DamagedHeaderFieldsAndSchemaTextDoNotMisleadTheSalvage) {
    build(4000);
    Before b = snapshot();
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* note;
    };
    const Case cases[] = {
        {"page size field",
         [&] {
             std::string p1 = pageBytes(file(), 1);
             p1[16] = 0x04;  // 1024 in a file of 4096-byte pages
             p1[17] = 0x00;
             putPage(file(), 1, p1);
         },
         "page size"},
        {"table definition text",
         [&] {
             std::string p1 = pageBytes(file(), 1);
             size_t at = p1.find("CREATE TABLE \"Table1\" (");
             ASSERT_NE(std::string::npos, at);
             p1[at + 22] = '{';
             putPage(file(), 1, p1);
         },
         "kept copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file(), b.bytes);
        c.damage();
        RepairReport rep;
        ASSERT_NO_THROW(rep = engine->repair("M:\\cusfile.mdb"));
        EXPECT_TRUE(rep.damaged);
        EXPECT_TRUE(mentions(rep, c.note));
        EXPECT_EQ(total(b), rep.rowsSalvaged);
        EXPECT_EQ(0, rep.rowsNotRecovered);
        expectSeeksLandOnTheirRows(b);
        EXPECT_EQ(b.table1, dump(file(), "Table1"));
    }
}

// A stale freelist that lists leaves now in use, with the table's root
// damaged so that no walk reaches them: their rows are not taken back (they
// cannot be told from deleted ones) but counted and said to be in the kept
// original; rows that were deleted do not come back.
TEST_F(RepairDamage, RowsOnlyOnPagesListedAsFreeAreSetAsideAndReported) {
    build(6000);
    {
        Raw r(file());
        r.exec("DELETE FROM Table1 WHERE rowid BETWEEN 2001 AND 4000");
    }
    std::string staleHeader = pageBytes(file(), 1).substr(32, 8);
    uint32_t trunk = (uint8_t(staleHeader[0]) << 24) | (uint8_t(staleHeader[1]) << 16) |
                     (uint8_t(staleHeader[2]) << 8) | uint8_t(staleHeader[3]);
    ASSERT_NE(0u, trunk);
    std::string staleTrunk = pageBytes(file(), trunk);
    std::set<long long> listed;
    for (uint32_t i = 0, n = (uint8_t(staleTrunk[6]) << 8) | uint8_t(staleTrunk[7]); i < n; ++i)
        listed.insert((uint8_t(staleTrunk[8 + 4 * i]) << 24) | (uint8_t(staleTrunk[9 + 4 * i]) << 16) |
                      (uint8_t(staleTrunk[10 + 4 * i]) << 8) | uint8_t(staleTrunk[11 + 4 * i]));
    {
        Raw r(file());
        r.exec("BEGIN");
        for (int k = 1; k <= 600; ++k)
            r.exec("INSERT INTO Table1 (contract, lastname, note) VALUES ('N" + std::to_string(k) +
                   "', 'new', printf('%.200c', 'n'))");
        r.exec("COMMIT");
    }
    Before b = snapshot();
    long long onListed = 0, root = 0;
    for (auto& p : pagesOf(file(), "Table1"))
        if (p.type == "leaf" && listed.count(p.page)) onListed += p.cells;
    {
        Raw r(file(), SQLITE_OPEN_READONLY);
        ASSERT_EQ(0, r.one("SELECT count(*) FROM dbstat WHERE pageno = " + std::to_string(trunk)));
        root = r.one("SELECT rootpage FROM sqlite_master WHERE name = 'Table1'");
    }
    ASSERT_GT(onListed, 0) << "no listed page was taken into use again";
    // The freelist as it was before the new rows, and the table's root gone.
    std::string p1 = pageBytes(file(), 1);
    p1.replace(32, 8, staleHeader);
    putPage(file(), 1, p1);
    putPage(file(), trunk, staleTrunk);
    overwritePage(file(), root, 31);

    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_TRUE(rep.damaged);
    auto got = dump(file(), "Table1");
    for (auto& [id, text] : got) {
        ASSERT_TRUE(b.table1.count(id)) << "row " << id << " was deleted and came back";
        EXPECT_EQ(b.table1.at(id), text);
    }
    EXPECT_EQ(static_cast<long long>(b.table1.size()) - onListed, static_cast<long long>(got.size()));
    EXPECT_GE(rep.rowsSetAside, onListed);
    EXPECT_EQ(0, rep.rowsNotRecovered);
    EXPECT_TRUE(mentions(rep, std::to_string(rep.rowsSetAside) + " rows were found only on pages the file lists as free"));
    EXPECT_TRUE(mentions(rep, "kept in the damaged original"));
    EXPECT_TRUE(mentions(rep, "kept as " + rep.keptOriginal));
}

// A repair stopped at any of its steps, or killed at any moment, leaves
// either the file as it was or the repaired file; the next repair gives the
// same rows as one that was never stopped.
TEST_F(RepairDamage, StoppedAtEachStepOrKilledAtAnyMomentLosesNothing) {
    build(8000);
    auto leaves = leavesOf(file(), "Table1");
    const std::string sound = readBytes(file());
    for (size_t k = 5; k < leaves.size(); k += leaves.size() / 3) overwritePage(file(), leaves[k].page, 40 + k);
    const std::string damaged = readBytes(file());
    engine->repair("M:\\cusfile.mdb");
    const auto reference = dump(file(), "Table1");
    writeBytes(file(), sound);
    engine->repair("M:\\cusfile.mdb");
    const auto soundRows = dump(file(), "Table1");

    auto clean = [&] {
        for (auto& n : listDir(dir.path()))
            if (n != ".cusfile.mdb.lock") fs::remove(dir / n);
    };
    auto expectFinally = [&](const std::map<long long, std::string>& rows, const std::string& original) {
        {
            // Opened as any program opens it (a journal left is rolled back):
            // either the result, or the file exactly as it was.
            Raw r(file());
            bool sound = false;
            try {
                sound = r.rows("PRAGMA integrity_check") == std::vector<std::string>{"Tok|"};
            } catch (const std::exception&) {
            }
            if (sound) EXPECT_EQ(rows, dump(file(), "Table1"));
            else EXPECT_TRUE(readBytes(file()) == original) << "neither the original nor the result";
        }
        engine->repair("M:\\cusfile.mdb");
        EXPECT_EQ(rows, dump(file(), "Table1"));
        auto left = listDir(dir.path());
        std::erase_if(left, [](const std::string& n) { return n.find("damaged") != std::string::npos; });
        EXPECT_EQ((std::vector<std::string>{".cusfile.mdb.lock", "cusfile.mdb"}), left);
    };
    for (const char* at : {"opened", "locked", "checked", "salvaged", "kept", "written"}) {
        for (bool isDamaged : {true, false}) {
            if (!isDamaged && (std::string(at) == "salvaged" || std::string(at) == "kept")) continue;
            SCOPED_TRACE(std::string(isDamaged ? "damaged" : "sound") + ", stopped when " + at);
            clean();
            writeBytes(file(), isDamaged ? damaged : sound);
            std::string stopAt = at;
            int rc = runChild([&] {
                repair::repairInPlace(file(), "M:\\cusfile.mdb", [&](std::string_view step) {
                    if (step == stopAt) ::_exit(42);
                });
                return 0;
            });
            EXPECT_EQ(42, rc);
            expectFinally(isDamaged ? reference : soundRows, isDamaged ? damaged : sound);
        }
    }
    // Killed at random moments of a salvage.
    clean();
    long long took = shortestRepair(damaged);
    int killedMidway = 0;
    for (uint32_t round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        clean();
        writeBytes(file(), damaged);
        std::mt19937 rng(2000 + round);
        long long delay = std::uniform_int_distribution<long long>(0, took)(rng);
        if (killRepairAfter(delay)) ++killedMidway;
        expectFinally(reference, damaged);
    }
    std::cout << "  killed during the salvage in " << killedMidway << " of 12 rounds\n";
    EXPECT_GE(killedMidway, 6);
}

// Random damage to the header, to page headers and to whole pages: the
// repair never stops, its result always passes the library's check, no row
// it keeps is other than it was (bytes inside a record's values aside, which
// no check can tell from real values), and what it does not keep is counted.
TEST_F(RepairDamage, RandomDamageIsAlwaysRepairedAndItsLossCounted) {
    build(2500);
    const std::string pristine = readBytes(file());
    const auto original = dump(file(), "Table1");
    const size_t pages = pristine.size() / 4096;
    auto withoutNote = [](const std::string& row) {  // the long notes' overflow pages may be hit
        size_t a = 0;
        for (int i = 0; i < 4; ++i) a = row.find('|', a) + 1;
        return row.substr(0, a) + row.substr(row.find('|', a));
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::mt19937 rng(round);
        std::string bytes = pristine;
        const int kind = round % 3;  // 0 the file header, 1 page headers, 2 whole pages
        for (int k = 0, n = 1 + rng() % 6; k < n; ++k) {
            size_t page = rng() % pages;
            if (kind == 0) bytes[rng() % 100] = static_cast<char>(rng());
            else if (kind == 1) bytes[page * 4096 + rng() % 12] = static_cast<char>(rng());
            else
                for (size_t z = 0; z < 4096; ++z) bytes[page * 4096 + z] = static_cast<char>(rng());
        }
        for (auto& n : listDir(dir.path()))
            if (n.find("damaged") != std::string::npos) fs::remove(dir / n);
        writeBytes(file(), bytes);
        RepairReport rep;
        ASSERT_NO_THROW(rep = engine->repair("M:\\cusfile.mdb"));
        {
            Raw r(file(), SQLITE_OPEN_READONLY);
            ASSERT_EQ(std::vector<std::string>{"Tok|"}, r.rows("PRAGMA integrity_check"));
        }
        auto got = dump(file(), "Table1");
        for (auto& [id, text] : got) {
            ASSERT_TRUE(original.count(id)) << "row " << id << " was never there";
            if (kind != 1) {
                ASSERT_EQ(withoutNote(original.at(id)), withoutNote(text));
            }
        }
        if (!rep.damaged) {
            EXPECT_EQ(original.size(), got.size());
        }
        EXPECT_GE(static_cast<long long>(got.size()) + rep.rowsNotRecovered + rep.rowsSetAside,
                  static_cast<long long>(original.size()))
            << rep.notes.front();
    }
}

// A database reached through a link inside the data directory is repaired
// where it lies, and the link stays a link; one leading out is refused.
TEST_F(RepairDamage, ALinkedDatabaseIsRepairedWhereItLies) {
    build(3000);
    Before b = snapshot();
    fs::rename(file(), dir / "store1.mdb");
    fs::create_symlink("store1.mdb", file());
    auto leaves = leavesOf(dir / "store1.mdb", "Table1");
    overwritePage(dir / "store1.mdb", leaves[4].page, 5);
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_TRUE(rep.damaged);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(0u, rep.keptOriginal.rfind("M:\\store1.damaged-", 0)) << rep.keptOriginal;
    EXPECT_EQ(static_cast<long long>(b.table1.size()) - leaves[4].cells,
              static_cast<long long>(dump(dir / "store1.mdb", "Table1").size()));
    EXPECT_FALSE(engine->repair("M:\\cusfile.mdb").damaged);

    TempDir elsewhere;
    fs::rename(dir / "store1.mdb", elsewhere / "store1.mdb");
    fs::remove(file());
    fs::create_symlink(elsewhere / "store1.mdb", file());
    std::string bytes = readBytes(elsewhere / "store1.mdb");
    EXPECT_FAILURE(64, engine->repair("M:\\cusfile.mdb"));
    EXPECT_EQ(bytes, readBytes(elsewhere / "store1.mdb"));
    EXPECT_TRUE(fs::is_symlink(file()));
}

// The engine's check is the repair's: a sound file has no findings, a file
// whose index disagrees with its rows has.
TEST_F(RepairDamage, TheCheckFindsWhatTheRepairFinds) {
    build(2000);
    EXPECT_TRUE(engine->check("M:\\cusfile.mdb").empty());
    changeIndexKeys(*this);
    auto found = engine->check("M:\\cusfile.mdb");
    ASSERT_FALSE(found.empty());
    RepairReport rep = engine->repair("M:\\cusfile.mdb");
    EXPECT_EQ(found.front(), rep.findings.front());
    EXPECT_FAILURE(3024, engine->check("M:\\detail.mdb"));
}

}  // namespace
