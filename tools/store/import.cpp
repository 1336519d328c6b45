/*
 * Imports a folder of the program's old database and settings files into a store directory. Each
 * database the store knows is either created empty, when the source lacks it, or converted in a
 * forked child. The child writes a temporary file and reports back over a pipe in escaped,
 * tab-separated lines, while the parent also reads the child's standard error and kills a child
 * that floods it or goes silent. A finished temporary file is then renamed into place. A manifest
 * in the store lists every name an import wrote, recorded before that file is placed, so a rerun
 * with replace may overwrite only those; the manifest is removed once every database came over
 * whole, and the exit code is 0 only then.
 */
#include "tools/store/import.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "settings/store_settings.h"
#include "tools/store/import_convert.h"
#include "tools/store/store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace storetool {

using importing::FileOutcome;
using importing::TableOutcome;

namespace {

// Name of the manifest in the store directory: one lower-cased file name per line.
const char* const kManifest = ".velmora-import";
// The settings files as the program names them.
const char* const kSettingsFiles[] = {"WSPEC.DAT", "WExtraData.Dat", "WSpec.old", "Wextradata.old"};

// A reader that has written this much about one file is not going to stop.
constexpr size_t kReaderFloodBytes = 1 << 20;
// A reader that shows no sign of life for this long is taken to be stuck.
constexpr auto kStallLimit = std::chrono::seconds(120);

// For a database named X.DB this gives ".X.DB.import-tmp", a hidden file in the store directory.
std::string tempName(const std::string& file) { return "." + file + ".import-tmp"; }

// ---- the child's report, one tab-separated line per item

std::string escape(const std::string& s) {
    // Escapes backslash, tab and newline, so a field never holds the field or line separator; for
    // example a tab becomes backslash then t. splitLine reverses this.
    std::string r;
    for (char c : s) {
        if (c == '\\') r += "\\\\";
        else if (c == '\t') r += "\\t";
        else if (c == '\n') r += "\\n";
        else r += c;
    }
    return r;
}

std::vector<std::string> splitLine(const std::string& line) {
    // Starts with one empty field, so f[0] exists even for an empty line. An unknown escape keeps
    // only the following character, and a lone trailing backslash is kept as it is. For example
    // "T", tab, "A\tB", tab, "3" splits into {"T", "A<tab>B", "3"}.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') out.emplace_back();
        else if (c == '\\' && i + 1 < line.size()) {
            char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else out.back() += c;
    }
    return out;
}

void writeAll(int fd, const std::string& s) {
    // Loops over partial writes and retries on EINTR. _exit skips destructors and atexit handlers
    // in the forked child; any other failure ends the child with status 3, which the parent never
    // counts as clean.
    for (size_t done = 0; done < s.size();) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(3);  // the parent is gone
        done += static_cast<size_t>(n);
    }
}

void sendLine(int fd, std::initializer_list<std::string> fields) {
    // The first field is the kind letter, and the remaining fields are escaped and joined by tabs.
    std::string line;
    for (const auto& f : fields) line += (line.empty() ? "" : "\t") + escape(f);
    writeAll(fd, line + "\n");
}

void sendOutcome(int fd, const FileOutcome& o) {
    // The parent accepts these kinds only with exactly these field counts: C 3, T 6, N 2, P 2.
    sendLine(fd, {"C", o.converted ? "1" : "0", std::to_string(o.indexes)});
    for (const auto& t : o.tables)
        sendLine(fd, {"T", t.name, std::to_string(t.declared), std::to_string(t.read), std::to_string(t.written),
                      std::to_string(t.setApart)});
    for (const auto& n : o.notes) sendLine(fd, {"N", n});
    for (const auto& p : o.problems) sendLine(fd, {"P", p});
}

void fsyncFile(const fs::path& p) {
    // Opened read-only just to fsync, so the converted data is on disk before the rename makes it
    // visible; open and fsync failures throw with the file name.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw platform::fromErrno(errno, p.filename().string());
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw platform::fromErrno(errno, p.filename().string());
}

