// The recovery pass end to end: the real velmora executable on stores made by
// velmora-store in temporary drive maps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/children.h"
#include "tests/support/temp_drives.h"

namespace fs = std::filesystem;

namespace {

using Outcome = vtest::CommandOutcome;

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::exportDrivesToChildren(root_);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no notification of a test reaches the desktop
        Outcome r = run(std::string(VELMORA_BIN_DIR) + "/velmora-store demo --accounts 40");
        ASSERT_EQ(r.status, 0) << r.out;
    }

    Outcome run(const std::string& cmd) { return vtest::runCommand(cmd); }
    Outcome velmora() { return run(std::string(VELMORA_BIN_DIR) + "/velmora"); }
    // Overwrites two pages of the customer file's rows (its pages after the
    // schema hold the table; the indexes come after the rows).
    void damageCustomerFile() {
        fs::path p = M("cusfile.mdb");
        ASSERT_GE(fs::file_size(p), 4096u * 6);
        std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
        std::mt19937 rng(7);
        for (int page : {3, 4}) {
            f.seekp(4096 * (page - 1));
            for (int i = 0; i < 4096; ++i) f.put(static_cast<char>(rng()));
        }
    }
    // The recovery report in the data directory.
    std::string report() { return fs::exists(M("Recovery.log")) ? bytes(M("Recovery.log")) : std::string(); }
    Outcome check() { return run(std::string(VELMORA_BIN_DIR) + "/velmora-store check"); }
    fs::path M(const std::string& name) { return root_ / "M" / name; }
    static std::string bytes(const fs::path& p) { return vtest::readBytes(p); }
    static int count(const std::string& hay, const std::string& needle) {
        int c = 0;
        for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++c;
        return c;
    }

    vtest::TempDir dir_;
    const fs::path root_ = dir_.path();
};

TEST_F(Recovery, AllSoundGivesTwelveDoneLinesAndKeepsEveryRow) {
    Outcome before = check();
    ASSERT_EQ(before.status, 0) << before.out;
    Outcome r = velmora();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " - Done."), 12) << r.out;
    EXPECT_NE(r.out.find("Rebuilding File - cusfile.mdb - Please Wait."), std::string::npos);
    EXPECT_NE(r.out.find("Rebuilding File - mail5.mdb - Done."), std::string::npos);
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    Outcome after = check();
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(after.out, before.out);  // the same row counts in every database
}

