// The normal start end to end: the real velmora-menu executable on stores
// made by velmora-store, a second copy beside it, and a copy killed in the
// middle of the customer file's upgrade.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/children.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/temp_drives.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kBin = VELMORA_BIN_DIR;

// velmora-menu running as a child, its standard output and error read line
// by line.
class MenuProcess {
public:
    MenuProcess() {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            std::string bin = kBin + "/velmora-menu";
            ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~MenuProcess() {
        kill();
        if (out_) std::fclose(out_);
    }
    // Reads until a line holds `text`; false at the end of the output.
    bool waitFor(const std::string& text) {
        char line[4096];
        while (std::fgets(line, sizeof line, out_)) {
            seen_ += line;
            if (std::string(line).find(text) != std::string::npos) return true;
        }
        return false;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int st;
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
    }
    const std::string& seen() const { return seen_; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string seen_;
};

using Outcome = vtest::CommandOutcome;
Outcome run(const std::string& cmd) { return vtest::runCommand(cmd); }

class NormalStart : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::exportDrivesToChildren(root_);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    void useStore(const fs::path& m) { ::setenv("VELMORA_DRIVE_M", m.c_str(), 1); }
    void makeStore(const fs::path& m, const std::string& args) {
        fs::create_directories(m);
        Outcome r = run(kBin + "/velmora-store demo " + m.string() + " " + args);
        ASSERT_EQ(r.status, 0) << r.out;
    }
    static int bureauColumns(const fs::path& m) {
        vtest::RawDb db(m / "cusfile.mdb", SQLITE_OPEN_READONLY);
        return static_cast<int>(db.one("select count(*) from pragma_table_info('Table1') where name like 'CBI%'"));
    }
    static long long rows(const fs::path& m, const std::string& where = "1") {
        vtest::RawDb db(m / "cusfile.mdb", SQLITE_OPEN_READONLY);
        return db.one("select count(*) from Table1 where " + where);
    }

    vtest::TempDir dir_;
    const fs::path root_ = dir_.path();
};

TEST_F(NormalStart, SecondCopyForTheSameStoreIsRefusedAndAnotherStoreIsNot) {
    makeStore(root_ / "M", "--accounts 10");
    MenuProcess first;
    ASSERT_TRUE(first.waitFor("Velmora Main Menu")) << first.seen();
    Outcome second = run(kBin + "/velmora-menu");
    EXPECT_NE(second.out.find("I think the program is already running. Please hit ENTER and close all other running "
                              "programs and you should see the first instance."),
              std::string::npos)
        << second.out;
    // It ended before loading anything.
    EXPECT_EQ(second.out.find("Loading Module"), std::string::npos) << second.out;

    makeStore(root_ / "Other", "--accounts 10");
    useStore(root_ / "Other");
    MenuProcess other;
    EXPECT_TRUE(other.waitFor("Velmora Main Menu")) << other.seen();
}

// Killed at any moment of the upgrade, the customer file has either none of
// the credit-bureau columns or all of them with every row stored; the next
// start completes it although the settings already say version 40.
TEST_F(NormalStart, UpgradeKilledPartWayIsCompletedByTheNextStart) {
    const fs::path original = root_ / "Original";
    makeStore(original, "--accounts 3000 --before-credit-bureau");
    // How long a whole upgrade takes here.
    const fs::path timed = root_ / "Timed";
    fs::copy(original, timed, fs::copy_options::recursive);
    useStore(timed);
    auto upgradeTime = Clock::duration::zero();
    {
        MenuProcess menu;
        ASSERT_TRUE(menu.waitFor("UPDATING Customer File")) << menu.seen();
        auto t0 = Clock::now();
        ASSERT_TRUE(menu.waitFor("Customer file updated")) << menu.seen();
        upgradeTime = Clock::now() - t0;
    }
    ASSERT_EQ(bureauColumns(timed), 8);

    int cutShort = 0;
    for (int quarter : {1, 2, 3}) {
        const fs::path m = root_ / ("Killed" + std::to_string(quarter));
        fs::copy(original, m, fs::copy_options::recursive);
        useStore(m);
        {
            MenuProcess menu;
            ASSERT_TRUE(menu.waitFor("UPDATING Customer File")) << menu.seen();
            std::this_thread::sleep_for(upgradeTime * quarter / 4);
            menu.kill();
        }
        int columns = bureauColumns(m);
        ASSERT_TRUE(columns == 0 || columns == 8) << columns << " columns after a kill at " << quarter << "/4";
        ASSERT_EQ(rows(m), 3000);
        if (columns == 0) ++cutShort;
        else EXPECT_EQ(rows(m, "CBIDateofInfo is null"), 1);

        // The next start: the columns and the rewrite, then the main menu.
        MenuProcess again;
        ASSERT_TRUE(again.waitFor("Velmora Main Menu")) << again.seen();
        again.kill();
        EXPECT_EQ(bureauColumns(m), 8);
        EXPECT_EQ(rows(m), 3000);
        EXPECT_EQ(rows(m, "CBIDateofInfo is null"), 1);
        Outcome check = run(kBin + "/velmora-store check " + m.string());
        EXPECT_EQ(check.status, 0) << check.out;
    }
    // At least one kill came before the commit (the machine may be slow or
    // fast, but a quarter of the time in is inside it).
    EXPECT_GE(cutShort, 1);
}

}  // namespace
