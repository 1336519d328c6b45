// Repair and compaction on a customer file of 100,000 accounts built through
// the engine, against the same work with the same safety done by SQLite
// itself (its full integrity check, then its in-place VACUUM), and beside
// SQLite's VACUUM INTO and a plain file copy; peak memory of each at 20,000,
// 50,000 and 100,000 rows; and the share of rows a repair salvages from a
// file with five overwritten leaf pages.
//
// Each measured operation runs in a fresh process (this program started
// again with --child), so its ru_maxrss is its own and not what building the
// files left behind. Numbers are printed, not asserted.
//
// Usage: repair_bench [--rows N] [--runs K] [--build-dir DIR] [--keep]
//   N default 100000; the smaller files have N/5 and N/2 rows. The files are built through the
//   engine in DIR (default: the work directory under $TMPDIR or /tmp) and
//   copied to the work directory for the measurements; the cost of adding
//   rows on the work directory's own disk is measured on a sample either way.
//   K (default 5, at least 5) runs of each timed operation, interleaved, so
//   that the machine's load falls on all of them alike.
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
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/rules/customer_columns.h"
#include "platform/dates.h"
#include "platform/drives.h"
#include "platform/engine/engine.h"
#include "platform/failure.h"
#include "platform/money.h"

namespace fs = std::filesystem;
using platform::Value;

// Passed to posix_spawn, so each child runs with this process's environment, TMPDIR included.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Seconds since t0, as a double. steady_clock never jumps when the wall clock is changed.
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Exits with status 1. In a child, that nonzero status makes the parent's spawn stop the whole
// bench.
[[noreturn]] void die(const std::string& m) {
    std::fprintf(stderr, "repair_bench: %s\n", m.c_str());
    std::exit(1);
}

// Opens the file read-only only to fsync it, so a copied or vacuumed file is on disk before the
// child's time is taken. Any failure ends the program.
void fsyncPath(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) die("fsync " + p.string());
    ::close(fd);
}

// A seeded Mersenne Twister, so the same seed gives the same accounts and the same damaged pages
// on every run.
class Rng {
public:
    explicit Rng(uint32_t seed) : g_(seed) {}
    // Maps a draw into [lo, hi] inclusive by remainder. range(1, 12) takes g_() % 12 and adds 1,
    // giving 1..12.
    int range(int lo, int hi) { return lo + static_cast<int>(g_() % static_cast<uint32_t>(hi - lo + 1)); }
    uint32_t raw() { return g_(); }

private:
    std::mt19937 g_;
};

// Capital letters. After the first position, each character is a space when range(0, 6) is 0,
// about one in seven, so a string never starts with a space.
std::string letters(Rng& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i && r.range(0, 6) == 0) ? ' ' : static_cast<char>('A' + r.range(0, 25));
    return s;
}

// One account with every column filled at lengths a store's data has.
void addAccount(platform::Recordset& rs, int i, Rng& r) {
    // "MM/dd/yyyy" and its terminator take 11 bytes, which fit in 16.
    char date[16];
    // addNew starts a row, the setField calls below fill it, and update commits it.
    rs.addNew();
    for (const auto& c : accounts::customerColumns()) {
        std::string_view name = c.name;
        switch (c.type) {
            case platform::ColumnType::Text: {
                // Column number 1 gets a key unique per row: row 0 gets "B1000000" and row 42 gets
                // "B1000042".
                if (c.number == 1) { rs.setField(name, "B" + std::to_string(1000000 + i)); break; }
                if (c.has(accounts::DateText)) {
                    // The day stops at 28, so every month and day pair drawn is a real date.
                    std::snprintf(date, sizeof date, "%02d/%02d/%04d", r.range(1, 12), r.range(1, 28), r.range(1940, 2025));
                    rs.setField(name, std::string(date));
                    break;
                }
                // Many fields of a real account are blank; the rest are rarely full.
                if (r.range(0, 99) < 30) break;
                // Columns of 255 or more get 1 to 12 letters. Narrower ones get a quarter to three
                // quarters of their size: size 20 gives 5 to 15, and size 1 gives exactly 1, since
                // max keeps both bounds at least 1.
                int width = c.size >= 255 ? r.range(1, 12) : r.range(std::max(1, c.size / 4), std::max(1, c.size * 3 / 4));
                rs.setField(name, letters(r, width));
                break;
            }
            // A memo gets 0 to 3 letters, so some memos are empty strings.
            case platform::ColumnType::Memo: rs.setField(name, letters(r, r.range(0, 3))); break;
            case platform::ColumnType::Currency:
                // r times 100 ten-thousandths is r hundredths, so amounts run from 0 to 5000.00 in
                // whole hundredths.
                rs.setField(name, platform::Money::fromTenThousandths(int64_t(r.range(0, 500000)) * 100));
                break;
            case platform::ColumnType::Double: rs.setField(name, double(r.range(0, 90))); break;
            case platform::ColumnType::Single: rs.setField(name, double(r.range(1, 12))); break;
            // Any other column type gets an integer from 0 to 9.
            default: rs.setField(name, r.range(0, 9)); break;
        }
    }
    // The time addAccounts reports is the sum of these per-row updates.
    rs.update();
}