TEST_F(Recovery, MissingTransStopsAfterStockAndLeavesTheRestUntouched) {
    fs::remove(M("trans.mdb"));
    std::vector<std::string> later = {"invoice.mdb", "insurance.mdb", "mail1.mdb", "mail2.mdb", "mail3.mdb",
                                      "mail4.mdb",   "mail5.mdb"};
    std::map<std::string, std::string> old;
    std::map<std::string, fs::file_time_type> times;
    for (auto& n : later) {
        old[n] = bytes(M(n));
        times[n] = fs::last_write_time(M(n));
    }
    Outcome r = velmora();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("Rebuilding File - stock.mdb - Done."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Rebuilding File - trans.mdb - Please Wait."), std::string::npos);
    EXPECT_EQ(r.out.find("Rebuilding File - trans.mdb - Done."), std::string::npos);
    EXPECT_NE(r.out.find("3024"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("M:\\trans.mdb"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(root_.string()), std::string::npos) << "a host path leaked: " << r.out;
    for (auto& n : later) {
        EXPECT_EQ(bytes(M(n)), old[n]) << n;
        EXPECT_EQ(fs::last_write_time(M(n)), times[n]) << n;
    }
    std::string log = report();
    EXPECT_NE(log.find("] stock.mdb: sound; rebuilt, "), std::string::npos) << log;
    EXPECT_NE(log.find("] trans.mdb: Error 3024: "), std::string::npos) << log;
    EXPECT_NE(log.find("] Recovery pass stopped at trans.mdb; nothing after it was repaired.\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("invoice.mdb"), std::string::npos) << log;
    EXPECT_EQ(log.find("Recovery pass complete"), std::string::npos) << log;
}

TEST_F(Recovery, AFileThatIsNotADatabaseStopsThePassAndStaysUntouched) {
    {
        std::ofstream o(M("comment.mdb"), std::ios::binary | std::ios::trunc);
        o << "these are the store's comments, typed into a text file\r\n";
    }
    std::string before = bytes(M("comment.mdb"));
    Outcome r = velmora();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("3343"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Rebuilding File - detail.mdb - Done."), std::string::npos);
    EXPECT_EQ(r.out.find("Rebuilding File - stock.mdb"), std::string::npos);
    EXPECT_EQ(bytes(M("comment.mdb")), before);
}

TEST_F(Recovery, ADamagedDatabaseIsSalvagedAndItsOriginalKept) {
    damageCustomerFile();
    Outcome r = velmora();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " - Done."), 12) << r.out;
    EXPECT_NE(r.out.find("rows salvaged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kept as M:\\cusfile.damaged-"), std::string::npos) << r.out;
    bool kept = false;
    for (auto& e : fs::directory_iterator(root_ / "M"))
        if (e.path().filename().string().rfind("cusfile.damaged-", 0) == 0) kept = true;
    EXPECT_TRUE(kept);
    Outcome c = check();
    EXPECT_NE(c.out.find("cusfile.mdb"), std::string::npos);
    EXPECT_EQ(c.status, 0) << c.out;
    std::string log = report();
    EXPECT_NE(log.find("] cusfile.mdb: DAMAGED"), std::string::npos) << log;
    EXPECT_NE(log.find("] cusfile.mdb: found: "), std::string::npos) << log;
    EXPECT_NE(log.find(" rows salvaged; "), std::string::npos) << log;
    EXPECT_NE(log.find("] cusfile.mdb: The damaged original is kept as M:\\cusfile.damaged-"), std::string::npos) << log;
    EXPECT_NE(log.find("] detail.mdb: sound; rebuilt, "), std::string::npos) << log;
    EXPECT_NE(log.find("] Recovery pass complete.\r\n"), std::string::npos) << log;
}

TEST_F(Recovery, AMissingSettingsFileIsRestoredFromItsBackup) {
    std::string backup = bytes(M("WSpec.old"));
    fs::remove(M("WSPEC.DAT"));
    Outcome r = velmora();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " - Done."), 12);
    ASSERT_TRUE(fs::exists(M("WSpec.dat")) || fs::exists(M("WSPEC.DAT")));
    fs::path restored = fs::exists(M("WSPEC.DAT")) ? M("WSPEC.DAT") : M("WSpec.dat");
    EXPECT_EQ(bytes(restored), backup);
}

TEST_F(Recovery, AMissingBackupStopsBeforeAnyDatabaseIsRepaired) {
    fs::remove(M("WSPEC.DAT"));
    fs::remove(M("WSpec.old"));
    auto cusTime = fs::last_write_time(M("cusfile.mdb"));
    Outcome r = velmora();
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out.find("Rebuilding File"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("53"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("M:\\wspec.old"), std::string::npos) << r.out;
    EXPECT_EQ(fs::last_write_time(M("cusfile.mdb")), cusTime);
    EXPECT_NE(report().find("] Recovery pass stopped at the settings (M:\\wspec.old);"), std::string::npos) << report();
}

TEST_F(Recovery, TheShortDateFormatIsSetEvenWhenTheFirstDatabaseFails) {
    fs::remove(M("cusfile.mdb"));
    Outcome r = velmora();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("M:\\cusfile.mdb"), std::string::npos) << r.out;
    std::string ws = bytes(root_ / "G" / "Workstation.ini");
    EXPECT_NE(ws.find("short_date=MM/dd/yyyy"), std::string::npos) << ws;
}

// The short-date setting is the workstation's and its result is ignored: a
// local drive where it cannot be kept does not stop the pass.
TEST_F(Recovery, AShortDateSettingThatCannotBeKeptDoesNotStopThePass) {
    fs::remove_all(root_ / "G");
    std::ofstream(root_ / "G") << "a file where the local directory should be\n";
    Outcome r = velmora();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " - Done."), 12) << r.out;
    EXPECT_NE(r.out.find("short-date setting could not be kept"), std::string::npos) << r.out;
}

