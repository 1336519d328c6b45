// The recovery report's writing, without a window: its lines, the size bound,
// a report that cannot be written, and several writers at once.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "startup/report/recovery_log.h"
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/temp_drives.h"

namespace {

using startup::report::RecoveryLog;
namespace fs = std::filesystem;

// A fixed clock handed to every RecoveryLog, so every stamped line starts with the same text that
// the assertions spell out.
platform::Date at() { return platform::Date{2026, 3, 4, 5, 6, 7}; }

// Splits only on CRLF, so a bare "\n" stays inside a line. A tail with no CRLF is kept with an
// "<unended>" prefix, so a missing terminator fails a comparison instead of vanishing. For
// example, "a\r\nb" gives {"a", "<unended>b"}, and an empty input gives an empty vector.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> v;
    size_t p = 0;
    while (p < bytes.size()) {
        size_t e = bytes.find("\r\n", p);
        if (e == std::string::npos) {
            v.push_back("<unended>" + bytes.substr(p));
            break;
        }
        v.push_back(bytes.substr(p, e - p));
        // Steps past both bytes of the CRLF.
        p = e + 2;
    }
    return v;
}

// Points each RecoveryLog at Recovery.log and Recovery.old in the fixture's directory and collects
// every warning in order, so tests can count them.
class ReportTest : public ::testing::Test {
protected:
    // The warning lambda captures this, so a RecoveryLog made here must not outlive the fixture.
    RecoveryLog log(long process = 42, std::string station = "SHOP-2") {
        return RecoveryLog(file(), old(), std::move(station), process, at,
                           [this](const std::string& w) { warnings_.push_back(w); });
    }
    fs::path file() const { return dir_.path() / "Recovery.log"; }
    fs::path old() const { return dir_.path() / "Recovery.old"; }

    vtest::TempDir dir_;
    std::vector<std::string> warnings_;
};

// Checks that each line takes the same prefix of stamp, station and process id, ends in CRLF, and
// carries the station name converted from UTF-8 into the single-byte code page.
TEST_F(ReportTest, LinesAreStampedEndedCrLfAndInTheCodePage) {
    RecoveryLog r = log(42, "Caf\xC3\xA9");  // "Café": é is one byte, 0xE9, in the code page
    r.started();
    platform::RepairReport damaged;
    damaged.damaged = true;
    damaged.findings = {"page 3: btree damaged"};
    damaged.notes = {"1 of 9 pages damaged; 30 rows salvaged; 2 rows on damaged pages could not be recovered.",
                     "The damaged original is kept as M:\\cusfile.damaged-20260304-050607.mdb."};
    // A damaged repair gives one headline line, then one "found: " line per finding, then one line
    // per note, each led by the file name.
    r.repaired("cusfile.mdb", damaged);
    // The error line comes before the line saying the pass stopped.
    r.stopped("trans.mdb", "Error 3024: Could not find file 'M:\\trans.mdb'.");
    EXPECT_TRUE(r.written());
    std::vector<std::string> lines = linesOf(vtest::readBytes(file()));
    std::vector<std::string> want = {
        "Recovery pass started on workstation Caf\xE9.",
        "cusfile.mdb: DAMAGED; its readable rows were salvaged into a new file.",
        "cusfile.mdb: found: page 3: btree damaged",
        "cusfile.mdb: 1 of 9 pages damaged; 30 rows salvaged; 2 rows on damaged pages could not be recovered.",
        "cusfile.mdb: The damaged original is kept as M:\\cusfile.damaged-20260304-050607.mdb.",
        "trans.mdb: Error 3024: Could not find file 'M:\\trans.mdb'.",
        "Recovery pass stopped at trans.mdb; nothing after it was repaired.",
    };
    ASSERT_EQ(lines.size(), want.size()) << vtest::readBytes(file());
    // Each expected line is compared with the shared prefix of stamp, then station and process id
    // in brackets.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], "03/04/2026 05:06:07 [Caf\xE9 42] " + want[i]);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(ReportTest, AppendsAfterWhatIsThereAndNeverRewritesIt) {
    std::string earlier = "an earlier report\r\nits last line\r\n";
    vtest::writeBytes(file(), earlier);
    RecoveryLog r = log();
    r.started();
    r.complete();
    std::string now = vtest::readBytes(file());
    // The earlier bytes must survive unchanged as the file's prefix.
    EXPECT_EQ(now.substr(0, earlier.size()), earlier);
    // started() and complete() add exactly two lines.
    EXPECT_EQ(linesOf(now.substr(earlier.size())).size(), 2u);
    // A small report never triggers the move to the old name.
    EXPECT_FALSE(fs::exists(old()));
}

