#pragma once
// The repair tests' fixture: the raw library for building files fast and
// looking inside them, page-level damage, and a customer file with a second
// table built through the engine's schema.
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

namespace vtest {

using namespace platform;

// The raw library, for building fixtures fast and for looking inside files.
class Raw {
public:
    explicit Raw(const fs::path& p, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(p.c_str(), &db_, flags, nullptr) != SQLITE_OK) throw std::runtime_error("open");
    }
    ~Raw() { sqlite3_close_v2(db_); }
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : "";
            sqlite3_free(err);
            throw std::runtime_error(m + " in " + sql);
        }
    }
    // Every row of the query, its columns as typed texts.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_) + std::string(" in ") + sql);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::string r;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                int t = sqlite3_column_type(s, i);
                r += t == SQLITE_NULL ? "N" : t == SQLITE_INTEGER ? "I" : t == SQLITE_FLOAT ? "F" : "T";
                if (t == SQLITE_FLOAT) {
                    char b[40];
                    std::snprintf(b, sizeof b, "%.17g", sqlite3_column_double(s, i));
                    r += b;
                } else if (t != SQLITE_NULL) {
                    r += reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                }
                r += '|';
            }
            out.push_back(r);
        }
        std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        if (!err.empty()) throw std::runtime_error(err + " in " + sql);
        return out;
    }
    long long one(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() ? -1 : std::atoll(r[0].c_str() + 1);
    }

private:
    sqlite3* db_ = nullptr;
};

// The rows of a table keyed by rowid, each as one text.
inline std::map<long long, std::string> dump(const fs::path& file, const std::string& table) {
    Raw r(file, SQLITE_OPEN_READONLY);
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
    Raw r(file, SQLITE_OPEN_READONLY);
    return r.rows(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
}

struct PageInfo {
    long long page;
    std::string type;
    long long cells;
};
inline std::vector<PageInfo> pagesOf(const fs::path& file, const std::string& name) {
    Raw r(file, SQLITE_OPEN_READONLY);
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
        Raw r(file());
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
        fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            auto eng = makeSqliteEngine(drives, locale);
            try {
                eng->repair("M:\\cusfile.mdb");
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(0, WEXITSTATUS(status));
        }
        return WIFSIGNALED(status);
    }

    // The repaired file opens through the engine with Table1's definition
    // intact, passes the library's own check, and every salvaged row is the
    // row that was there.
    void expectSoundResult(const Before& b, const fs::path& f, std::map<long long, std::string>* got = nullptr) {
        {
            Raw r(f, SQLITE_OPEN_READONLY);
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
