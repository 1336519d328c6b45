// The import of a Jet file against the floor for reading it: the conversion
// of nwind.mdb (every table through the engine into a new file, synced, as
// one file of `velmora-store import` is converted) against reading all its
// rows through the same Jet reader library without writing anything, and
// against bare SQLite writing the same rows and indexes with nothing of the
// engine (what the conversion cannot go below). Also peak memory of each,
// and of the same with one table of the fixture imported ten times over (its
// rows streamed ten times into one table).
//
// Each measured run is a fresh process (this program started again with
// --child), so that its ru_maxrss is its own. Runs of the kinds
// alternate, so that the noise of a shared machine falls on both alike; the
// medians are compared. Wall time and the process's CPU time are both
// given: on a machine shared with other builds, writing a file stalls on the
// disk at moments reading never does, and the CPU time shows the work alone.
// Numbers are printed, not asserted.
//
// Usage: import_bench [--runs N] [--fixtures DIR]
//   N default 9; DIR the folder of nwind.mdb (default: shared/fixtures/jet
//   above the source tree, or VELMORA_JET_FIXTURES).
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/drives.h"
#include "platform/engine/engine.h"
#include "tools/store/import_convert.h"
#include "tools/store/import_jet.h"

namespace fs = std::filesystem;
namespace jet = storetool::jet;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& m) {
    std::fprintf(stderr, "import_bench: %s\n", m.c_str());
    std::exit(1);
}

// One table of a file presented `times` over as one table: its rows read
// again and again, its indexes without uniqueness (the keys repeat).
class Repeated final : public jet::JetFile {
public:
    Repeated(jet::JetFile& inner, std::string table, int times)
        : inner_(inner), table_(std::move(table)), times_(times) {}
    int version() const override { return inner_.version(); }
    std::vector<std::string> tableNames() const override { return {table_}; }
    jet::JetTable table(const std::string&) override {
        jet::JetTable t = inner_.table(table_);
        t.declaredRows *= times_;
        for (auto& ix : t.indexes) ix.unique = ix.primaryKey = false;
        return t;
    }
    class Rows final : public jet::JetFile::Rows {
    public:
        Rows(Repeated& r) : r_(r) {}
        bool next(std::vector<jet::JetValue>& row) override {
            for (;;) {
                if (!rows_) {
                    if (round_ == r_.times_) return false;
                    ++round_;
                    rows_ = r_.inner_.rows(r_.table_);
                }
                if (rows_->next(row)) return true;
                rows_.reset();
            }
        }

    private:
        Repeated& r_;
        std::unique_ptr<jet::JetFile::Rows> rows_;
        int round_ = 0;
    };
    std::unique_ptr<jet::JetFile::Rows> rows(const std::string&) override { return std::make_unique<Rows>(*this); }

private:
    jet::JetFile& inner_;
    std::string table_;
    int times_;
};

// Reads every value of every table; returns the rows read.
long long readAll(jet::JetFile& file) {
    long long rows = 0;
    std::vector<jet::JetValue> row;
    for (const auto& name : file.tableNames()) {
        file.table(name);
        auto r = file.rows(name);
        while (r->next(row)) ++rows;
    }
    return rows;
}

