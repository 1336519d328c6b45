// The store tool and the recovery pass on a demo store, each against the
// same work done by the sqlite3 program in the same run:
//   - velmora-store demo --accounts N: time and peak memory, against loading
//     the same twelve databases from SQL dumps with sqlite3; peak memory
//     also at the smaller number of accounts (it must not grow with them);
//   - velmora-store check: against sqlite3 FILE "PRAGMA integrity_check;
//     SELECT * FROM Table1" for each of the twelve files;
//   - the recovery pass of the program (velmora) over the whole store, with
//     its peak memory: against sqlite3 FILE "PRAGMA integrity_check; VACUUM"
//     for each of the twelve files, the same work done in place.
// Each measured program runs in its own process, its peak memory its own.
//
// Usage: store_bench [--accounts N] [--small M] [--runs K]
//   N accounts (default 100000), M for the second memory reading (default
//   10000), K runs of each (default 5, at least 5), interleaved with their
//   references so that the machine's load falls on both alike. Numbers are
//   printed, not asserted.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_timing.h"

namespace fs = std::filesystem;
using bench::die;
using bench::Run;

namespace {

const std::string kBin = VELMORA_BIN_DIR;

std::vector<fs::path> databases(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".mdb") out.push_back(e.path());
    if (out.size() != 12) die("expected twelve databases in " + dir.string());
    return out;
}

Run demo(const fs::path& dir, int accounts) {
    fs::remove_all(dir);
    return bench::runProgram({kBin + "/velmora-store", "demo", dir.string(), "--accounts", std::to_string(accounts)});
}

// sqlite3 over each database in turn; the time of all, the largest peak.
template <class Args>
Run eachFile(const std::vector<fs::path>& files, Args&& args) {
    Run all;
    for (const auto& f : files) {
        Run r = args(f);
        all.seconds += r.seconds;
        all.peakMb = std::max(all.peakMb, r.peakMb);
    }
    return all;
}

struct Series {
    std::vector<double> seconds, peaks;
    void add(const Run& r) {
        seconds.push_back(r.seconds);
        peaks.push_back(r.peakMb);
    }
};

void report(const char* what, const Series& a, const char* refName, const Series& ref, double target,
            bool memory) {
    bench::Spread s = bench::spread(a.seconds), r = bench::spread(ref.seconds);
    std::printf("%s\n", what);
    bench::printSpread("  ours (s)", s);
    bench::printSpread(refName, r);
    bench::printRatio("  ours / reference", s, r, target);
    if (memory) bench::printSpread("  ours, peak memory (MB)", bench::spread(a.peaks), "MB");
}

}  // namespace

int main(int argc, char** argv) {
    int accounts = 100000, small = 10000, runs = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--accounts" && i + 1 < argc) accounts = std::atoi(argv[++i]);
        else if (a == "--small" && i + 1 < argc) small = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(5, std::atoi(argv[++i]));
        else die("usage: store_bench [--accounts N] [--small M] [--runs K]");
    }
    fs::path work = fs::temp_directory_path() / ("velmora-store-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "dumps");
    // The program's drives and runtime places, for the recovery pass.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (work / "cfg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
    setenv("VELMORA_DRIVE_G", (work / "G").c_str(), 1);
    fs::create_directories(work / "cfg");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(work / "G");

    std::printf("store of %d accounts, %d runs of each; seconds and MB as min, median, max\n", accounts, runs);
    // The demo and the load of its dumps.
    fs::path store = work / "store";
    demo(store, accounts);
    for (const auto& f : databases(store))
        bench::runProgram({"sqlite3", f.string(), ".dump"}, {}, (work / "dumps" / f.filename()).string() + ".sql");
    Series demos, loads, smalls;
    for (int k = 0; k < runs; ++k) {
        demos.add(demo(work / "demo", accounts));
        fs::remove_all(work / "load");
        fs::create_directories(work / "load");
        Run load;
        for (auto& e : fs::directory_iterator(work / "dumps")) {
            Run r = bench::runProgram({"sqlite3", (work / "load" / e.path().stem()).string()}, e.path().string());
            load.seconds += r.seconds;
            load.peakMb = std::max(load.peakMb, r.peakMb);
        }
        loads.add(load);
        smalls.add(demo(work / "demo", small));
    }
    report("velmora-store demo", demos, "  sqlite3 loading the SQL dumps (s)", loads, 2.0, true);
    std::printf("  peak memory at %d accounts (MB) %*s", small, 15, "");
    bench::Spread sp = bench::spread(smalls.peaks);
    std::printf("%9.3f %9.3f %9.3f MB   (target <= 64 at both)\n", sp.min, sp.median, sp.max);
    fs::remove_all(work / "demo");
    fs::remove_all(work / "load");

    // The check.
    Series checks, reads;
    const auto files = databases(store);
    for (int k = 0; k < runs; ++k) {
        checks.add(bench::runProgram({kBin + "/velmora-store", "check", store.string()}));
        reads.add(eachFile(files, [](const fs::path& f) {
            return bench::runProgram({"sqlite3", f.string(), "PRAGMA integrity_check; SELECT * FROM Table1"});
        }));
    }
    report("velmora-store check", checks, "  sqlite3 integrity_check and SELECT * (s)", reads, 1.5, true);

    // The recovery pass, in place over the store; the reference over a copy.
    setenv("VELMORA_DRIVE_M", store.c_str(), 1);
    fs::path copy = work / "copy";
    fs::copy(store, copy, fs::copy_options::recursive);
    const auto copies = databases(copy);
    Series passes, vacuums;
    for (int k = 0; k < runs; ++k) {
        passes.add(bench::runProgram({kBin + "/velmora"}));
        vacuums.add(eachFile(copies, [](const fs::path& f) {
            return bench::runProgram({"sqlite3", f.string(), "PRAGMA integrity_check; VACUUM"});
        }));
    }
    report("recovery pass (velmora)", passes, "  sqlite3 integrity_check and VACUUM (s)", vacuums, 1.5, true);

    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
