#pragma once
// The repair tests' fixture: looks inside files through the raw library,
// page-level damage, and a customer file with a second table built through
// the engine's schema.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "platform/failure.h"
#include "tests/support/raw_sqlite.h"

namespace vtest {

using namespace platform;

// The rows of a table keyed by rowid, each as one text.
inline std::map<long long, std::string> dump(const fs::path& file, const std::string& table) {
    RawDb r(file, SQLITE_OPEN_READONLY);
    std::map<long long, std::string> out;
    for (auto& row : r.rows("SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid")) {
        long long id = std::atoll(row.c_str() + 1);
        out[id] = row;
    }
    return out;
}

// The rows' values in row id order, without the row ids themselves.
inline std::vector<std::string> contents(const std::map<long long, std::string>& rows) {
    std::vector<std::string> out;
    for (auto& [id, text] : rows) out.push_back(text.substr(text.find('|') + 1));
    return out;
}

inline std::vector<std::string> schemaOf(const fs::path& file) {
    RawDb r(file, SQLITE_OPEN_READONLY);
    return r.rows(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
}

struct PageInfo {
    long long page;
    std::string type;
    long long cells;
};
inline std::vector<PageInfo> pagesOf(const fs::path& file, const std::string& name) {
    RawDb r(file, SQLITE_OPEN_READONLY);
    std::vector<PageInfo> out;
    for (auto& row : r.rows("SELECT pageno, pagetype, ncell FROM dbstat WHERE name='" + name + "' ORDER BY pageno")) {
        PageInfo p;
        size_t a = row.find('|'), b = row.find('|', a + 1);
        p.page = std::atoll(row.c_str() + 1);
        p.type = row.substr(a + 2, b - a - 2);
        p.cells = std::atoll(row.c_str() + b + 2);
        out.push_back(p);
    }
    return out;
}

// The leaf pages of a table or index, in page order.
inline std::vector<PageInfo> leavesOf(const fs::path& file, const std::string& name) {
    auto pages = pagesOf(file, name);
    std::erase_if(pages, [](const PageInfo& p) { return p.type != "leaf"; });
    return pages;
}

inline void overwritePage(const fs::path& file, long long page, uint32_t seed, bool zeros = false) {
    std::mt19937 rng(seed);
    std::string bytes(4096, '\0');
    if (!zeros)
        for (auto& c : bytes) c = static_cast<char>(rng());
    int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(4096, ::pwrite(fd, bytes.data(), bytes.size(), (page - 1) * 4096));
    ::close(fd);
}

inline bool sameDefinition(const TableDef& a, const TableDef& b, std::string& why) {
    if (a.columns.size() != b.columns.size()) return why = "column count", false;
    for (size_t i = 0; i < a.columns.size(); ++i) {
        const auto &x = a.columns[i], &y = b.columns[i];
        if (x.name != y.name || x.type != y.type || x.size != y.size || !(x.defaultValue == y.defaultValue))
            return why = "column " + x.name, false;
    }
    auto key = [](const TableDef& t) {
        std::set<std::string> s;
        for (auto& ix : t.indexes) {
            std::string k = ix.name + (ix.unique ? "!" : ":");
            for (auto& c : ix.columns) k += c + ",";
            s.insert(k);
        }
        return s;
    };
    if (key(a) != key(b)) return why = "indexes", false;
    return true;
}

inline TableDef extraTable() {
    TableDef t;
    t.name = "Extra";
    t.columns = {{"seq", ColumnType::Counter, 0, {}}, {"name", ColumnType::Text, 30, {}}};
    t.indexes = {{"extraname", {"name"}, false}};
    return t;
}

// Pages of a 4096-byte-page file, read and written whole.
inline std::string pageBytes(const fs::path& file, long long page) {
    std::string bytes(4096, '\0');
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0 || ::pread(fd, bytes.data(), bytes.size(), (page - 1) * 4096) != 4096) ADD_FAILURE() << "read page";
    ::close(fd);
    return bytes;
}
inline void putPage(const fs::path& file, long long page, const std::string& bytes) {
    int fd = ::open(file.c_str(), O_WRONLY);
    if (fd < 0 || ::pwrite(fd, bytes.data(), bytes.size(), (page - 1) * 4096) != static_cast<ssize_t>(bytes.size()))
        ADD_FAILURE() << "write page";
    ::close(fd);
}
inline unsigned get16(const std::string& p, size_t at) {
    return (static_cast<unsigned char>(p[at]) << 8) | static_cast<unsigned char>(p[at + 1]);
}
// A varint at `at`, which moves past it.
inline uint64_t varint(const std::string& p, size_t& at) {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        unsigned char c = static_cast<unsigned char>(p[at++]);
        if (i == 8) return (v << 8) | c;
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) break;
    }
    return v;
}
// Offsets of the cells of a b-tree page.
inline std::vector<size_t> cellOffsets(const std::string& page, long long pageNumber) {
    size_t hdr = pageNumber == 1 ? 100 : 0;
    unsigned char type = static_cast<unsigned char>(page[hdr]);
    size_t start = hdr + (type == 2 || type == 5 ? 12 : 8);
    std::vector<size_t> out;
    for (unsigned i = 0; i < get16(page, hdr + 3); ++i) out.push_back(get16(page, start + 2 * i));
    return out;
}