long long convert(jet::JetFile& file, const fs::path& dir) {
    platform::DriveMap drives;
    drives.set('M', dir);
    platform::Locale locale("MM/dd/yyyy");
    auto engine = platform::makeSqliteEngine(drives, locale);
    auto out = storetool::importing::convertJet(file, *engine, "M:\\out.mdb", nullptr);
    engine->closeAll();
    if (!out.converted || !out.problems.empty()) die("the conversion was not complete");
    FILE* f = std::fopen((dir / "out.mdb").c_str(), "rb");  // synced as the import syncs it
    if (!f || ::fsync(fileno(f)) != 0) die("fsync");
    std::fclose(f);
    long long rows = 0;
    for (const auto& t : out.tables) rows += t.written + t.setApart;
    return rows;
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Hands one value to SQLite through `to`: a statement's parameter or a
// virtual table's column, which take the same five kinds of value.
template <class To>
void hand(const jet::JetValue& v, To&& to) {
    using K = jet::JetValue::Kind;
    switch (v.kind) {
        case K::Null: to.null(); break;
        case K::Boolean:
        case K::Integer:
        case K::Money: to.integer(v.integer); break;
        case K::Single:
        case K::Double:
        case K::Date: to.real(v.real); break;
        case K::Text: to.text(v.data.data(), static_cast<int>(v.data.size())); break;
        case K::Bytes: to.blob(v.data.data(), static_cast<int>(v.data.size())); break;
    }
}

struct ToParameter {
    sqlite3_stmt* st;
    int k;
    void null() { sqlite3_bind_null(st, k); }
    void integer(long long i) { sqlite3_bind_int64(st, k, i); }
    void real(double r) { sqlite3_bind_double(st, k, r); }
    void text(const char* p, int n) { sqlite3_bind_text(st, k, p, n, SQLITE_STATIC); }
    void blob(const char* p, int n) { sqlite3_bind_blob(st, k, p, n, SQLITE_STATIC); }
};

struct ToResult {
    sqlite3_context* ctx;
    void null() { sqlite3_result_null(ctx); }
    void integer(long long i) { sqlite3_result_int64(ctx, i); }
    void real(double r) { sqlite3_result_double(ctx, r); }
    void text(const char* p, int n) { sqlite3_result_text(ctx, p, n, SQLITE_STATIC); }
    void blob(const char* p, int n) { sqlite3_result_blob(ctx, p, n, SQLITE_STATIC); }
};

// One table's rows as SQLite sees them through a virtual table: each row
// read from the Jet reader when SQLite asks for the next, its values handed
// over without a copy. So one INSERT ... SELECT writes a whole table.
struct Feed {
    jet::JetFile::Rows* rows = nullptr;
    std::vector<jet::JetValue> row;
    int columns = 0;
    bool end = false;
    long long count = 0;
};

// SQLite's table with the feed behind it (SQLite's part first, as it expects).
struct FeedTable {
    sqlite3_vtab base{};
    Feed* feed = nullptr;
};

int feedConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    auto* feed = static_cast<Feed*>(aux);
    std::string sql = "CREATE TABLE x(";
    for (int i = 0; i < feed->columns; ++i) sql += (i ? ", c" : "c") + std::to_string(i);
    if (sqlite3_declare_vtab(db, (sql + ")").c_str()) != SQLITE_OK) return SQLITE_ERROR;
    auto* table = new FeedTable;
    table->feed = feed;
    *out = &table->base;
    return SQLITE_OK;
}
int feedBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}
int feedDisconnect(sqlite3_vtab* v) {
    delete reinterpret_cast<FeedTable*>(v);
    return SQLITE_OK;
}
int feedOpen(sqlite3_vtab*, sqlite3_vtab_cursor** c) {
    *c = new sqlite3_vtab_cursor{};
    return SQLITE_OK;
}
int feedClose(sqlite3_vtab_cursor* c) {
    delete c;
    return SQLITE_OK;
}
Feed& feedOf(sqlite3_vtab_cursor* c) { return *reinterpret_cast<FeedTable*>(c->pVtab)->feed; }
int feedNext(sqlite3_vtab_cursor* c) {
    Feed& f = feedOf(c);
    f.end = !f.rows->next(f.row);
    if (!f.end) ++f.count;
    return SQLITE_OK;
}
int feedFilter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) { return feedNext(c); }
int feedEof(sqlite3_vtab_cursor* c) { return feedOf(c).end; }
int feedRowid(sqlite3_vtab_cursor* c, sqlite3_int64* r) {
    *r = feedOf(c).count;
    return SQLITE_OK;
}
int feedColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int i) {
    hand(feedOf(c).row[static_cast<size_t>(i)], ToResult{ctx});
    return SQLITE_OK;
}