// Adds rows [from, to) to the customer file `name` in `dir`; returns seconds.
double addAccounts(const fs::path& dir, const std::string& name, int from, int to, bool create) {
    // Maps drive letter M to dir, so the engine takes the path "M:\name".
    platform::DriveMap drives;
    drives.set('M', dir);
    platform::Locale locale("MM/dd/yyyy");
    auto engine = platform::makeSqliteEngine(drives, locale);
    std::shared_ptr<platform::Database> db;
    if (create) {
        db = engine->create("M:\\" + name);
        // Only a new file needs the customer table; a reopened one already has Table1.
        db->createTable(accounts::customerTableDef(true));
    } else {
        db = engine->open("M:\\" + name);
    }
    // "Table1" is also the table whose leaf pages the damage step picks from dbstat.
    auto rs = db->openTable("Table1");
    // The seed depends on from, so each batch (from 0, small and mid) draws its own repeatable
    // sequence.
    Rng r(7u + static_cast<uint32_t>(from));
    // Only the loop of rows is timed; opening and closing the database are not.
    auto t0 = Clock::now();
    for (int i = from; i < to; ++i) addAccount(*rs, i, r);
    double s = since(t0);
    rs->close();
    db->close();
    return s;
}

// ---- the child side: one operation, its time written to a result file

