// The bad-data scan of a demo store's customer file with no faulty rows,
// headless, from the scan routine down (no dialog is shown), against one
// UPDATE that upper-cases the same three columns over a copy of the same
// file, with the library's default settings, in the same run. The same for
// the data upgrade's rewrite of every account after adding the eight
// credit-bureau columns, on a demo store made without them.
//
// Each run starts from a fresh copy of the file (the copy is not timed): a
// second scan over a scanned file writes nothing.
//
// Usage: scan_bench [--accounts N] [--runs K] [--store DIR]
//   N accounts (default 100000); K runs of each (default 5, at least 5),
//   interleaved so that the machine's load falls on both alike. With
//   --store, the demo store already in DIR is used rather than made anew.
//   Numbers are printed, not asserted.
#include <QApplication>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "accounts/program/account_program.h"
#include "accounts/scan/bad_data_scan.h"
#include "accounts/scan/error_form.h"
#include "bench/bench_timing.h"
#include "settings/program/program_settings.h"
#include "startup/rules/data_upgrade_rules.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace fs = std::filesystem;
using bench::die;

namespace {

void exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) die("open " + file.string());
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) die(sql + ": " + (err ? err : ""));
    sqlite3_close(db);
}

// A headless program over the customer file in `dir`.
struct Headless {
    platform::DriveMap drives;
    std::unique_ptr<ui::Program> program;
    explicit Headless(const fs::path& dir) {
        drives.set('M', dir);
        drives.set('G', dir);
        program = std::make_unique<ui::Program>(ui::ProgramOptions{drives, false, true});
        ui::Program& p = *program;
        p.workstation().setShortDateFormat("MM/dd/yyyy");
        settings::state(p).programDate = "06/15/2006";
        accounts::registerSharedValues(p);
        accounts::registerScreens(p);
    }
};

// The data upgrade's rewrite, as the normal start runs it (without its
// progress screen).
void upgrade(const fs::path& dir) {
    Headless h(dir);
    auto result = startup::AddCreditBureauColumns(accounts::env(*h.program), {});
    if (result.columnsAdded != 8) die("the upgrade added " + std::to_string(result.columnsAdded) + " columns");
}

// The scan as the utility menu starts it, over the customer file in `dir`.
void scan(const fs::path& dir) {
    Headless h(dir);
    ui::Program& p = *h.program;
    std::string last;
    p.guard([&] {
        accounts::ScanForBadData(p, {.show = [] {}, .setText = [&](const std::string& t) { last = t; }});
    });
    if (p.ended() || last != accounts::kScanDone) die("the scan did not finish");
    if (!p.dialogs().messages().empty()) die("the scan asked: " + p.dialogs().messages().front().text);
}

}  // namespace

int main(int argc, char** argv) {
    int accounts = 100000, runs = 5;
    std::string store;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--accounts" && i + 1 < argc) accounts = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(5, std::atoi(argv[++i]));
        else if (a == "--store" && i + 1 < argc) store = argv[++i];
        else die("usage: scan_bench [--accounts N] [--runs K] [--store DIR]");
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    fs::path work = fs::temp_directory_path() / ("velmora-scan-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "scan");
    fs::path demo = store.empty() ? work / "demo" : fs::path(store);
    if (store.empty())
        bench::runProgram({std::string(VELMORA_BIN_DIR) + "/velmora-store", "demo", demo.string(), "--accounts",
                           std::to_string(accounts)});
    fs::path older = work / "older";
    bench::runProgram({std::string(VELMORA_BIN_DIR) + "/velmora-store", "demo", older.string(), "--accounts",
                       std::to_string(accounts), "--before-credit-bureau"});
    fs::create_directories(work / "upgrade");
    // The demo's deliberate faults corrected, so that no row asks.
    fs::path pristine = work / "pristine.mdb";
    fs::copy_file(demo / "cusfile.mdb", pristine);
    exec(pristine,
         "UPDATE Table1 SET pchdate='03/04/2005' WHERE contract='10001';"
         "UPDATE Table1 SET prompaydate='05/05/2005' WHERE contract='10002';"
         "UPDATE Table1 SET origduedate='04/04/2005' WHERE contract='10003';"
         "UPDATE Table1 SET lastname='SMITH' WHERE contract='10004';");
    const std::string update =
        "UPDATE table1 SET contract=upper(contract), lastname=upper(lastname), firstname=upper(firstname)";
    std::vector<double> scans, updates, upgrades, olderUpdates;
    for (int k = 0; k < runs; ++k) {
        fs::copy_file(pristine, work / "scan" / "cusfile.mdb", fs::copy_options::overwrite_existing);
        scans.push_back(bench::seconds([&] { scan(work / "scan"); }));
        fs::copy_file(pristine, work / "copy.mdb", fs::copy_options::overwrite_existing);
        updates.push_back(bench::seconds([&] { exec(work / "copy.mdb", update); }));
        fs::copy_file(older / "cusfile.mdb", work / "upgrade" / "cusfile.mdb", fs::copy_options::overwrite_existing);
        upgrades.push_back(bench::seconds([&] { upgrade(work / "upgrade"); }));
        fs::copy_file(older / "cusfile.mdb", work / "copy.mdb", fs::copy_options::overwrite_existing);
        olderUpdates.push_back(bench::seconds([&] { exec(work / "copy.mdb", update); }));
    }
    std::printf("bad-data scan of %d accounts, %d runs (seconds)      min    median       max\n", accounts, runs);
    bench::Spread s = bench::spread(scans), u = bench::spread(updates);
    bench::printSpread("scan", s);
    bench::printSpread("one UPDATE of the three columns", u);
    bench::printRatio("scan / UPDATE", s, u, 10);
    bench::Spread g = bench::spread(upgrades), o = bench::spread(olderUpdates);
    bench::printSpread("upgrade: eight columns and the rewrite", g);
    bench::printSpread("one UPDATE of the three columns (older file)", o);
    bench::printRatio("upgrade / UPDATE", g, o, 10);
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