// The least any conversion through SQLite costs: the same rows read the same
// way and inserted into untyped columns, the same indexes made afterwards,
// one transaction, the file synced: no engine, no checks, no report. Two
// forms: `perRow`, one prepared statement per table stepped for each row;
// otherwise one INSERT ... SELECT per table from a virtual table over the
// reader, which spares the per-statement work of each row (the least).
long long rawSqlite(jet::JetFile& file, const fs::path& dir, bool perRow) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "raw.db").c_str(), &db) != SQLITE_OK) die("sqlite open");
    auto exec = [&](const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    };
    auto quoted = [](const std::string& n) { return "\"" + n + "\""; };
    Feed feed;  // the module's client data: each table's rows in turn
    static sqlite3_module module = {0,          feedConnect, feedConnect, feedBestIndex, feedDisconnect,
                                    feedDisconnect, feedOpen,   feedClose,   feedFilter,    feedNext,
                                    feedEof,    feedColumn,  feedRowid};
    if (sqlite3_create_module(db, "feed", &module, &feed) != SQLITE_OK) die(sqlite3_errmsg(db));
    exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN");
    long long rows = 0;
    std::vector<jet::JetValue> row;
    int ix = 0;
    for (const auto& name : file.tableNames()) {
        jet::JetTable t = file.table(name);
        std::string cols, qs;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            cols += (i ? ", " : "") + quoted(t.columns[i].name);
            qs += i ? ", ?" : "?";
        }
        exec("CREATE TABLE " + quoted(name) + " (" + cols + ")");
        auto r = file.rows(name);
        if (!perRow) {
            feed = Feed{r.get(), {}, static_cast<int>(t.columns.size())};
            exec("CREATE VIRTUAL TABLE temp.feed USING feed");
            exec("INSERT INTO " + quoted(name) + " SELECT * FROM temp.feed");
            exec("DROP TABLE temp.feed");
            rows += feed.count;
        } else {
            sqlite3_stmt* st = nullptr;
            std::string ins = "INSERT INTO " + quoted(name) + " VALUES (" + qs + ")";
            if (sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
            while (r->next(row)) {
                for (size_t i = 0; i < row.size(); ++i) hand(row[i], ToParameter{st, static_cast<int>(i + 1)});
                if (sqlite3_step(st) != SQLITE_DONE) die(sqlite3_errmsg(db));
                sqlite3_reset(st);
                ++rows;
            }
            sqlite3_finalize(st);
        }
        for (const auto& x : t.indexes) {
            if (x.columns.empty()) continue;
            std::string keys;
            for (const auto& c : x.columns) keys += (keys.empty() ? "" : ", ") + quoted(c);
            exec("CREATE INDEX ix" + std::to_string(++ix) + " ON " + quoted(name) + " (" + keys + ")");
        }
    }
    exec("COMMIT");
    sqlite3_close(db);
    FILE* f = std::fopen((dir / "raw.db").c_str(), "rb");
    if (!f || ::fsync(fileno(f)) != 0) die("fsync");
    std::fclose(f);
    return rows;
}

// --child OP FIXTURE WORKDIR: one run; prints "seconds cpu-seconds rows".
int child(char** argv) {
    std::string op = argv[2];
    fs::path work = argv[4];
    fs::remove_all(work);
    fs::create_directories(work);
    auto t0 = Clock::now();
    double c0 = cpuSeconds();
    auto file = jet::JetFile::open(argv[3]);
    long long rows = 0;
    if (op == "read") rows = readAll(*file);
    else if (op == "raw" || op == "rawrows") rows = rawSqlite(*file, work, op == "rawrows");
    else if (op == "convert") rows = convert(*file, work);
    else if (op == "read10" || op == "raw10" || op == "rawrows10" || op == "convert10") {
        Repeated ten(*file, "Order Details", 10);
        rows = op == "read10"      ? readAll(ten)
               : op == "convert10" ? convert(ten, work)
                                   : rawSqlite(ten, work, op == "rawrows10");
    } else die("unknown run " + op);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.6f %.6f %lld\n", secs, cpuSeconds() - c0, rows);
    return 0;
}

struct Run {
    double seconds = 0, cpu = 0, maxrssMb = 0;
    long long rows = 0;
};

Run spawn(const std::string& self, const std::string& op, const fs::path& fixture, const fs::path& work) {
    fs::path out = work.string() + ".out";
    std::vector<std::string> args = {self, "--child", op, fixture.string(), work.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    if (posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ) != 0) die("spawn");
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) < 0) die("wait4");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("the run " + op + " failed");
    Run r;
    r.maxrssMb = ru.ru_maxrss / 1024.0;
    std::ifstream in(out);
    in >> r.seconds >> r.cpu >> r.rows;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