// Only the settings file that cannot be read is restored; the other, newer
// than its backup, stays, and the pass says what it restored from what.
TEST_F(Recovery, OneBrokenSettingsFileOfTwoIsRestoredAlone) {
    std::string wspec = bytes(M("WSPEC.DAT"));
    size_t comma = wspec.find(',');
    wspec.replace(0, comma, "Newer City");
    std::ofstream(M("WSPEC.DAT"), std::ios::binary | std::ios::trunc) << wspec;
    std::string extra = bytes(M("WExtraData.Dat"));
    std::ofstream(M("WExtraData.Dat"), std::ios::binary | std::ios::trunc) << extra.substr(0, extra.size() / 2);
    Outcome r = velmora();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(bytes(M("WSPEC.DAT")), wspec);
    EXPECT_EQ(bytes(M("WExtraData.Dat")), bytes(M("Wextradata.old")));
    EXPECT_NE(r.out.find("M:\\WExtraData.Dat could not be read"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("restored from M:\\Wextradata.old"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kept as M:\\WExtraData.Dat.damaged-"), std::string::npos) << r.out;
    std::string log = report();
    EXPECT_NE(log.find("] Settings: M:\\WExtraData.Dat could not be read ("), std::string::npos) << log;
    EXPECT_NE(log.find("restored from M:\\Wextradata.old, and the unreadable file is kept as "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("WSPEC.DAT could not"), std::string::npos) << log;
}

// Two names of one database that differ only in case: the pass does not
// pick one by directory order; it stops naming both.
TEST_F(Recovery, TwoNamesOfOneDatabaseStopThePassNamingBoth) {
    fs::copy_file(M("cusfile.mdb"), M("CUSFILE.MDB"));
    std::string a = bytes(M("cusfile.mdb"));
    Outcome r = velmora();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("M:\\CUSFILE.MDB"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("and M:\\cusfile.mdb"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Rebuilding File - cusfile.mdb - Done."), std::string::npos) << r.out;
    EXPECT_EQ(bytes(M("cusfile.mdb")), a);
}

// ---- The recovery report, M:\Recovery.log

// Every line of the report whole: stamped, tagged with its run, ended CR LF.
static ::testing::AssertionResult everyLineWhole(const std::string& log) {
    static const std::regex line(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \[[^\]\r\n]+ \d+\] [^\r\n]+)");
    if (log.empty() || log.compare(log.size() - 2, 2, "\r\n") != 0)
        return ::testing::AssertionFailure() << "the report does not end with a whole line:\n" << log;
    size_t p = 0;
    while (p < log.size()) {
        size_t e = log.find("\r\n", p);
        std::string l = log.substr(p, e - p);
        if (!std::regex_match(l, line)) return ::testing::AssertionFailure() << "a broken line: " << l;
        p = e + 2;
    }
    return ::testing::AssertionSuccess();
}

// The runs a report tells of (by process number), each with how it ended.
static std::map<std::string, std::string> runsIn(const std::string& log) {
    std::map<std::string, std::string> runs;
    std::regex start(R"(\[[^\]]+ (\d+)\] Recovery pass started)"), end(R"(\[[^\]]+ (\d+)\] Recovery pass (complete|stopped at \S+))");
    for (std::sregex_iterator i(log.begin(), log.end(), start), e; i != e; ++i) runs[(*i)[1]] = "unended";
    for (std::sregex_iterator i(log.begin(), log.end(), end), e; i != e; ++i) runs[(*i)[1]] = (*i)[2];
    return runs;
}

TEST_F(Recovery, EveryPassAppendsItsReportAfterTheEarlierOnes) {
    ASSERT_EQ(velmora().status, 0);
    std::string first = report();
    EXPECT_TRUE(everyLineWhole(first));
    EXPECT_EQ(count(first, ": sound; rebuilt, "), 12) << first;
    EXPECT_NE(first.find("] cusfile.mdb: sound; rebuilt, 40 rows.\r\n"), std::string::npos) << first;
    ASSERT_EQ(velmora().status, 0);
    std::string both = report();
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_TRUE(everyLineWhole(both));
    auto runs = runsIn(both);
    ASSERT_EQ(runs.size(), 2u) << both;
    for (auto& [pid, how] : runs) EXPECT_EQ(how, "complete") << pid;
}

// A pass killed in the middle leaves the earlier reports whole, and its own
// lines up to the kill; the next pass appends after them.
TEST_F(Recovery, APassKilledMidwayLeavesTheEarlierReportsWhole) {
    ASSERT_EQ(velmora().status, 0);
    std::string first = report();
    for (const char* upTo : {"cusfile.mdb - Please Wait.", "stock.mdb - Done.", "mail2.mdb - Please Wait."}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            std::string prog = std::string(VELMORA_BIN_DIR) + "/velmora";
            ::execl(prog.c_str(), "velmora", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        char buf[512];
        ssize_t n;
        while (out.find(upTo) == std::string::npos && (n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
        ::kill(pid, SIGKILL);
        int st = 0;
        ::waitpid(pid, &st, 0);
        ::close(fds[0]);
        std::string now = report();
        EXPECT_EQ(now.substr(0, first.size()), first) << upTo;
        EXPECT_TRUE(everyLineWhole(now)) << upTo;
    }
    ASSERT_EQ(velmora().status, 0);
    std::string last = report();
    EXPECT_TRUE(everyLineWhole(last));
    auto runs = runsIn(last);
    EXPECT_EQ(runs.size(), 5u) << last;
    EXPECT_NE(last.rfind("] Recovery pass complete.\r\n"), std::string::npos);
    EXPECT_EQ(last.compare(last.size() - 25, 25, "Recovery pass complete.\r\n"), 0) << last;
}

// The report is an addition: one that cannot be written changes nothing of
// the pass, which says so on standard error.
TEST_F(Recovery, AReportThatCannotBeWrittenDoesNotStopThePass) {
    fs::create_directory(M("Recovery.log"));  // as unwritable as a read-only directory, also for root
    std::string err = root_ / "stderr.txt";
    Outcome r = run("(" + std::string(VELMORA_BIN_DIR) + "/velmora 2>" + err + ")");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, " - Done."), 12) << r.out;
    std::string said = bytes(err);
    EXPECT_EQ(count(said, "could not be written"), 1) << said;
    EXPECT_NE(said.find("The recovery report M:\\Recovery.log could not be written ("), std::string::npos) << said;
    EXPECT_EQ(r.out.find("could not be written"), std::string::npos) << "not on standard output";
    EXPECT_EQ(check().status, 0);
}

TEST_F(Recovery, AReportPastOneMegabyteIsMovedAsideAndANewOneBegun) {
    std::string line = "01/02/2026 03:04:05 [ELSEWHERE 7] an earlier workstation's line\r\n";
    std::string big;
    while (big.size() <= 1024 * 1024) big += line;
    vtest::writeBytes(M("recovery.log"), big);  // any case of the name is the same file
    vtest::writeBytes(M("Recovery.old"), "the oldest report\r\n");
    ASSERT_EQ(velmora().status, 0);
    EXPECT_EQ(bytes(M("Recovery.old")), big);
    std::string now = bytes(M("recovery.log"));
    EXPECT_TRUE(everyLineWhole(now));
    EXPECT_EQ(now.find("ELSEWHERE"), std::string::npos);
    EXPECT_NE(now.find("] Recovery pass started"), std::string::npos);
    EXPECT_FALSE(fs::exists(M("Recovery.log")) && fs::exists(M("recovery.log")) &&
                 !fs::equivalent(M("Recovery.log"), M("recovery.log")));
}

// Two workstations' passes at once: both reports in the one file, whole;
// the pass that met the other's repair stopped with the file in use, or both completed.
TEST_F(Recovery, TwoPassesAtOnceBothAppendTheirReports) {
    std::string prog = std::string(VELMORA_BIN_DIR) + "/velmora 2>&1";
    FILE* a = ::popen(prog.c_str(), "r");
    FILE* b = ::popen(prog.c_str(), "r");
    ASSERT_TRUE(a && b);
    std::string outA, outB;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, a)) > 0) outA.append(buf, n);
    while ((n = std::fread(buf, 1, sizeof buf, b)) > 0) outB.append(buf, n);
    ::pclose(a);
    ::pclose(b);
    std::string log = report();
    EXPECT_TRUE(everyLineWhole(log));
    auto runs = runsIn(log);
    ASSERT_EQ(runs.size(), 2u) << log;
    for (auto& [pid, how] : runs) EXPECT_NE(how, "unended") << log;
    EXPECT_EQ(count(log, "Recovery pass complete."), count(outA + outB, "mail5.mdb - Done.")) << log;
}

// ---- The desktop notification after a pass

// On a private session bus with a small notification service: one
// notification naming the file and the report when the pass found damage or
// stopped, none for a sound store; the pass itself goes on as ever.
TEST_F(Recovery, APassThatFoundDamageOrStoppedSendsOneDesktopNotification) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        int status;
        std::vector<std::string> named;  // in the notification; none when empty
    };
    std::vector<Case> cases = {
        {"sound", [] {}, 0, {}},
        {"damaged", [this] { damageCustomerFile(); }, 0, {"found damage", "Damage was found in cusfile.mdb"}},
        {"stopped", [this] { fs::remove(M("trans.mdb")); }, 1, {"stopped at trans.mdb", "Error 3024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "M");
        ASSERT_EQ(run(std::string(VELMORA_BIN_DIR) + "/velmora-store demo --accounts 40").status, 0);
        c.spoil();
        fs::path out = root_ / (std::string("notes-") + c.name);
        std::string script = std::string(VELMORA_FAKE_NOTIFICATIONS) + " " + out.string() + " & f=$!; i=0; " +
                             "while [ ! -e " + out.string() + ".ready ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); " +
                             "done; " + VELMORA_BIN_DIR + "/velmora; s=$?; kill $f; exit $s";
        Outcome r = run("dbus-run-session -- sh -c '" + script + "'");
        EXPECT_EQ(r.status, c.status) << r.out;
        ASSERT_TRUE(fs::exists(out.string() + ".ready")) << "the notification service did not start: " << r.out;
        std::string notes = fs::exists(out) ? bytes(out) : std::string();
        if (c.named.empty()) {
            EXPECT_EQ(notes, "");
            continue;
        }
        EXPECT_EQ(count(notes, "\n"), 1) << notes;
        EXPECT_EQ(notes.rfind("Velmora\tvelmora\tVelmora: the recovery pass ", 0), 0u) << notes;
        for (const auto& n : c.named) EXPECT_NE(notes.find(n), std::string::npos) << n << " in " << notes;
        EXPECT_NE(notes.find("What the pass did is written in M:\\Recovery.log."), std::string::npos) << notes;
        // The status lines and the end as ever.
        EXPECT_EQ(count(r.out, " - Done."), c.status == 0 ? 12 : 4) << r.out;
    }
}

// Without a session bus, or with one that takes the connection and never
// answers, the pass ends without waiting on it (the notification gives up
// after a moment, well under the bound here).
TEST_F(Recovery, WithoutAnAnsweringBusThePassDoesNotWait) {
    damageCustomerFile();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto timed = [this] {
        auto t0 = std::chrono::steady_clock::now();
        Outcome r = velmora();
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(count(r.out, " - Done."), 12) << r.out;
        return std::chrono::steady_clock::now() - t0;
    };
    EXPECT_LT(timed(), std::chrono::seconds(10));
    // A bus socket in the runtime directory that accepts and never answers.
    fs::path bus = root_ / "run" / "bus";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(bus.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, bus.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(fd, 8), 0);
    fs::remove_all(root_ / "M");
    ASSERT_EQ(run(std::string(VELMORA_BIN_DIR) + "/velmora-store demo --accounts 40").status, 0);
    damageCustomerFile();
    EXPECT_LT(timed(), std::chrono::seconds(10));
    ::close(fd);
}

}  // namespace