// The child: converts into the temporary file and reports on `fd`. Whatever
// the reader prints goes to the child's standard error, which the parent reads.
[[noreturn]] void childMain(int fd, const fs::path& source, const fs::path& dir, const std::string& tmp) {
    // Status 0 after the D line, 1 after an X line; the parent needs both D and exit status 0 to
    // trust the report.
    int status = 0;
    try {
        Store store(dir);
        // Starts a second in the past, so the first progress call passes the 500 ms gate.
        auto last = Clock::now() - std::chrono::seconds(1);
        auto progress = [&](const std::string& table, long long rows, long long of) {
            auto now = Clock::now();
            // Unfinished tables report at most every 500 ms. The call where rows reaches the total
            // always goes out, so "2000 of 2000" is sent even 100 ms after "1500 of 2000".
            if (rows < of && now - last < std::chrono::milliseconds(500)) return;
            last = now;
            sendLine(fd, {"G", table, std::to_string(rows), std::to_string(of)});
        };
        FileOutcome o = importing::convertJetFile(source, store.engine(), Store::programPath(tmp), progress);
        // All engine handles are closed before the file is synced and reported.
        store.engine().closeAll();
        if (o.converted) fsyncFile(dir / tmp);
        sendOutcome(fd, o);
        // The closing D marks the report as complete; without it the parent discards the whole
        // outcome.
        sendLine(fd, {"D"});
    } catch (const std::exception& e) {
        sendLine(fd, {"X", e.what()});
        status = 1;
    }
    ::_exit(status);
}

// Trims trailing CR and spaces, drops empty and repeated lines (first occurrence kept), and joins
// at most six with "; ", adding "; ..." when there are more. For example "a\r\nb\na\n" gives "a;
// b".
std::string readerSaid(const std::string& messages) {
    std::vector<std::string> lines;
    std::istringstream in(messages);
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        if (!l.empty() && std::find(lines.begin(), lines.end(), l) == lines.end()) lines.push_back(l);
    }
    std::string s;
    for (size_t i = 0; i < lines.size() && i < 6; ++i) s += (s.empty() ? "" : "; ") + lines[i];
    if (lines.size() > 6) s += "; ...";
    return s;
}