fs::path findFixtures() {
    if (const char* e = std::getenv("VELMORA_JET_FIXTURES")) return e;
    for (fs::path p = VELMORA_SOURCE_DIR;; p = p.parent_path()) {
        if (fs::exists(p / "shared/fixtures/jet/nwind.mdb")) return p / "shared/fixtures/jet";
        if (p == p.parent_path()) return {};
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) return child(argv);
    int runs = 9;
    fs::path fixtures = findFixtures();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--fixtures" && i + 1 < argc) fixtures = argv[++i];
        else die("usage: import_bench [--runs N] [--fixtures DIR]");
    }
    fs::path nwind = fixtures / "nwind.mdb";
    if (!fs::exists(nwind)) die("nwind.mdb not found (give --fixtures DIR or set VELMORA_JET_FIXTURES)");
    std::string self = fs::canonical("/proc/self/exe").string();
    fs::path work = fs::temp_directory_path() / ("velmora-import-bench-" + std::to_string(::getpid()));

    struct Kind {
        const char* op;
        std::vector<double> secs, cpu;
        double maxrss = 0;
        long long rows = 0;
    };
    Kind kinds[] = {{"read", {}, {}, 0, 0},      {"rawrows", {}, {}, 0, 0},   {"raw", {}, {}, 0, 0},
                    {"convert", {}, {}, 0, 0},   {"read10", {}, {}, 0, 0},    {"rawrows10", {}, {}, 0, 0},
                    {"raw10", {}, {}, 0, 0},     {"convert10", {}, {}, 0, 0}};
    for (int k = 0; k < runs; ++k)
        for (auto& kind : kinds) {
            Run r = spawn(self, kind.op, nwind, work);
            kind.secs.push_back(r.seconds);
            kind.cpu.push_back(r.cpu);
            kind.maxrss = std::max(kind.maxrss, r.maxrssMb);
            kind.rows = r.rows;
        }
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::remove(work.string() + ".out", ec);

    // kinds[first]: the floor, then bare SQLite by rows, by tables, and the conversion.
    auto line = [&](const char* what, size_t first) {
        const Kind& floor = kinds[first];
        const Kind* others[] = {&kinds[first + 1], &kinds[first + 2], &kinds[first + 3]};
        const char* labels[] = {"read through the Jet reader (the floor)        ",
                                "read, written by bare SQLite, a step per row   ",
                                "read, written by bare SQLite, a step per table ",
                                "converted through the engine, synced           "};
        const char* shortLabels[] = {"", "bare SQLite by rows  ", "bare SQLite by tables", "conversion           "};
        double w0 = median(floor.secs), c0 = median(floor.cpu);
        std::string head = std::string(what) + ", " + std::to_string(others[2]->rows) + " rows";
        std::printf("  %-50s   wall ms   CPU ms   to the floor: wall  CPU\n", head.c_str());
        for (size_t j = 0; j < 4; ++j) {
            const Kind* k = j == 0 ? &floor : others[j - 1];
            double w = median(k->secs), c = median(k->cpu);
            std::printf("    %s %8.1f %8.1f                 %5.2f %5.2f\n", labels[j], w * 1e3, c * 1e3, w / w0,
                        c / c0);
        }
        // The spread: each run against the floor's run of the same round.
        for (size_t j = 1; j < 4; ++j) {
            const Kind* k = others[j - 1];
            std::vector<double> rw, rc;
            for (size_t i = 0; i < k->secs.size(); ++i) {
                rw.push_back(k->secs[i] / floor.secs[i]);
                rc.push_back(k->cpu[i] / floor.cpu[i]);
            }
            std::sort(rw.begin(), rw.end());
            std::sort(rc.begin(), rc.end());
            std::printf("      %s to the floor run by run, min/median/max: wall %.2f/%.2f/%.2f, CPU %.2f/%.2f/%.2f\n",
                        shortLabels[j], rw.front(), median(rw), rw.back(), rc.front(), median(rc), rc.back());
        }
    };
    std::printf("import of %s, median of %d runs each (fresh processes, alternating)\n", nwind.c_str(), runs);
    line("every table of the file", 0);
    line("Order Details ten times over", 4);
    std::printf("  target: the conversion at most 3 times the floor\n");
    std::printf("  peak memory (ru_maxrss, MB; target <= 64): read %.1f, bare SQLite %.1f/%.1f, convert %.1f; "
                "ten times: read %.1f, bare SQLite %.1f/%.1f, convert %.1f\n",
                kinds[0].maxrss, kinds[1].maxrss, kinds[2].maxrss, kinds[3].maxrss, kinds[4].maxrss, kinds[5].maxrss,
                kinds[6].maxrss, kinds[7].maxrss);
    return 0;
}
