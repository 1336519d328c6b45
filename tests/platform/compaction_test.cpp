// A compacted copy records the state of the database it was made from, and
// the engine puts it back into that database in place only while the
// database is still in that state; every refusal leaves both files as they
// were.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine_fixture.h"
#include "platform/failure.h"

using namespace platform;
using namespace vtest;

namespace {

// A count or value through a connection of another program, as text.
std::string query(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out = "(error)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        out = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return out;
}

class Compaction : public EngineFixture {
protected:
    Compaction() {
        auto db = createWith("M:\\cusfile.mdb", accountsTable());
        auto rs = db->openTable("Table1");
        db->beginTrans();
        for (int i = 0; i < 400; ++i)
            add(*rs, {{"contract", Value(std::to_string(10000 + i))}, {"lastname", Value("NAME" + std::to_string(i))},
                      {"note", Value(std::string(300, 'x'))}});
        db->commitTrans();
        db->execute("ALTER TABLE Table1 ADD COLUMN extra text (5)");
        db->close();
        sql("DELETE FROM Table1 WHERE contract >= '10200'");
    }
    fs::path file() const { return dir.path() / "cusfile.mdb"; }
    fs::path copy() const { return dir.path() / "CusfileCompacted.mdb"; }
    void sql(const std::string& statement) {
        auto db = engine->open("M:\\cusfile.mdb");
        db->close();
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, statement.c_str(), nullptr, nullptr, nullptr)) << statement;
        sqlite3_close_v2(raw);
    }
    void compact() { engine->compact("M:\\cusfile.mdb", "M:\\CusfileCompacted.mdb"); }
    void putInPlace() { engine->replaceWithCompacted("M:\\Cusfilecompacted.mdb", "M:\\Cusfile.mdb"); }
};

TEST_F(Compaction, TheCopyGoesIntoTheDatabaseInPlace) {
    ASSERT_NE("0", query(file(), "PRAGMA freelist_count"));
    compact();
    // A program that has the database open through the library all along.
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(file().c_str(), &other, SQLITE_OPEN_READONLY, nullptr));
    auto count = [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(other, "SELECT count(*) FROM Table1", -1, &s, nullptr);
        sqlite3_step(s);
        long long n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    };
    EXPECT_EQ(200, count());
    struct stat st1 {};
    ::stat(file().c_str(), &st1);

    putInPlace();

    struct stat st2 {};
    ::stat(file().c_str(), &st2);
    EXPECT_EQ(st1.st_ino, st2.st_ino) << "written in place, not replaced by name";
    EXPECT_EQ("0", query(file(), "PRAGMA freelist_count"));
    EXPECT_EQ("ok", query(file(), "PRAGMA integrity_check"));
    EXPECT_EQ("200", query(file(), "SELECT count(*) FROM Table1"));
    EXPECT_EQ("0", query(file(), "SELECT count(*) FROM velmora_compacted_from"));
    EXPECT_EQ(200, count());
    sqlite3_close_v2(other);
    // Opened through the engine, with its definition (the column added later included).
    auto db = engine->open("M:\\cusfile.mdb");
    EXPECT_NE(nullptr, db->tableDefinition("Table1").column("extra"));
    db->close();
    // The copy stays; no file of another letter case appeared.
    EXPECT_TRUE(fs::exists(copy()));
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string n = e.path().filename().string();
        EXPECT_TRUE(n == "cusfile.mdb" || n == "CusfileCompacted.mdb" || n.front() == '.') << n;
    }
}

// Each refusal changes neither file.
TEST_F(Compaction, RefusalsLeaveBothFilesAsTheyWere) {
    struct Case {
        const char* what;
        int number;
        std::function<void()> prepare;
    };
    std::vector<Case> cases = {
        {"a change after the copy", 3197, [this] { sql("UPDATE Table1 SET lastname = 'X' WHERE contract = '10001'"); }},
        {"the copy already in place", 3197, [this] { putInPlace(); }},
        {"a copy that records no source", 3197,
         [this] { fs::copy_file(file(), copy(), fs::copy_options::overwrite_existing); }},
        {"the database open", 3045, [] {}},
        {"a damaged copy", 3049,
         [this] {
             // An index page of the copy overwritten.
             std::string root = query(copy(), "SELECT rootpage FROM sqlite_master WHERE name = 'NAME'");
             std::fstream f(copy(), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp((std::stoll(root) - 1) * 4096);
             f.write(std::string(4096, '\xA5').data(), 4096);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copy());
        compact();
        c.prepare();
        std::shared_ptr<Database> open;
        if (c.number == 3045) open = engine->open("M:\\cusfile.mdb");
        std::string database = readBytes(file()), compacted = readBytes(copy());
        EXPECT_FAILURE(c.number, putInPlace());
        EXPECT_EQ(database, readBytes(file()));
        EXPECT_EQ(compacted, readBytes(copy()));
        if (open) open->close();
    }
    EXPECT_FAILURE(3024, engine->replaceWithCompacted("M:\\DetailCompacted.mdb", "M:\\detail.mdb"));
}

TEST_F(Compaction, TheCopyIsOfTheSourceAsRecorded) {
    compact();
    EXPECT_EQ("200", query(copy(), "SELECT count(*) FROM Table1"));
    EXPECT_EQ("1", query(copy(), "SELECT count(*) FROM velmora_compacted_from"));
    // Hidden from the engine's callers.
    auto db = engine->open("M:\\CusfileCompacted.mdb");
    for (const auto& t : db->tableNames()) EXPECT_EQ(std::string::npos, t.find("velmora")) << t;
    db->close();
    // The source itself is not touched by the compaction.
    std::string before = readBytes(file());
    fs::remove(copy());
    compact();
    EXPECT_EQ(before, readBytes(file()));
}

// A damaged source (an index that disagrees with its rows) is never
// compacted: refused before anything is written.
TEST_F(Compaction, ADamagedSourceIsNotCompacted) {
    std::string root = query(file(), "SELECT rootpage FROM sqlite_master WHERE name = 'NAME'");
    {
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((std::stoll(root) - 1) * 4096);
        f.write(std::string(4096, '\xA5').data(), 4096);
    }
    std::string before = readBytes(file());
    try {
        compact();
        FAIL() << "compacted";
    } catch (const Failure& f) {
        EXPECT_EQ(3049, f.number());
        EXPECT_NE(std::string::npos, f.description().find("'M:\\cusfile.mdb' is damaged")) << f.description();
    }
    EXPECT_FALSE(fs::exists(copy()));
    EXPECT_EQ(before, readBytes(file()));
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find("tmp")) << e.path();
}

}  // namespace