// Converts `source` in a child process; see the header for why.
FileOutcome convertIsolated(const fs::path& source, const fs::path& dir, const std::string& file,
                            const std::string& tmp, std::ostream& err) {
    // rep carries the child's report and lib its standard error; O_CLOEXEC keeps both out of any
    // program started later. Each failure path closes the ends already opened.
    int rep[2], lib[2];
    if (::pipe2(rep, O_CLOEXEC) != 0) throw platform::fromErrno(errno, file);
    if (::pipe2(lib, O_CLOEXEC) != 0) {
        int e = errno;
        ::close(rep[0]);
        ::close(rep[1]);
        throw platform::fromErrno(e, file);
    }
    // Flushed before the fork so that text already in err comes out ahead of this file's progress
    // lines.
    err.flush();
    // Taken before the fork: if the parent died before the death signal was armed, getppid no
    // longer matches, and the child quits instead of running unwatched.
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        int e = errno;
        for (int f : {rep[0], rep[1], lib[0], lib[1]}) ::close(f);
        throw platform::fromErrno(e, file);
    }
    if (pid == 0) {
        // The child goes when the import goes: a killed import leaves no
        // converter behind to put a file in place later.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        ::close(rep[0]);
        ::close(lib[0]);
        ::dup2(lib[1], STDERR_FILENO);
        ::close(lib[1]);
        // childMain never returns, so the parent code below runs only in the parent.
        childMain(rep[1], source, dir, tmp);
    }
    ::close(rep[1]);
    ::close(lib[1]);

    // o, done and failure are filled by handle from the report; messages keeps a capped copy of
    // the reader's standard error.
    FileOutcome o;
    bool done = false, flooded = false, stalled = false;
    std::string failure, messages, pending;
    size_t readerBytes = 0;
    // Kinds not recognised, or with the wrong field count, are ignored. A G line is echoed as
    // progress, for example "  X.DB: Orders: 500 of 2000 rows".
    auto handle = [&](const std::string& line) {
        auto f = splitLine(line);
        const std::string& k = f[0];
        if (k == "G" && f.size() == 4) err << "  " << file << ": " << f[1] << ": " << f[2] << " of " << f[3] << " rows\n";
        else if (k == "C" && f.size() == 3) { o.converted = f[1] == "1"; o.indexes = std::stoi(f[2]); }
        else if (k == "T" && f.size() == 6)
            o.tables.push_back({f[1], std::stoll(f[2]), std::stoll(f[3]), std::stoll(f[4]), std::stoll(f[5])});
        else if (k == "N" && f.size() == 2) o.notes.push_back(f[1]);
        else if (k == "P" && f.size() == 2) o.problems.push_back(f[1]);
        else if (k == "X" && f.size() == 2) failure = f[1];
        else if (k == "D") done = true;
    };
    // The one-second timeout lets the stall check run even while nothing arrives.
    pollfd fds[2] = {{rep[0], POLLIN, 0}, {lib[0], POLLIN, 0}};
    auto lastSign = Clock::now();
    char buf[65536];
    // The loop ends once both pipes reach end of file or an error, which also happens after the
    // child is killed.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        int r = ::poll(fds, 2, 1000);
        if (r < 0 && errno != EINTR) break;
        for (int i = 0; i < 2 && r > 0; ++i) {
            // POLLHUP and POLLERR are read too, so end of file is seen and that pipe is closed.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so a closed pipe stops being watched.
                fds[i].fd = -1;
                continue;
            }
            // A byte on either pipe counts as a sign of life and restarts the stall clock.
            lastSign = Clock::now();
            if (i == 0) {
                // Report reads can split a line; pending keeps the unfinished tail until its
                // newline arrives.
                pending.append(buf, static_cast<size_t>(n));
                for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
                    handle(pending.substr(0, nl));
            } else {
                // Text is appended only while under 8192 bytes, at most 8192 per read, so messages
                // can reach just under 16384. From 8000 bytes, a 65536-byte read adds 8192, giving
                // 16192.
                if (messages.size() < 8192) messages.append(buf, std::min<size_t>(static_cast<size_t>(n), 8192));
                // Every byte is counted, kept or not; past 1 MiB the child is killed, once.
                readerBytes += static_cast<size_t>(n);
                if (readerBytes > kReaderFloodBytes && !flooded) {
                    flooded = true;
                    ::kill(pid, SIGKILL);
                }
            }
        }
        // After 120 s with no byte on either pipe the child is killed once; the loop still waits
        // for both pipes to close.
        if (!stalled && Clock::now() - lastSign > kStallLimit) {
            stalled = true;
            ::kill(pid, SIGKILL);
        }
    }
    int status = 0;
    // Reaps the child, retrying on EINTR, so no zombie is left.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    err.flush();

    std::string said = readerSaid(messages);
    // A D line from a child that then ended by a signal or a non-zero status is still not clean.
    bool clean = done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!clean) {
        // Partial results are dropped in favour of a single problem. The cause is chosen in order:
        // the child's own error, then flood, then stall, then signal. A child killed for stalling
        // is also signalled, but is reported as stalled.
        o = FileOutcome();
        std::string why = !failure.empty() ? "it could not be written: " + failure
                          : flooded        ? "the reader kept reporting errors without end and was stopped"
                          : stalled        ? "the reader made no progress for two minutes and was stopped"
                          : WIFSIGNALED(status)
                              ? std::string("the reader broke down (") + ::strsignal(WTERMSIG(status)) + ")"
                              : "the conversion ended early";
        o.problems.push_back(why + (said.empty() ? "" : ": " + said));
    } else if (!said.empty()) {
        (o.converted && o.problems.empty() ? o.notes : o.problems).push_back("the reader said: " + said);
    }
    return o;
}

// ---- the data directory

std::set<std::string> readManifest(const fs::path& dir) {
    // A missing or unreadable manifest gives an empty set; names are stored lower-cased.
    std::set<std::string> names;
    std::error_code ec;
    if (!fs::exists(dir / kManifest, ec)) return names;
    FILE* f = std::fopen((dir / kManifest).c_str(), "r");
    if (!f) return names;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (!s.empty()) names.insert(platform::asciiLower(s));
    }
    std::fclose(f);
    return names;
}

void writeManifest(const fs::path& dir, const std::set<std::string>& names) {
    // The whole set is rewritten each time, sorted, through atomicWriteFile.
    std::string text;
    for (const auto& n : names) text += n + "\n";
    platform::atomicWriteFile(dir / kManifest, text, kManifest);
}

