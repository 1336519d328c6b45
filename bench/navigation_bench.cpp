// A record set walked from its first row to its last (moveFirst, then
// moveNext to the end, one key field read per row) over a table of 50,000
// rows, in a two-column index with many equal keys, in a unique index and
// in the table's own order; against the same walk in plain SQLite (one
// query in the same order, stepped to its end) on the same file in the same
// run. Also the peak memory of the process before and after the walks: a
// walk holds one row at a time, whatever the size of the table.
//
// Usage: navigation_bench [--rows N] [--runs K]
//   N rows (default 50000); K runs of each walk (default 7, at least 5),
//   the engine's and the reference's interleaved so that the machine's load
//   falls on both alike. Numbers are printed, not asserted.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/drives.h"
#include "platform/engine/engine.h"
#include "platform/failure.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& m) {
    std::fprintf(stderr, "navigation_bench: %s\n", m.c_str());
    std::exit(1);
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) die(std::string(what) + ": " + sqlite3_errmsg(db));
}

platform::TableDef table() {
    using platform::ColumnType;
    platform::TableDef t;
    t.name = "Table1";
    t.columns = {{"contract", ColumnType::Text, 10, {}},
                 {"lastname", ColumnType::Text, 20, {}},
                 {"firstname", ColumnType::Text, 20, {}},
                 {"amount", ColumnType::Currency, 0, {}}};
    t.indexes = {{"contract", {"contract"}, true}, {"NAME", {"lastname", "firstname"}, false}};
    return t;
}

// Rows not in key order, with many equal names, written by the library
// into a table the engine made.
void fill(const fs::path& file, int rows) {
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO Table1 (contract, lastname, firstname, amount) VALUES (?1, ?2, ?3, ?4)",
                             -1, &ins, nullptr),
          db, "prepare");
    for (int k = 0; k < rows; ++k) {
        char c[16], l[16];
        std::snprintf(c, sizeof c, "K%06d", static_cast<int>((k * 7919LL) % rows));
        std::snprintf(l, sizeof l, "name%03d", k % 500);
        sqlite3_bind_text(ins, 1, c, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, l, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, k % 3 ? "Ann" : "Bob", -1, SQLITE_STATIC);
        sqlite3_bind_int64(ins, 4, k * 12345LL);
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

struct Order {
    const char* index;   // the engine's index ("" the table's order)
    const char* column;  // the key field read on each row
    const char* orderBy;  // the same order in plain SQLite
};

// The engine's walk; the rows met.
long long engineWalk(platform::Recordset& rs, const Order& o) {
    rs.setIndex(o.index);
    long long n = 0;
    size_t chars = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        chars += rs.field(o.column).toText().size();
        ++n;
    }
    return chars ? n : -1;
}

// The same walk in plain SQLite: one query in the same order.
long long plainWalk(sqlite3* db, const Order& o) {
    std::string sql = std::string("SELECT rowid, * FROM Table1 ORDER BY ") + o.orderBy;
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, "prepare");
    long long n = 0;
    size_t chars = 0;
    int col = std::string(o.column) == "contract" ? 1 : 2;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        chars += static_cast<size_t>(sqlite3_column_bytes(s, col));
        ++n;
    }
    check(rc, db, "step");
    sqlite3_finalize(s);
    return chars ? n : -1;
}

template <class Walk>
double timed(Walk&& walk, long long expected) {
    auto t0 = Clock::now();
    long long n = walk();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (n != expected) die("a walk met " + std::to_string(n) + " rows of " + std::to_string(expected));
    return ms;
}

struct Spread {
    double min, median, max;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 50000, runs = 7;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rows" && i + 1 < argc) rows = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc) runs = std::max(5, std::atoi(argv[++i]));
        else die("usage: navigation_bench [--rows N] [--runs K]");
    }
    fs::path work = fs::temp_directory_path() / ("velmora-navigation-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    int status = 0;
    try {
        platform::DriveMap drives;
        drives.set('M', work);
        platform::Locale locale("MM/dd/yyyy");
        auto engine = platform::makeSqliteEngine(drives, locale);
        engine->create("M:\\cusfile.mdb")->createTable(table());
        engine->closeAll();
        fill(work / "cusfile.mdb", rows);

        auto db = engine->open("M:\\cusfile.mdb");
        auto rs = db->openTable("Table1");
        sqlite3* plain = nullptr;
        check(sqlite3_open_v2((work / "cusfile.mdb").c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), plain, "open");

        const Order orders[] = {{"NAME", "lastname", "lastname, firstname, rowid"},
                                {"contract", "contract", "contract"},
                                {"", "contract", "rowid"}};
        double before = peakMb();
        std::printf("a walk over %d rows, %d runs each (ms)      min   median      max\n", rows, runs);
        for (const Order& o : orders) {
            std::vector<double> eng, ref;
            for (int k = 0; k < runs; ++k) {
                eng.push_back(timed([&] { return engineWalk(*rs, o); }, rows));
                ref.push_back(timed([&] { return plainWalk(plain, o); }, rows));
            }
            Spread e = spread(eng), r = spread(ref);
            std::string name = *o.index ? std::string("index '") + o.index + "'" : std::string("table order");
            std::printf("  %-16s engine           %8.1f %8.1f %8.1f\n", name.c_str(), e.min, e.median, e.max);
            std::printf("  %-16s plain SQLite     %8.1f %8.1f %8.1f\n", "", r.min, r.median, r.max);
            std::printf("  %-16s engine / plain   %8.2f %8.2f          (of the minimums, of the medians)\n", "",
                        e.min / r.min, e.median / r.median);
        }
        std::printf("  peak memory (ru_maxrss): %.1f MB before the walks, %.1f MB after\n", before, peakMb());
        sqlite3_close(plain);
    } catch (const platform::Failure& f) {
        std::fprintf(stderr, "navigation_bench: %s\n", f.what());
        status = 1;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return status;
}
