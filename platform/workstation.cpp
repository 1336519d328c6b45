/*
 * Keeps a workstation clock made of the host's local time plus an offset in seconds, and a
 * short-date setting, both read from a key=value state file when constructed and written back
 * whole by save after each change. setDate and setDateTime turn a wanted date into a new offset
 * against the host clock, and now applies that offset. SingleCopyGuard takes an exclusive,
 * non-blocking flock on a lock file for each user and program, and reports another copy when it
 * cannot get it. startProgram and openHelpFile resolve a program path through the drive map and
 * start a process in its own session, reaped by a detached thread.
 */
#include "platform/workstation.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace platform {

namespace {
// Host local time as a Date; tm_year counts from 1900 and tm_mon from 0, hence the additions.
Date hostNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    Date d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}
// A Date as whole seconds on the serial-day scale, rounded to the nearest second (serial 0.5 gives
// 43200), so offsets stay whole numbers of seconds.
long long serialSeconds(const Date& d) { return static_cast<long long>(std::llround(toSerial(d) * 86400.0)); }
}  // namespace

// Only the keys clock_offset_seconds and short_date are read; lines without '=' and other keys are
// skipped. A missing file leaves the offset at 0 and the locale as it was, and atoll turns a value
// that is not a number into 0.
Workstation::Workstation(fs::path stateFile) : stateFile_(std::move(stateFile)) {
    if (stateFile_.empty()) return;
    std::ifstream in(stateFile_);
    std::string line;
    while (std::getline(in, line)) {
        // A file saved with CRLF line ends leaves a '\r' on each line; dropping it keeps the date
        // format exact.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "clock_offset_seconds") offsetSeconds_ = std::atoll(value.c_str());
        else if (key == "short_date") locale_.setShortDateFormat(value);
    }
}

fs::path Workstation::defaultStateFile(const DriveMap& drives) {
    auto g = drives.root('G');
    return g ? *g / "Workstation.ini" : fs::path();
}

// With an offset of -86400 this is the host's moment a day earlier, at the same time of day.
Date Workstation::now() const {
    long long s = serialSeconds(hostNow()) + offsetSeconds_;
    return fromSerial(static_cast<double>(s) / 86400.0);
}

// Only the calendar part of now() is replaced, so the time of day carries on from the current
// clock.
void Workstation::setDate(int year, int month, int day) {
    Date cur = now();
    Date target = cur;
    target.year = year;
    target.month = month;
    target.day = day;
    setDateTime(target);
}

void Workstation::setDateTime(const Date& d) {
    // Checked before the offset changes, so an invalid date leaves both the clock and the file as
    // they were.
    if (!isCalendarDate(d.year, d.month, d.day)) throw Failure(5, "Invalid procedure call or argument");
    // The offset is the wanted moment minus the host's moment, so now() returns d immediately and
    // then runs on with the host clock.
    offsetSeconds_ = serialSeconds(d) - serialSeconds(hostNow());
    save();
}

void Workstation::setShortDateFormat(const std::string& fmt) {
    locale_.setShortDateFormat(fmt);
    save();
}

// Both keys are rewritten each time; a failure to create the directory is ignored here, and the
// file is named to atomicWriteFile as "G:" plus its file name.
void Workstation::save() const {
    if (stateFile_.empty()) return;
    std::error_code ec;
    fs::create_directories(stateFile_.parent_path(), ec);
    std::ostringstream o;
    o << "clock_offset_seconds=" << offsetSeconds_ << "\n";
    o << "short_date=" << locale_.shortDateFormat() << "\n";
    atomicWriteFile(stateFile_, o.str(), "G:" + stateFile_.filename().string());
}

// The lock file lies in XDG_RUNTIME_DIR when that is set and not empty, else in the temp
// directory, and its name carries the user id, so each user's copies are counted apart. When
// another process holds the lock, flock fails at once and held_ is false.
SingleCopyGuard::SingleCopyGuard(const std::string& programName) {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    fs::path dir = rt && *rt ? fs::path(rt) : fs::temp_directory_path();
    fs::path lock = dir / (programName + "-" + std::to_string(::getuid()) + ".lock");
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    else held_ = true;  // no place for a lock: do not stop the program for it
}

// Closing the descriptor releases the flock, so the guard is held exactly as long as the object
// lives.
SingleCopyGuard::~SingleCopyGuard() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {
// Starts `exe` with `args` in a session of its own, not waited for but
// reaped when it ends, so that no zombie is left for the rest of the session.
// Returns posix_spawn's error number (0 when started).
int spawnDetached(std::string exe, std::vector<std::string> args) {
    // argv[0] is the executable path; exe and args are taken by value so the char pointers stay
    // valid until posix_spawn returns.
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // POSIX_SPAWN_SETSID puts the child in a new session.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return rc;
    // The detached thread waits for the child, retrying when interrupted, so its exit status is
    // collected.
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}
}  // namespace

// Failures in order: not a regular file gives fileNotFound, not executable gives permissionDenied,
// and a spawn error gives fromErrno with that error number.
void startProgram(const DriveMap& drives, const std::string& programPath) {
    ProgramPath pp = DriveMap::parse(programPath);
    fs::path host = drives.resolve(pp);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec)) throw fileNotFound(pp.text());
    if (::access(host.c_str(), X_OK) != 0) throw permissionDenied(pp.text());
    int rc = spawnDetached(host.string(), {});
    if (rc != 0) throw fromErrno(rc, pp.text());
}

bool openHelpFile(const DriveMap& drives, const std::string& programPath, int topic, bool display) {
    ProgramPath pp = DriveMap::parse(programPath);
    fs::path host = drives.resolve(pp);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec)) return false;
    (void)topic;  // the desktop's viewers open a file at its start; the topic goes no further
    if (!display) return true;
    // The desktop's opener chooses the viewer; a workstation without one opens nothing.
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Walks the PATH entries split at ':' and uses the first directory holding an executable
    // xdg-open; empty entries (end == start) are skipped and the spawn result is ignored. For
    // "/a:/b" it tries /a, then /b, then start becomes 6, beyond the size 5, and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path opener = fs::path(dirs.substr(start, end - start)) / "xdg-open";
        if (end > start && ::access(opener.c_str(), X_OK) == 0) {
            spawnDetached(opener.string(), {host.string()});
            break;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace platform

namespace platform {
// rfind(..., 0) == 0 tests that QT_QPA_PLATFORM starts with "offscreen"; otherwise either a
// non-empty DISPLAY or a non-empty WAYLAND_DISPLAY counts as a display.
bool hasDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && std::string(qpa).rfind("offscreen", 0) == 0) return false;
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}
}  // namespace platform