int child(int argc, char** argv) {
    // --child OP RESULT ARGS...
    std::string op = argv[2];
    // The parent names this file. Its first line is the time in seconds, followed for a repair by
    // counts and notes.
    std::ofstream result(argv[3]);
    // The clock starts before any file is opened, so opening counts toward every operation's time.
    auto t0 = Clock::now();
    try {
        // noop does no work, so its peak memory is that of an empty child process.
        if (op == "noop") {
        } else if (op == "copy") {
            // copy_file throws if the target exists, which is why the parent removes out.mdb
            // before each run.
            fs::copy_file(argv[4], argv[5]);
            fsyncPath(argv[5]);
        } else if (op == "vacuum" || op == "vacuum-sync") {
            sqlite3* db = nullptr;
            // Read-only is enough for VACUUM INTO, which writes only the new file.
            if (sqlite3_open_v2(argv[4], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open");
            std::string sql = std::string("VACUUM INTO '") + argv[5] + "'";
            char* err = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) die(err ? err : "vacuum");
            sqlite3_close(db);
            // Only vacuum-sync flushes, so the two table rows differ by the cost of getting the
            // copy onto disk.
            if (op == "vacuum-sync") fsyncPath(argv[5]);
        } else if (op == "check-vacuum") {
            // The reference for the repair of a sound file: SQLite's own full
            // check of the file, then its own rebuild in place.
            sqlite3* db = nullptr;
            // Read-write because VACUUM rewrites this file in place. The parent passes work.mdb, a
            // fresh copy of the big file for each run.
            if (sqlite3_open_v2(argv[4], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die("open");
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
            // A sound file gives the single row "ok". Any other text, or no row at all, stops the
            // child with status 1.
            if (sqlite3_step(st) != SQLITE_ROW || std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok"))
                die("integrity_check");
            sqlite3_finalize(st);
            char* err = nullptr;
            if (sqlite3_exec(db, "VACUUM", nullptr, nullptr, &err) != SQLITE_OK) die(err ? err : "vacuum");
            sqlite3_close(db);
        } else if (op == "repair" || op == "compact") {
            platform::DriveMap drives;
            drives.set('M', argv[4]);
            platform::Locale locale("MM/dd/yyyy");
            auto engine = platform::makeSqliteEngine(drives, locale);
            // The repair writes its time, rowsKept, rowsInConflict and a 0 or 1 damaged flag on
            // one line, then one line per note. It returns here, so the plain time line at the end
            // is not written.
            if (op == "repair") {
                auto rep = engine->repair(std::string("M:\\") + argv[5]);
                double s = since(t0);
                result << s << " " << rep.rowsKept << " " << rep.rowsInConflict << " " << (rep.damaged ? 1 : 0) << "\n";
                for (auto& n : rep.notes) result << n << "\n";
                return 0;
            }
            // Reads argv[5] and writes argv[6], both names on drive M.
            engine->compact(std::string("M:\\") + argv[5], std::string("M:\\") + argv[6]);
        } else {
            die("unknown child op " + op);
        }
    } catch (const std::exception& e) {
        // An exception from the engine or the filesystem becomes a nonzero exit, which the parent
        // reports as this operation failing.
        die(op + ": " + e.what());
    }
    // Every other operation writes only its elapsed seconds. spawn reads that as the first number.
    result << since(t0) << "\n";
    (void)argc;
    return 0;
}

// What one child reports, or, after measure, the summary of several runs.
struct Run {
    double seconds = 0;                 // the median of the runs
    double minSeconds = 0, maxSeconds = 0;
    double maxrssMb = 0;
    std::vector<std::string> lines;  // the result file after the time
    std::string first;               // the rest of the first line
};

// The path of this executable, set in main before any spawn.
std::string self;
// The temporary directory that holds every file, the result file of each child included.
fs::path workDir;

// Starts this program again as "--child OP RESULT ARGS..." and waits for it. wait4 returns that
// child's own rusage, so the peak memory is not the parent's.
Run spawn(const std::vector<std::string>& args) {
    // Every child uses the same result file. That works because spawn waits for each child before
    // the next starts, and ofstream truncates the file.
    fs::path resultFile = workDir / "child.result";
    std::vector<std::string> full = {self, "--child", args[0], resultFile.string()};
    full.insert(full.end(), args.begin() + 1, args.end());
    std::vector<char*> argv;
    // data() of a non-const string gives the char* that argv needs. full outlives the child, since
    // the child is waited for in this call.
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) die("spawn");
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) < 0) die("wait4");
    // A signal, a crash or a nonzero exit of any child ends the bench.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("child " + args[0] + " failed");
    Run run;
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    run.maxrssMb = ru.ru_maxrss / 1024.0;
    std::ifstream in(resultFile);
    std::string line;
    std::getline(in, line);
    std::istringstream first(line);
    // Takes the seconds, then getline puts the rest of the line into run.first with its leading
    // space, for example " 100000 0 0" for a repair.
    first >> run.seconds;
    std::getline(first, run.first);
    while (std::getline(in, line)) run.lines.push_back(line);
    return run;
}

// Removes the database and its rollback journal. ec swallows errors such as the file not existing.
void removeDb(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    fs::remove(p.string() + "-journal", ec);
}

// Median, least and most time and largest memory of `times` runs; `before`
// prepares each run.
template <class Prepare, class After>
Run measure(int times, const std::vector<std::string>& args, Prepare before, After after) {
    // before and after fall outside the timing, since only the child's clock counts. The run with
    // the largest peak memory is kept (on a tie, the later one), then its time is replaced by the
    // median. With times 1, that one run is min, median and max.
    std::vector<double> secs;
    Run worst;
    for (int k = 0; k < times; ++k) {
        before();
        Run r = spawn(args);
        after();
        secs.push_back(r.seconds);
        if (r.maxrssMb >= worst.maxrssMb) worst = r;
    }
    std::sort(secs.begin(), secs.end());
    // With an even count, size/2 picks the upper middle value, index 3 of 6.
    worst.seconds = secs[secs.size() / 2];
    worst.minSeconds = secs.front();
    worst.maxSeconds = secs.back();
    return worst;
}

// The same, for several operations run in turn `times` over, so that a
// stretch of load on the machine falls on all of them alike.
struct Op {
    // The operation name followed by its arguments, in the form spawn takes.
    std::vector<std::string> args;
    std::function<void()> before, after;
    // One time per round; worst is kept as in measure.
    std::vector<double> secs;
    Run worst;
};
// Round k runs every op once in the given order, so with 6 ops and 5 runs, 30 children alternate,
// and a slow stretch of the machine hits neighbouring ops alike. The Ops belong to the caller.
void measureInterleaved(int times, std::vector<Op*> ops) {
    for (int k = 0; k < times; ++k)
        for (Op* op : ops) {
            op->before();
            Run r = spawn(op->args);
            op->after();
            op->secs.push_back(r.seconds);
            if (r.maxrssMb >= op->worst.maxrssMb) op->worst = r;
        }
    for (Op* op : ops) {
        std::sort(op->secs.begin(), op->secs.end());
        op->worst.seconds = op->secs[op->secs.size() / 2];
        op->worst.minSeconds = op->secs.front();
        op->worst.maxSeconds = op->secs.back();
    }
}

double mb(const fs::path& p) { return static_cast<double>(fs::file_size(p)) / (1024.0 * 1024.0); }

// One leaf page of Table1 as dbstat reports it: its page number, counted from 1, and the rows
// (cells) on it.
struct LeafPage {
    long long page;
    long long cells;
};

}  // namespace

