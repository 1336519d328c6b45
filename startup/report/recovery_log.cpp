/*
 * Builds the recovery report's lines, each stamped with time, host and process, and appends each
 * batch to the shared report file. Each append opens the file by name and takes an exclusive lock.
 * It then checks that the name still leads to the opened file, and it may move a file past the
 * limit aside and start a new one. The write is flushed before the file is closed. A failure is
 * warned about once, and later appends wait a shorter time for the lock. noticeFor turns a pass's
 * outcome into the desktop notification's text.
 */
#include "startup/report/recovery_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/codepage.h"

namespace startup::report {

namespace fs = std::filesystem;

namespace {

// How long a run waits for another run's append (a write and a flush) before
// it gives its own lines up rather than hold up the pass; once it had to,
// it waits only a moment for each later piece.
constexpr auto kLockPatience = std::chrono::milliseconds(5000);
constexpr auto kLockPatienceAfterFailure = std::chrono::milliseconds(200);

// Pads a number to at least two digits, so 7 gives "07" and 12 gives "12".
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Loops until every byte is written, because one write may take only part. An interrupted write is
// retried, and a write that fails or takes nothing gives false.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Takes the exclusive lock on the whole open file (an open-file lock, so that
// two passes of one process tree exclude each other too). False after the
// patience runs out or on a failure, with errno set.
bool lockExclusive(int fd, std::chrono::milliseconds patience) {
    // Polls every 10 ms, not blocking, so the wait can end at the deadline.
    auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // The zeroed start and length lock the whole file. A busy lock or an interruption is tried
        // again, and any other error returns false at once.
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Flushes the directory itself, so that a rename or a newly created file survives a crash. A
// directory that cannot be opened is left unflushed.
void syncDir(const fs::path& dir) {
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    ::fsync(d);
    ::close(d);
}

}  // namespace

// The buffer is zeroed and one byte shorter is passed, so the name ends in a terminator even when
// it fills the buffer.
std::string workstationName() {
    char b[256] = {};
    if (::gethostname(b, sizeof b - 1) != 0) return {};
    return b;
}

std::string stamp(const platform::Date& at) {
    return two(at.month) + "/" + two(at.day) + "/" + std::to_string(at.year) + " " + two(at.hour) + ":" +
           two(at.minute) + ":" + two(at.second);
}

// A sound database gives one line, for example "X: sound; rebuilt, 12 rows.". A damaged one gives
// a line, then one line per finding. Either way, the engine's notes follow.
std::vector<std::string> repairLines(const std::string& name, const platform::RepairReport& rep) {
    std::vector<std::string> lines;
    if (!rep.damaged) {
        lines.push_back(name + ": sound; rebuilt, " + std::to_string(rep.rowsKept) + " rows.");
    } else {
        lines.push_back(name + ": DAMAGED; its readable rows were salvaged into a new file.");
        for (const auto& f : rep.findings) lines.push_back(name + ": found: " + f);
    }
    // The engine's own lines: pages, rows salvaged and not recovered, where
    // the original is kept, rows set apart for a unique index.
    for (const auto& n : rep.notes) lines.push_back(name + ": " + n);
    return lines;
}

RecoveryLog::RecoveryLog(fs::path file, fs::path old, std::string workstation, long process,
                         std::function<platform::Date()> clock, Warn warn, std::string why)
    : file_(std::move(file)),
      old_(std::move(old)),
      prefixHost_(workstation.empty() ? "(no name)" : std::move(workstation)),
      process_(process),
      clock_(std::move(clock)),
      warn_(std::move(warn)),
      why_(std::move(why)) {}

// The report is marked unwritten at every failure, but the warning is given only at the first.
void RecoveryLog::warnOnce(const std::string& why) {
    ok_ = false;
    if (warned_) return;
    warned_ = true;
    if (warn_)
        warn_(std::string("The recovery report ") + kReportFile + " could not be written (" + why +
              "); the pass goes on without it.");
}

bool RecoveryLog::append(const std::string& bytes, bool rotate) {
    if (file_.empty()) {
        warnOnce(why_.empty() ? "its place is not known" : why_);
        return false;
    }
    auto fail = [this](const char* what) {
        warnOnce(std::string(what) + ": " + std::strerror(errno));
        return false;
    };
    // A run that moved the report aside, or found it moved by another run
    // while it waited, opens the file by its name once more.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The file is opened afresh at each attempt, and it is created when it is missing.
        int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return fail("opening it");
        // After a failed write the patience is 200 ms instead of 5 s, so a stuck report delays
        // each later piece only briefly.
        if (!lockExclusive(fd, ok_ ? kLockPatience : kLockPatienceAfterFailure)) {
            int e = errno;
            ::close(fd);
            errno = e;
            return fail("waiting for another workstation's lines");
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0) {
            int e = errno;
            ::close(fd);
            errno = e;
            return fail("reading its size");
        }
        // Another run may have renamed the file while this one waited. When the name now leads to
        // a different file, that file is opened on the next attempt.
        if (::stat(file_.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
            ::close(fd);
            continue;
        }
        // Rotation happens at most once per append. The rename replaces the old file, and the loop
        // then opens a new, empty file by the name.
        if (rotate && static_cast<std::uintmax_t>(held.st_size) > kReportLimit) {
            rotate = false;
            // Under the lock, so that no run appends to the file on its way out.
            if (::rename(file_.c_str(), old_.c_str()) != 0) {
                int e = errno;
                ::close(fd);
                errno = e;
                return fail("moving it aside");
            }
            syncDir(file_.parent_path());
            ::close(fd);
            continue;
        }
        // The write counts only when every byte is written and flushed. errno is saved across the
        // close so that the warning names the real cause.
        bool whole = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
        int e = errno;
        ::close(fd);
        errno = e;
        if (!whole) return fail("writing to it");
        // A file that was empty when locked may have just been created, so its directory entry is
        // flushed too.
        if (held.st_size == 0) syncDir(file_.parent_path());
        return true;
    }
    errno = EAGAIN;
    return fail("it kept being moved aside");
}

bool RecoveryLog::write(const std::vector<std::string>& lines) { return writeLines(lines, false); }

bool RecoveryLog::writeLines(const std::vector<std::string>& lines, bool rotate) {
    // The prefix is built once, so every line of one piece carries the same time.
    std::string prefix = stamp(clock_()) + " [" + prefixHost_ + " " + std::to_string(process_) + "] ";
    std::string bytes;
    for (const auto& l : lines) bytes += platform::utf8ToCp1252(prefix + l) + "\r\n";
    return append(bytes, rotate);
}

void RecoveryLog::started() {
    // This is the only caller that asks for rotation.
    writeLines({"Recovery pass started on workstation " + prefixHost_ + "."}, true);
}

void RecoveryLog::settingsRestored(const std::string& file, const std::string& reason, const std::string& backup,
                                   const std::string& keptAs) {
    std::string line = "Settings: " + file + " could not be read (" + reason + "); it was restored from " + backup;
    if (!keptAs.empty()) line += ", and the unreadable file is kept as " + keptAs;
    write({line + "."});
}

void RecoveryLog::repaired(const std::string& name, const platform::RepairReport& rep) {
    write(repairLines(name, rep));
}

void RecoveryLog::stopped(const std::string& where, const std::string& error) {
    write({where + ": " + error, "Recovery pass stopped at " + where + "; nothing after it was repaired."});
}

void RecoveryLog::complete() { write({"Recovery pass complete."}); }

}  // namespace startup::report

namespace startup::report {

namespace {
// For example, {"A"} gives "A", {"A","B"} gives "A and B", and {"A","B","C"} gives "A, B and C".
std::string listed(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return s;
}
}  // namespace

Notice noticeFor(const std::vector<std::string>& restored, const std::vector<std::string>& salvaged,
                 const std::string& stoppedAt, const std::string& error, bool reportWritten) {
    Notice n;
    // Nothing restored, nothing salvaged and no stop give an empty summary, whatever reportWritten
    // says.
    if (restored.empty() && salvaged.empty() && stoppedAt.empty()) return n;
    std::string found;
    if (!restored.empty())
        found += (restored.size() == 1 ? listed(restored) + " could not be read; it was" : listed(restored) +
                                                                                             " could not be read; they were") +
                 " restored from the backup. ";
    if (!salvaged.empty())
        found += "Damage was found in " + listed(salvaged) +
                 ": the readable rows were salvaged and the damaged original kept beside it. ";
    if (!stoppedAt.empty()) {
        n.summary = "Velmora: the recovery pass stopped at " + stoppedAt;
        n.body = error + " Nothing after it was repaired. " + found;
    } else {
        n.summary = "Velmora: the recovery pass found damage";
        n.body = found;
    }
    n.body += reportWritten ? std::string("What the pass did is written in ") + kReportFile + "."
                            : std::string("Its report could not be written to ") + kReportFile + ".";
    return n;
}

}  // namespace startup::report