// Past 1 MB the run that finds it so moves the report to the old name,
// replacing an older one; at the bound it stays.
TEST_F(ReportTest, AReportPastTheBoundIsMovedAsideAtTheStartOfARun) {
    struct Case {
        std::uintmax_t size;
        bool moved;
    };
    // Tests the boundary: exactly kReportLimit bytes stays in place, and one byte more is moved.
    for (Case c : {Case{startup::report::kReportLimit, false}, Case{startup::report::kReportLimit + 1, true}}) {
        std::string big(c.size, 'x');
        vtest::writeBytes(file(), big);
        // An old file already exists, so the moved case also proves that it is replaced.
        vtest::writeBytes(old(), "the oldest report\r\n");
        RecoveryLog r = log();
        r.started();
        r.complete();
        std::string now = vtest::readBytes(file());
        if (c.moved) {
            EXPECT_EQ(vtest::readBytes(old()), big);
            // After the move, the report holds only this run's two lines.
            EXPECT_EQ(linesOf(now).size(), 2u);
            EXPECT_NE(now.find("Recovery pass started"), std::string::npos);
        } else {
            EXPECT_EQ(vtest::readBytes(old()), "the oldest report\r\n");
            // When not moved, the oversized content stays as the prefix and the new lines follow
            // it.
            EXPECT_EQ(now.substr(0, big.size()), big);
        }
        // Only the start of a run moves it: a run's own lines stay together.
        EXPECT_EQ(now.find("Recovery pass complete"), now.rfind("Recovery pass complete"));
    }
}

TEST_F(ReportTest, AReportThatCannotBeWrittenWarnsOnceAndStopsNothing) {
    fs::create_directory(file());  // nothing can be appended to a directory
    RecoveryLog r = log();
    // Three writes are attempted, but the assertions below allow only one warning.
    r.started();
    r.repaired("cusfile.mdb", platform::RepairReport{});
    r.complete();
    EXPECT_FALSE(r.written());
    ASSERT_EQ(warnings_.size(), 1u);
    // The expected wording names M:\Recovery.log even though file() lies in the fixture's
    // directory.
    EXPECT_NE(warnings_[0].find("M:\\Recovery.log could not be written"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("the pass goes on"), std::string::npos);

    // No place for it at all: the reason given is said.
    std::vector<std::string> said;
    // Empty report and old paths with a reason string as the last argument: that reason is what
    // the single warning must carry.
    RecoveryLog none({}, {}, "SHOP-2", 1, at, [&](const std::string& w) { said.push_back(w); },
                     "Error 76: Path not found (M:\\Recovery.log)");
    none.started();
    none.complete();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Error 76: Path not found"), std::string::npos) << said[0];
}

// Writers in several processes at once: every line whole, none lost, and each
// writer's piece of lines together.
TEST_F(ReportTest, SeveralWritersAtOnceLoseNoLineAndSplitNone) {
    // The total works out to 4 writers × 60 pieces × 3 lines = 720 lines expected.
    const int writers = 4, pieces = 60;
    std::vector<pid_t> kids;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child builds its own RecoveryLog with no warning callback. Station "W<w>" and
            // process w carry the same digit, so the regex backreference can tie the two together.
            RecoveryLog r(file(), old(), "W" + std::to_string(w), w, at, {});
            // Each piece is one write call of three lines, and the long middle line is filled with
            // the writer's own letter, 'a' to 'd'.
            for (int i = 0; i < pieces; ++i)
                r.write({"piece " + std::to_string(i) + " begins", std::string(300, 'a' + w), "piece ends"});
            ::_exit(r.written() ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int st = 0;
        ::waitpid(k, &st, 0);
        // Every child must have exited normally with status 0.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    std::vector<std::string> lines = linesOf(vtest::readBytes(file()));
    ASSERT_EQ(lines.size(), size_t(writers * pieces * 3));
    // The \1 backreference requires the process number to equal the station digit, and [a-d]{300}
    // matches any of the four writers' fill lines.
    std::regex line(R"(03/04/2026 05:06:07 \[W(\d) \1\] (piece \d+ begins|[a-d]{300}|piece ends))");
    // Stepping by three requires every piece to be contiguous: a "begins" line followed by two
    // lines with the same writer tag.
    for (size_t i = 0; i < lines.size(); i += 3) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, line)) << lines[i];
        std::string who = "[W" + m[1].str() + " ";
        EXPECT_NE(lines[i].find(" begins"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i + 1].find(who), std::string::npos) << lines[i + 1];
        EXPECT_NE(lines[i + 2].find(who + m[1].str() + "] piece ends"), std::string::npos) << lines[i + 2];
    }
}

