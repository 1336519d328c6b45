// The import of a Jet file against the floor for reading it: the conversion
// of nwind.mdb (every table through the engine into a new file, synced, as
// one file of `velmora-store import` is converted) against reading all its
// rows through the same Jet reader library without writing anything. Also
// peak memory of both, and of the same with one table of the fixture
// imported ten times over (its rows streamed ten times into one table).
//
// Each measured run is a fresh process (this program started again with
// --child), so that its ru_maxrss is its own. Runs of the two kinds
// alternate, so that the noise of a shared machine falls on both alike; the
// medians are compared. Numbers are printed, not asserted.
//
// Usage: import_bench [--runs N] [--fixtures DIR]
//   N default 9; DIR the folder of nwind.mdb (default: shared/fixtures/jet
//   above the source tree, or VELMORA_JET_FIXTURES).
#include <fcntl.h>
#include <spawn.h>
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

// --child OP FIXTURE WORKDIR: one run; prints "seconds rows".
int child(char** argv) {
    std::string op = argv[2];
    fs::path work = argv[4];
    fs::remove_all(work);
    fs::create_directories(work);
    auto t0 = Clock::now();
    auto file = jet::JetFile::open(argv[3]);
    long long rows = 0;
    if (op == "read") rows = readAll(*file);
    else if (op == "convert") rows = convert(*file, work);
    else if (op == "read10" || op == "convert10") {
        Repeated ten(*file, "Order Details", 10);
        rows = op == "read10" ? readAll(ten) : convert(ten, work);
    } else die("unknown run " + op);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.6f %lld\n", secs, rows);
    return 0;
}

struct Run {
    double seconds = 0, maxrssMb = 0;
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
    in >> r.seconds >> r.rows;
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
        std::vector<double> secs;
        double maxrss = 0;
        long long rows = 0;
    };
    Kind kinds[] = {{"read", {}, 0, 0}, {"convert", {}, 0, 0}, {"read10", {}, 0, 0}, {"convert10", {}, 0, 0}};
    for (int k = 0; k < runs; ++k)
        for (auto& kind : kinds) {
            Run r = spawn(self, kind.op, nwind, work);
            kind.secs.push_back(r.seconds);
            kind.maxrss = std::max(kind.maxrss, r.maxrssMb);
            kind.rows = r.rows;
        }
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::remove(work.string() + ".out", ec);

    double read = median(kinds[0].secs), conv = median(kinds[1].secs);
    double read10 = median(kinds[2].secs), conv10 = median(kinds[3].secs);
    std::printf("import of %s, median of %d runs each (fresh processes, alternating)\n", nwind.c_str(), runs);
    std::printf("  reading all %lld rows through the Jet reader (the floor): %8.1f ms\n", kinds[0].rows, read * 1e3);
    std::printf("  converting them through the engine, synced:            %8.1f ms   ratio %.2f (target <= 3)\n",
                conv * 1e3, conv / read);
    std::printf("  Order Details ten times over, %lld rows: read %8.1f ms, converted %8.1f ms   ratio %.2f\n",
                kinds[3].rows, read10 * 1e3, conv10 * 1e3, conv10 / read10);
    std::printf("  peak memory (ru_maxrss, MB): read %.1f, convert %.1f, read ten times %.1f, convert ten times %.1f "
                "(target <= 64)\n",
                kinds[0].maxrss, kinds[1].maxrss, kinds[2].maxrss, kinds[3].maxrss);
    return 0;
}