// Holds a database's in-use lock exclusively while it is replaced, so that
// no user of the store loses changes to a file taken away under them.
class ExclusiveLock {
public:
    // No lock file means the engine never opened the database, so nothing is locked. F_OFD_SETLK
    // does not wait: a write lock on the first byte that is already held elsewhere makes it throw.
    // The lock belongs to this descriptor and ends when the destructor closes it.
    explicit ExclusiveLock(const fs::path& database) {
        fd_ = ::open(platform::inUseLockPath(database).c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return;  // never opened by the engine
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = 1;
        int rc;
        while ((rc = ::fcntl(fd_, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {}
        if (rc != 0) {
            ::close(fd_);
            throw StoreError(database.filename().string() + " is in use by a program; nothing of it was replaced");
        }
    }
    ~ExclusiveLock() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

void removeTemp(const fs::path& tmp) {
    // Errors are ignored; this runs before each database, after it, and when it throws.
    std::error_code ec;
    fs::remove(tmp, ec);
    fs::remove(tmp.string() + "-journal", ec);
    fs::remove(platform::inUseLockPath(tmp), ec);
}

// Puts the finished temporary file in place under `dest`: over the file of
// an earlier import when replacing, otherwise only where no file is.
void place(const fs::path& tmp, const fs::path& dest, bool replace) {
    std::error_code ec;
    // The old file is overwritten only when replacing and it exists; the lock is held across the
    // journal removal and the rename, and released at the end of this block.
    if (replace && fs::exists(dest, ec)) {
        ExclusiveLock lock(dest);
        // A journal left beside the old file would be played into the new one.
        fs::remove(dest.string() + "-journal", ec);
        if (::rename(tmp.c_str(), dest.c_str()) != 0) throw platform::fromErrno(errno, dest.filename().string());
    } else if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) != 0) {
        int e = errno;
        if (e == EEXIST) throw StoreError(dest.filename().string() + " appeared while the import ran; it was left as it is");
        if (e != EINVAL && e != ENOSYS) throw platform::fromErrno(e, dest.filename().string());
        // A file system without the no-replace rename: a link fails the same way.
        if (::link(tmp.c_str(), dest.c_str()) != 0) {
            e = errno;
            if (e == EEXIST) throw StoreError(dest.filename().string() + " appeared while the import ran; it was left as it is");
            throw platform::fromErrno(e, dest.filename().string());
        }
        ::unlink(tmp.c_str());
    }
    // The directory is synced so the new name survives a crash.
    fs::remove(platform::inUseLockPath(tmp), ec);
    platform::syncDirectory(dest.parent_path());
}

// The entries of a folder by lower-case name.
std::map<std::string, std::vector<fs::path>> listing(const fs::path& dir) {
    // Keys are lower-cased, so "wspec.dat" and "WSPEC.DAT" land under one key, and runImport
    // treats them as ambiguous.
    std::map<std::string, std::vector<fs::path>> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[platform::asciiLower(e.path().filename().string())].push_back(e.path());
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

// ---- the report

struct DatabaseLine {
    std::string file;
    // Defaults to Converted; a CreatedEmpty line keeps an empty outcome.
    enum class Kind { Converted, CreatedEmpty, NotConverted } kind = Kind::Converted;
    FileOutcome outcome;
};

std::string tablesText(const FileOutcome& o) {
    // A table with 10 read, 8 written and 2 set apart gives "T 10 read/8 written (+2 set apart)";
    // with no tables the result is "no tables".
    std::string s;
    for (const auto& t : o.tables) {
        s += (s.empty() ? "" : ", ") + t.name + " " + std::to_string(t.read) + " read/" + std::to_string(t.written) +
             " written";
        if (t.setApart) s += " (+" + std::to_string(t.setApart) + " set apart)";
    }
    return s.empty() ? "no tables" : s;
}

void printLine(std::ostream& out, const DatabaseLine& l) {
    // Left-aligned to 15 columns; std::left stays set on the stream.
    out << std::left << std::setw(15) << l.file;
    switch (l.kind) {
        case DatabaseLine::Kind::Converted:
            out << (l.outcome.problems.empty() ? "converted: " : "INCOMPLETE: ") << tablesText(l.outcome) << "; "
                << l.outcome.indexes << " indexes\n";
            break;
        case DatabaseLine::Kind::CreatedEmpty:
            out << "not in the source folder: created empty, as 'create' makes it\n";
            break;
        case DatabaseLine::Kind::NotConverted:
            out << "NOT CONVERTED: nothing was written for it\n";
            break;
    }
    // Problems and notes are printed for every kind of line.
    for (const auto& p : l.outcome.problems) out << "    not carried: " << p << "\n";
    for (const auto& n : l.outcome.notes) out << "    note: " << n << "\n";
}

}  // namespace

int runImport(const ImportOptions& o, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // Each check before the store is opened throws without changing anything.
    if (!fs::is_directory(o.source, ec)) throw StoreError("the source folder " + o.source.string() + " does not exist");
    auto databases = storeDatabases(true);

    // What the source holds, by the program's names in any letter case.
    auto src = listing(o.source);
    std::map<std::string, fs::path> found;
    std::vector<std::string> ambiguous;
    // Ambiguous names are collected, not thrown at once, so all of them are named together.
    auto find = [&](const std::string& name) {
        auto it = src.find(platform::asciiLower(name));
        if (it == src.end()) return;
        if (it->second.size() > 1) ambiguous.push_back(name);
        else found[name] = it->second.front();
    };
    for (const auto& d : databases) find(d.file);
    for (const char* s : kSettingsFiles) find(s);
    if (!ambiguous.empty())
        throw StoreError("the source folder holds more than one file for " + joined(ambiguous) +
                         " (names differing only in letter case); nothing was changed");
    bool anyDatabase = false;
    // At least one database must be in the source; settings files alone are refused.
    for (const auto& d : databases) anyDatabase = anyDatabase || found.count(d.file);
    if (!anyDatabase)
        throw StoreError("the source folder " + o.source.string() +
                         " holds none of the twelve databases; nothing was changed");

    if (fs::exists(o.dir, ec) && !fs::is_directory(o.dir, ec))
        throw StoreError(o.dir.string() + " exists and is not a directory");
    fs::create_directories(o.dir, ec);
    if (ec) throw StoreError("cannot create " + o.dir.string() + ": " + ec.message());
    Store store(o.dir);

    // A store already there is refused, as 'create' refuses; with replace,
    // only the files an earlier import wrote may be there.
    std::set<std::string> manifest = readManifest(store.dir());
    std::vector<std::string> present, foreign;
    // Each existing file is recorded under its real on-disk name. A journal counts under its
    // database's name, so the journal of a database an earlier import wrote is not foreign.
    auto look = [&](const std::string& name, const std::string& owner) {
        std::string path = Store::programPath(name);
        if (!store.drives().exists(path)) return;
        std::string real = store.drives().resolve(path).filename().string();
        present.push_back(real);
        if (!manifest.count(platform::asciiLower(owner))) foreign.push_back(real);
    };
    for (const auto& d : databases) {
        look(d.file, d.file);
        look(d.file + "-journal", d.file);
    }
    for (const char* s : kSettingsFiles) look(s, s);
    // Without replace, any existing file refuses the import; the hint about --replace appears only
    // when a manifest is left.
    if (!o.replace && !present.empty())
        throw StoreError("refusing to import into " + store.dir().string() + ": it already holds " + joined(present) +
                         "; nothing was changed" +
                         (manifest.empty() ? std::string()
                                           : " (an earlier import did not complete: run it again with --replace "
                                             "to replace the databases it wrote)"));
    if (o.replace && !foreign.empty())
        throw StoreError("refusing to import into " + store.dir().string() + ": it holds " + joined(foreign) +
                         ", which no earlier import wrote; --replace replaces only those; nothing was changed");

    out << "Importing " << fs::absolute(o.source).string() << " into " << store.dir().string() << "\n";
    std::vector<DatabaseLine> lines;
    bool complete = true;
    for (const auto& d : databases) {
        std::string tmp = tempName(d.file);
        fs::path tmpPath = store.dir() / tmp;
        removeTemp(tmpPath);  // left by an interrupted import
        // An existing file is replaced under its real name, whose letter case may differ;
        // otherwise the program's own name in the store directory is used.
        fs::path dest = store.drives().exists(Store::programPath(d.file))
                            ? store.drives().resolve(Store::programPath(d.file))
                            : store.dir() / d.file;
        DatabaseLine line;
        line.file = d.file;
        auto it = found.find(d.file);
        try {
            if (it == found.end()) {
                line.kind = DatabaseLine::Kind::CreatedEmpty;
                // The empty database gets its table and is closed, then synced explicitly because
                // it was created unsynced.
                auto db = store.engine().createUnsynced(Store::programPath(tmp));
                db->createTable(d.table);
                db->close();
                store.engine().closeAll();
                fsyncFile(tmpPath);
            } else {
                err << "Converting " << it->second.string() << " into " << d.file << "\n";
                line.outcome = convertIsolated(it->second, store.dir(), d.file, tmp, err);
                // A database that is not converted is neither placed nor recorded in the manifest.
                if (!line.outcome.converted) line.kind = DatabaseLine::Kind::NotConverted;
            }
            if (line.kind != DatabaseLine::Kind::NotConverted) {
                // Recorded before it is put in place: a rerun may then replace it.
                manifest.insert(platform::asciiLower(d.file));
                // Recording it first means an interruption before place leaves a name a rerun with
                // replace may overwrite.
                writeManifest(store.dir(), manifest);
                place(tmpPath, dest, o.replace);
            }
        } catch (...) {
            removeTemp(tmpPath);
            throw;
        }
        removeTemp(tmpPath);
        // The import is complete only if no database failed and none had problems.
        complete = complete && line.kind != DatabaseLine::Kind::NotConverted && line.outcome.problems.empty();
        printLine(out, line);
        lines.push_back(std::move(line));
    }

    // The settings files are the program's own text already: copied as they
    // are. A source without any gets those of a new store, so that the
    // program can start; they are made aside first, so that a rerun after an
    // interruption can still add the ones missing.
    bool anySettings = false;
    for (const char* s : kSettingsFiles) anySettings = anySettings || found.count(s);
    fs::path defaults = store.dir() / ".velmora-import-settings";
    // Clears any default-settings folder left by an earlier run; errors are ignored.
    fs::remove_all(defaults, ec);
    // If the store maps a G drive root, that folder is created.
    auto g = store.drives().root('G');
    if (g) fs::create_directories(*g, ec);
    if (!anySettings) {
        fs::create_directories(defaults);
        platform::DriveMap aside = store.drives();
        // Mapping drive M to the side folder makes writeStoreSettings write its files there, not
        // into the store.
        aside.set('M', defaults);
        platform::FileChannels files(aside);
        settings::writeStoreSettings(files, settings::StoreIdentity{});
    }
    for (const char* s : kSettingsFiles) {
        std::string path = Store::programPath(s);
        out << std::left << std::setw(15) << s;
        auto it = found.find(s);
        // A settings file already present is never overwritten, even with replace.
        if (store.drives().exists(path)) {
            out << "kept as an earlier import wrote it\n";
            continue;
        }
        // When the source has some settings files, the missing ones are not filled with defaults.
        if (it == found.end() && anySettings) {
            out << "not in the source folder\n";
            continue;
        }
        fs::path from = it != found.end() ? it->second : defaults / s;
        // Recorded before the copy, for the same reason as the databases.
        manifest.insert(platform::asciiLower(s));
        writeManifest(store.dir(), manifest);
        platform::atomicCopyFile(from, store.dir() / s, from.filename().string(), path);
        out << (it != found.end() ? "copied\n" : "not in the source folder: written with the defaults of a new store\n");
    }
    fs::remove_all(defaults, ec);
    platform::FileChannels files(store.drives());
    // The line is printed only when writeWorkstationSettings returns true.
    if (settings::writeWorkstationSettings(files))
        out << std::left << std::setw(15) << "LocalSPEC.DAT" << "written with the defaults (this workstation had none)\n";

    int converted = 0, empty = 0, failed = 0, incomplete = 0;
    for (const auto& l : lines) {
        if (l.kind == DatabaseLine::Kind::CreatedEmpty) ++empty;
        else if (l.kind == DatabaseLine::Kind::NotConverted) ++failed;
        else if (!l.outcome.problems.empty()) ++incomplete;
        else ++converted;
    }
    out << converted << " converted completely, " << incomplete << " incomplete, " << failed << " not converted, "
        << empty << " created empty.\n";
    // The manifest is removed only on success. A later import then finds every file foreign and
    // refuses, with or without replace.
    if (complete) {
        fs::remove(store.dir() / kManifest, ec);
        platform::syncDirectory(store.dir());
    } else {
        out << "Not every database came over whole. Once the source files are mended, run the import again with "
               "--replace to replace the databases this import wrote.\n";
    }
    // Exit code 1 tells the caller that at least one database is incomplete or was not converted.
    return complete ? 0 : 1;
}

}  // namespace storetool