// A lock that another workstation's run never lets go of: the run gives its
// lines up after a while, says so once, waits only a moment for each later
// piece, and writes again once the lock is free.
TEST_F(ReportTest, ALockHeldElsewhereHoldsThePassUpOnlyOnce) {
    // Opens the report directly and takes an open-file-description write lock. The zeroed l_start
    // and l_len cover the whole file. Such a lock belongs to the descriptor, so it conflicts with
    // the RecoveryLog's own locking even within this process.
    int other = ::open(file().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(other, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &fl), 0);
    RecoveryLog r = log();
    r.started();
    // started() gives up its line while the lock is held.
    EXPECT_FALSE(r.written());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("another workstation"), std::string::npos) << warnings_[0];
    // A later write must also fail, and must return in under two seconds.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(r.write({"cusfile.mdb: sound; rebuilt, 3 rows."}));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    ::close(other);
    // Once the lock is released by closing the descriptor, writing succeeds again.
    EXPECT_TRUE(r.write({"detail.mdb: sound; rebuilt, 4 rows."}));
    // Only the line written after the release appears, so started()'s line was dropped, not
    // queued.
    EXPECT_EQ(linesOf(vtest::readBytes(file())).size(), 1u);
    // The later failed write raised no second warning.
    EXPECT_EQ(warnings_.size(), 1u);
}

// What the person at the workstation is told, by what the pass found.
TEST(Notice, SaysWhatWasFoundWhereThePassStoppedAndWhereTheReportIs) {
    using startup::report::noticeFor;
    // Each case holds the inputs to noticeFor and the summary and body expected from them.
    struct Case {
        std::vector<std::string> restored, salvaged;
        std::string stoppedAt, error;
        bool written;
        std::string summary, body;
    };
    const std::string inReport = "What the pass did is written in M:\\Recovery.log.";
    // Inputs with nothing restored, salvaged or stopped give an empty summary and body. An
    // unwritten report ends the body with that fact instead of the report location. A stop puts
    // its error first, then "Nothing after it was repaired", then the damage, then the report
    // location.
    std::vector<Case> cases = {
        {{}, {}, "", "", true, "", ""},
        {{}, {"cusfile.mdb", "mail2.mdb"}, "", "", true, "Velmora: the recovery pass found damage",
         "Damage was found in cusfile.mdb and mail2.mdb: the readable rows were salvaged and the damaged original kept "
         "beside it. " + inReport},
        {{"M:\\WSPEC.DAT"}, {}, "", "", false, "Velmora: the recovery pass found damage",
         "M:\\WSPEC.DAT could not be read; it was restored from the backup. Its report could not be written to "
         "M:\\Recovery.log."},
        {{}, {"cusfile.mdb"}, "trans.mdb", "Error 3024: Could not find file 'M:\\trans.mdb'.", true,
         "Velmora: the recovery pass stopped at trans.mdb",
         "Error 3024: Could not find file 'M:\\trans.mdb'. Nothing after it was repaired. Damage was found in "
         "cusfile.mdb: the readable rows were salvaged and the damaged original kept beside it. " + inReport},
    };
    for (const Case& c : cases) {
        startup::report::Notice n = noticeFor(c.restored, c.salvaged, c.stoppedAt, c.error, c.written);
        EXPECT_EQ(n.summary, c.summary);
        EXPECT_EQ(n.body, c.body);
    }
}

}  // namespace