class RepairFixture : public EngineFixture {
public:
    fs::path file() const { return dir / "cusfile.mdb"; }

    // Table1 with `rows` rows (every 50th with a note long enough for overflow
    // pages, a few deleted for gaps) and Extra with a counter, built through
    // the engine's schema and filled through the library for speed.
    void build(int rows) {
        {
            auto db = createWith("M:\\cusfile.mdb", accountsTable());
            db->createTable(extraTable());
        }
        RawDb r(file());
        r.exec("BEGIN");
        std::string sql;
        for (int k = 1; k <= rows; ++k) {
            char buf[512];
            std::snprintf(buf, sizeof buf,
                          "INSERT INTO Table1 (contract, lastname, firstname, note, b, i, l, s, d, amount, due, flag,"
                          " status, opened) VALUES ('C%06d', '%s', %s, %s, %d, %d, %d, %g, %.17g, %lld, %d.5, %d,"
                          " 'A', 2);",
                          k, k % 7 == 0 ? "Smith" : "Jones", k % 11 == 0 ? "NULL" : "'Ann'",
                          k % 50 == 0 ? "printf('%.6000c', 'n')" : k % 3 ? "'short note'" : "NULL", k % 256,
                          k % 30000 - 15000, k * 1000, k * 0.5, k / 3.0, k * 12345LL, 38000 + k % 2000,
                          k % 2 ? -1 : 0);
            r.exec(buf);
        }
        for (int k = 1; k <= 40; ++k) r.exec("INSERT INTO Extra (name) VALUES ('extra " + std::to_string(k) + "')");
        r.exec("DELETE FROM Table1 WHERE rowid % 97 = 0");
        r.exec("DELETE FROM Extra WHERE seq >= 39");  // the counter must not hand these out again
        r.exec("COMMIT");
    }

    // Runs `statements` on the customer file with its unique contract index
    // declared plain meanwhile, so that rows breaking it get in as a damaged
    // index can let them in; the index is declared unique again after.
    void insertBehindTheUniqueIndex(const std::vector<std::string>& statements) {
        auto declare = [](RawDb& r, const char* kind) {
            r.exec("PRAGMA writable_schema=ON");
            r.exec(std::string("UPDATE sqlite_master SET sql='CREATE ") + kind +
                   "INDEX \"contract\" ON \"Table1\" (\"contract\")' WHERE name='contract'");
            r.exec("PRAGMA writable_schema=OFF");
        };
        {
            RawDb r(file());
            declare(r, "");
        }
        // A connection of its own, which reads the changed schema.
        RawDb r(file());
        for (const auto& sql : statements) r.exec(sql);
        declare(r, "UNIQUE ");
    }

    struct Before {
        std::map<long long, std::string> table1, extra;
        std::vector<std::string> schema;
        TableDef def1, def2;
        std::string bytes;
    };
    Before snapshot() {
        Before b;
        b.table1 = dump(file(), "Table1");
        b.extra = dump(file(), "Extra");
        b.schema = schemaOf(file());
        auto db = engine->open("M:\\cusfile.mdb");
        b.def1 = db->tableDefinition("table1");
        b.def2 = db->tableDefinition("extra");
        b.bytes = readBytes(file());
        return b;
    }

    // The shortest of `times` repairs of the customer file as `bytes` holds
    // it, in microseconds: kill delays drawn against it fall inside a repair
    // however the machine's load varies.
    long long shortestRepair(const std::string& bytes, int times = 3) {
        long long best = -1;
        for (int k = 0; k < times; ++k) {
            writeBytes(file(), bytes);
            auto t0 = std::chrono::steady_clock::now();
            engine->repair("M:\\cusfile.mdb");
            long long took =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
            if (best < 0 || took < best) best = took;
        }
        return best;
    }

    // A repair of the customer file in a child process killed after
    // `delayMicros`; whether it was still running then.
    bool killRepairAfter(long long delayMicros) {
        int rc = runChildKilledAfter(
            [&] {
                makeSqliteEngine(drives, locale)->repair("M:\\cusfile.mdb");
                return 0;
            },
            std::chrono::microseconds(delayMicros));
        bool killed = rc == 128 + SIGKILL;
        if (!killed) {
            EXPECT_EQ(0, rc);
        }
        return killed;
    }

    // The repaired file opens through the engine with Table1's definition
    // intact, passes the library's own check, and every salvaged row is the
    // row that was there.
    void expectSoundResult(const Before& b, const fs::path& f, std::map<long long, std::string>* got = nullptr) {
        {
            RawDb r(f, SQLITE_OPEN_READONLY);
            EXPECT_EQ(std::vector<std::string>{"Tok|"}, r.rows("PRAGMA integrity_check"));
        }
        auto rows = dump(f, "Table1");
        for (auto& [id, text] : rows) {
            auto it = b.table1.find(id);
            if (it == b.table1.end() || it->second != text) {
                ADD_FAILURE() << "row " << id << " is not the row that was there: " << text.substr(0, 80);
                break;
            }
        }
        if (got) *got = rows;
        auto db = engine->open("M:\\" + f.filename().string());
        std::string why;
        EXPECT_TRUE(sameDefinition(b.def1, db->tableDefinition("table1"), why)) << why;
        auto rs = db->openTable("table1");
        EXPECT_EQ(static_cast<long long>(rows.size()), rs->recordCount());
    }
};

}  // namespace vtest