int main(int argc, char** argv) {
    // Checked first, so a child skips option parsing and the work directory. spawn always passes
    // at least four arguments.
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return child(argc, argv);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows while it runs
    int rows = 100000;
    int runs = 5;
    bool keep = false;
    std::string buildBase;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // atoi gives 0 for text that is not a number, and the check below rejects that.
        if (a == "--rows" && i + 1 < argc) rows = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(5, std::atoi(argv[++i]));
        else if (a == "--build-dir" && i + 1 < argc) buildBase = argv[++i];
        else if (a == "--keep") keep = true;
        else {
            std::fprintf(stderr, "usage: repair_bench [--rows N] [--runs K] [--build-dir DIR] [--keep]\n");
            return 2;
        }
    }
    // The smallest file has rows/5 accounts, so 1000 rows gives 200.
    if (rows < 1000) die("--rows must be at least 1000");
    int small = rows / 5;
    self = fs::read_symlink("/proc/self/exe").string();
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the XXXXXX in the string's own buffer, so tmpl then names the new
    // directory.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-repair-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) die("mkdtemp");
    workDir = tmpl;
    std::printf("repair_bench: customer files of %d, %d and %d accounts in %s\n", small, rows / 2, rows,
                workDir.c_str());
    std::printf("sqlite %s\n\n", sqlite3_libversion());

    // ---- the cost of one add on the work directory's disk
    const int sample = 1000;
    // The sample is taken on workDir even when building elsewhere, so the per-row cost is that of
    // the disk the measurements use.
    double tSample = addAccounts(workDir, "sample.mdb", 0, sample, true);
    removeDb(workDir / "sample.mdb");
    // For example, 2.5 s for 1000 rows is 2.5 ms a row. At 100000 rows that projects to 250 s,
    // which gets the over-a-minute flag.
    double perRow = tSample / sample;
    std::printf("adding rows through Recordset addNew/setField/update (one durable commit per row):\n");
    std::printf("  on %s: %d rows in %.2f s = %.3f ms/row; %d rows would take %.0f s%s\n", workDir.c_str(), sample,
                tSample, 1000.0 * perRow, rows, perRow * rows,
                perRow * rows > 60 ? "   ENGINE PERFORMANCE PROBLEM: over a minute" : "");

    // ---- build through the engine
    fs::path buildDir = workDir;
    // With --build-dir, the files are built in a fresh directory under it, then copied into
    // workDir and the build directory is removed.
    if (!buildBase.empty()) {
        std::string b = buildBase + "/velmora-repair-bench-build-XXXXXX";
        if (!mkdtemp(b.data())) die("mkdtemp " + buildBase);
        buildDir = b;
    }
    const std::string smallName = "small.mdb", midName = "mid.mdb", bigName = "cusfile.mdb";
    int mid = rows / 2;
    // Each file is the one before it with more rows added.
    double tSmall = addAccounts(buildDir, smallName, 0, small, true);
    // mid.mdb starts as a copy of the small file and adds rows [small, mid). The big file starts
    // from mid.mdb in the same way.
    fs::copy_file(buildDir / smallName, buildDir / midName);
    double tMid = tSmall + addAccounts(buildDir, midName, small, mid, false);
    fs::copy_file(buildDir / midName, buildDir / bigName);
    double tAll = tMid + addAccounts(buildDir, bigName, mid, rows, false);
    std::printf("  on %s: %d rows in %.1f s (%.3f ms/row); %d rows in %.1f s (%.3f ms/row)%s\n", buildDir.c_str(),
                small, tSmall, 1000.0 * tSmall / small, rows, tAll, 1000.0 * tAll / rows,
                tAll > 60 ? "   ENGINE PERFORMANCE PROBLEM: over a minute" : "");
    if (buildDir != workDir) {
        for (const auto& n : {smallName, midName, bigName}) fs::copy_file(buildDir / n, workDir / n);
        fs::remove_all(buildDir);
    }
    std::printf("  file sizes: %.1f MB, %.1f MB and %.1f MB\n\n", mb(workDir / smallName), mb(workDir / midName),
                mb(workDir / bigName));

    // ---- times on the big file
    fs::path big = workDir / bigName;
    fs::path out = workDir / "out.mdb";
    fs::path work = workDir / "work.mdb";
    // none, for operations that need no cleanup after their run.
    auto none = [] {};
    // Removes out.mdb before and after each run, so copy, VACUUM INTO and compact always find no
    // target.
    auto dropOut = [&] { removeDb(out); };
    // check-vacuum rewrites the file it is given and repair works on its file directly, so each
    // run gets a new copy of the big file. The copy is not timed.
    auto prepWork = [&] {
        removeDb(work);
        fs::copy_file(big, work);
    };
    // Aggregate order: args, before, after, then empty times and an empty worst run.
    Op copyOp{{"copy", big.string(), out.string()}, dropOut, dropOut, {}, {}};
    Op vacOp{{"vacuum", big.string(), out.string()}, dropOut, dropOut, {}, {}};
    Op vacSyncOp{{"vacuum-sync", big.string(), out.string()}, dropOut, dropOut, {}, {}};
    Op refOp{{"check-vacuum", work.string()}, prepWork, none, {}, {}};
    // repair takes the directory for drive M and a file name on it, not a full path.
    Op repOp{{"repair", workDir.string(), "work.mdb"}, prepWork, none, {}, {}};
    Op cmpOp{{"compact", workDir.string(), bigName, "out.mdb"}, dropOut, dropOut, {}, {}};
    // Six ops times runs children in all.
    measureInterleaved(runs, {&copyOp, &vacOp, &vacSyncOp, &refOp, &repOp, &cmpOp});
    const Run &copyT = copyOp.worst, &vacT = vacOp.worst, &vacST = vacSyncOp.worst, &refT = refOp.worst,
              &repT = repOp.worst, &cmpT = cmpOp.worst;
    std::printf("times on the %d-row file (%d runs of each, interleaved, each in a fresh process):\n", rows, runs);
    std::printf("                                       min     median      max\n");
    auto line = [](const char* what, const Run& r) {
        std::printf("  %-32s %7.3f s %7.3f s %7.3f s\n", what, r.minSeconds, r.seconds, r.maxSeconds);
    };
    line("file copy + fsync", copyT);
    line("VACUUM INTO", vacT);
    line("VACUUM INTO + fsync", vacST);
    line("integrity_check + VACUUM", refT);
    line("Engine::repair (sound file)", repT);
    line("Engine::compact", cmpT);
    // Compares median with median, min with min and max with max. The flag depends on the median
    // ratio alone.
    std::printf("  Engine::repair = %.2f x integrity_check + VACUUM in place (median; min %.2f, max %.2f)"
                "  (target: at most 1.5 x)%s\n",
                repT.seconds / refT.seconds, repT.minSeconds / refT.minSeconds, repT.maxSeconds / refT.maxSeconds,
                repT.seconds / refT.seconds > 1.5 ? "   OVER THE TARGET" : "");
    std::printf("  Engine::repair = %.2f x VACUUM INTO (the old reference), %.2f x VACUUM INTO + fsync, %.1f x copy\n",
                repT.seconds / vacT.seconds, repT.seconds / vacST.seconds, repT.seconds / copyT.seconds);
    std::printf("  Engine::compact = %.2f x VACUUM INTO, %.2f x VACUUM INTO + fsync, %.1f x copy\n",
                cmpT.seconds / vacT.seconds, cmpT.seconds / vacST.seconds, cmpT.seconds / copyT.seconds);
    {
        long long kept = 0;
        // rowsKept is the first field of repT.first. The stream skips the leading space.
        std::istringstream(repT.first) >> kept;
        std::printf("  repair kept %lld rows\n\n", kept);
    }

    // ---- memory at three sizes
    auto noop = spawn({"noop"});
    // The noop child above gives the memory floor the other readings sit on.
    struct Mem {
        double repair, compact, vacuum, reference;
    };
    // Runs each operation once on the named file. The big file's figures come from the timed runs
    // instead.
    auto memoryAt = [&](const std::string& name) {
        fs::path src = workDir / name;
        auto prep = [&] {
            removeDb(work);
            fs::copy_file(src, work);
        };
        Mem m;
        // repair and check-vacuum work on a copy in work.mdb, while compact and VACUUM INTO read
        // the source file itself.
        m.repair = measure(1, {"repair", workDir.string(), "work.mdb"}, prep, none).maxrssMb;
        m.compact = measure(1, {"compact", workDir.string(), name, "out.mdb"}, dropOut, dropOut).maxrssMb;
        m.vacuum = measure(1, {"vacuum", src.string(), out.string()}, dropOut, dropOut).maxrssMb;
        m.reference = measure(1, {"check-vacuum", work.string()}, prep, none).maxrssMb;
        return m;
    };
    Mem ms = memoryAt(smallName), mm = memoryAt(midName);
    // The big file's peaks are those of the largest of the timed runs.
    Mem mbig{repT.maxrssMb, cmpT.maxrssMb, vacT.maxrssMb, refT.maxrssMb};
    std::printf("peak memory, ru_maxrss (MB):   %7d rows %7d rows %7d rows   growth %d->%d   %d->%d\n", small, mid,
                rows, small, mid, mid, rows);
    std::printf("  empty process            %7.1f\n", noop.maxrssMb);
    auto memLine = [&](const char* what, double a, double b, double c) {
        // The growth columns are the differences between neighbouring sizes: mid minus small, then
        // full minus mid.
        std::printf("  %-24s %7.1f      %7.1f      %7.1f          %+6.1f          %+6.1f\n", what, a, b, c, b - a, c - b);
    };
    memLine("Engine::repair", ms.repair, mm.repair, mbig.repair);
    memLine("Engine::compact", ms.compact, mm.compact, mbig.compact);
    memLine("VACUUM INTO", ms.vacuum, mm.vacuum, mbig.vacuum);
    memLine("integrity_check+VACUUM", ms.reference, mm.reference, mbig.reference);
    std::printf("\n");

    // ---- damage five leaf pages of the table and repair
    fs::path damaged = workDir / "damaged.mdb";
    // Damage goes into a fresh copy of the big file, after any old one and its journal are
    // removed.
    removeDb(damaged);
    fs::copy_file(big, damaged);
    std::vector<LeafPage> leaves;
    long long total = 0, pageSize = 0;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(damaged.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open damaged");
        sqlite3_stmt* s = nullptr;
        // dbstat lists each page of each b-tree. Only Table1's leaf pages are kept, in page order.
        // If SQLite lacks dbstat, the prepare fails and s stays null.
        sqlite3_prepare_v2(db, "SELECT pageno, ncell FROM dbstat WHERE name='Table1' AND pagetype='leaf' ORDER BY pageno",
                           -1, &s, nullptr);
        if (!s) die(std::string("dbstat: ") + sqlite3_errmsg(db));
        while (sqlite3_step(s) == SQLITE_ROW) leaves.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)});
        sqlite3_finalize(s);
        // One row holds both Table1's row count and the page size in bytes.
        sqlite3_prepare_v2(db, "SELECT count(*), (SELECT page_size FROM pragma_page_size) FROM Table1", -1, &s, nullptr);
        sqlite3_step(s);
        total = sqlite3_column_int64(s, 0);
        pageSize = sqlite3_column_int64(s, 1);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    if (leaves.size() < 5) die("too few leaf pages");
    Rng r(424242);
    // The set keeps indices distinct, so a repeated draw adds nothing and the loop draws again
    // until it has five.
    std::set<size_t> chosen;
    while (chosen.size() < 5) chosen.insert(static_cast<size_t>(r.raw() % leaves.size()));
    long long onDamaged = 0;
    std::string pages;
    {
        int fd = ::open(damaged.c_str(), O_WRONLY);
        if (fd < 0) die("open for damage");
        // One page of random bytes, refilled for each chosen page.
        std::vector<unsigned char> junk(static_cast<size_t>(pageSize));
        for (size_t k : chosen) {
            for (auto& b : junk) b = static_cast<unsigned char>(r.raw());
            // Pages are numbered from 1, so page p starts at byte (p-1)*pageSize: page 3 with
            // 4096-byte pages starts at 8192. A short write ends the run.
            if (::pwrite(fd, junk.data(), junk.size(), (leaves[k].page - 1) * pageSize) != pageSize) die("pwrite");
            // The rows on overwritten pages are not counted toward the salvage target.
            onDamaged += leaves[k].cells;
            pages += (pages.empty() ? "" : ", ") + std::to_string(leaves[k].page);
        }
        ::fsync(fd);
        ::close(fd);
    }
    // The rows still on sound pages are the base that the salvage share is measured against.
    long long onUndamaged = total - onDamaged;
    // A single run, so its time and memory are one reading, not a median.
    auto sal = spawn({"repair", workDir.string(), "damaged.mdb"});
    long long kept = 0, conflicts = 0;
    int wasDamaged = 0;
    // The first line after the time holds kept, conflicts and the damaged flag, in that order.
    std::istringstream(sal.first) >> kept >> conflicts >> wasDamaged;
    std::printf("salvage: 5 of %zu leaf pages of Table1 overwritten with random bytes (pages %s)\n", leaves.size(),
                pages.c_str());
    std::printf("  rows %lld; on the damaged pages %lld; on undamaged pages %lld\n", total, onDamaged, onUndamaged);
    std::printf("  repair: %s, %lld rows kept (%lld in conflict), %.3f s, %.1f MB\n",
                wasDamaged ? "damage found" : "NO DAMAGE FOUND", kept, conflicts, sal.seconds, sal.maxrssMb);
    for (auto& n : sal.lines) std::printf("    %s\n", n.c_str());
    std::printf("  salvage took %.1f x the sound repair\n", sal.seconds / repT.seconds);
    // For example, 99900 kept of 99950 on undamaged pages prints 99.950 %.
    std::printf("  salvaged / on undamaged pages = %.3f %%  (target: at least 99.9 %%)\n",
                100.0 * static_cast<double>(kept) / static_cast<double>(onUndamaged));

    // --keep leaves the work directory for inspection; otherwise it is removed.
    if (!keep) fs::remove_all(workDir);
    else std::printf("\nfiles kept in %s\n", workDir.c_str());
    return 0;
}
