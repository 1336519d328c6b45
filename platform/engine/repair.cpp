#include "platform/engine/repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/codepage.h"
#include "platform/engine/integrity.h"
#include "platform/engine/rebuild.h"
#include "platform/engine/salvage.h"
#include "platform/engine/schema.h"
#include "platform/engine/sqlite_engine_internal.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform::repair {

using namespace sqlite_backend;

namespace {

// How long the repair waits for another program's transaction on the file
// to end before it calls the file in use.
constexpr int kWaitForOthersMs = 3000;
constexpr int kFindingsKept = 20;

struct Temp {
    fs::path path;
    bool keep = false;
    ~Temp() {
        if (!keep && !path.empty()) {
            ::unlink(path.c_str());
            ::unlink((path.string() + "-journal").c_str());
        }
    }
};

fs::path tempPathFor(const fs::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".rebuild-tmp");
}

void fsyncFile(const fs::path& p, const std::string& shown) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fromErrno(errno, shown);
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw fromErrno(errno, shown);
}

struct Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) sqlite3_close_v2(db);
    }
};

// The database file's descriptor, opened before the library locks the file
// and closed only after the library has let go of it: the library's locks
// are the process's, and closing any descriptor of the file drops them. All
// direct reading of the file (its header, salvage, the kept copy) goes
// through this one.
class HeldFile {
public:
    HeldFile(const fs::path& p, const std::string& shown) {
        fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw fromErrno(errno, shown);
    }
    ~HeldFile() { ::close(fd_); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    int fd() const { return fd_; }
    bool looksLikeDatabase() const {
        char head[16] = {};
        return ::pread(fd_, head, sizeof head, 0) == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
    }
    // The header's write version: above 2 the library takes the file for one
    // of a later format that it may read but not write.
    bool writableByLibrary() const {
        unsigned char v = 0;
        return ::pread(fd_, &v, 1, 18) != 1 || v <= 2;
    }
    unsigned mode() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? st.st_mode & 07777 : 0600;
    }

private:
    int fd_ = -1;
};

// A write-ahead log opened for reading, when there is one.
class HeldLog {
public:
    explicit HeldLog(const fs::path& p) {
        if (!p.empty()) fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~HeldLog() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Whether another process holds any lock on the file (a live write-ahead log
// user holds its shared-memory file's locks for as long as it is connected).
bool lockedElsewhere(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

std::string stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

const char* const kSideSuffixes[] = {"-journal", "-wal", "-shm"};

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A free name for the kept original beside the file, its side files' names
// free as well.
fs::path keptPathFor(const fs::path& host) {
    std::string stem = host.stem().string(), ext = host.extension().string();
    for (int n = 0;; ++n) {
        fs::path kept = host.parent_path() / (stem + ".damaged-" + stamp() + (n ? "-" + std::to_string(n) : "") + ext);
        bool taken = present(kept);
        for (const char* s : kSideSuffixes) taken = taken || present(kept.string() + s);
        if (!taken) return kept;
    }
}

// "M:\name" for a file beside `shown`'s.
std::string shownBeside(const std::string& shown, const fs::path& file) {
    std::string drivePart = shown.substr(0, shown.find(':') + 1);
    return drivePart + (drivePart == "G:" ? "" : "\\") + file.filename().string();
}

// The connection the repair works through: it waits a while for another
// program's transaction, and once it has locked the file exclusively it
// keeps the lock until it is closed, so that nobody commits between the
// check and the result being in place.
sqlite3* openForRepair(const fs::path& host, const std::string& shown) {
    sqlite3* db = nullptr;
    // Opened by hand: the engine's usual settings are statements that read
    // the file, which may not be readable.
    int rc = sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sq::SqlError e{rc, db ? sqlite3_errmsg(db) : "open"};
        sqlite3_close(db);
        throw mapSqlError(e, shown);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kWaitForOthersMs);
    try {
        sq::exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    } catch (const sq::SqlError& e) {
        sqlite3_close(db);
        throw mapSqlError(e, shown);
    }
    return db;
}

// A library failure during the repair: busy is the file in use, never damage.
Failure repairFailure(const sq::SqlError& e, const std::string& shown) {
    if (integrity::isBusy(e.code)) return inUse(shown);
    return mapSqlError(e, shown);
}

// Writes the built content into the open original through the library's
// journaled copy, under the lock the connection holds.
void copyInto(sqlite3* dest, sqlite3* source) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) throw sq::SqlError{sqlite3_extended_errcode(dest), sqlite3_errmsg(dest)};
    int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw sq::SqlError{sqlite3_extended_errcode(dest), sqlite3_errmsg(dest)};
}

// The kept schema copy, brought in step with the schema when it is not.
void refreshSchemaCopyIfStale(sqlite3* db) {
    auto statements = [&](const std::string& sql) {
        std::vector<std::string> out;
        sq::Stmt s(db, sql);
        while (s.step()) out.push_back(s.colText(0));
        return out;
    };
    bool present = false;
    {
        sq::Stmt s(db, std::string("SELECT 1 FROM sqlite_master WHERE type='table' AND name='") + schema::kSchemaCopyTable +
                           "'");
        present = s.step();
    }
    if (present &&
        statements(std::string("SELECT sql FROM ") + schema::kSchemaCopyTable + " ORDER BY rowid") ==
            statements("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite%' "
                       "AND name NOT LIKE 'velmora%' ORDER BY type DESC, rowid"))
        return;
    sq::exec(db, "BEGIN");
    try {
        schema::refreshSchemaCopy(db);
        sq::exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void step(const StepHook& hook, const char* name) {
    if (hook) hook(name);
}

// Copies of a write-ahead log and its shared-memory file taken before the
// log is taken in, with the main file as it was; they become the kept
// original when the file proves damaged and are removed otherwise.
struct StagedOriginal {
    fs::path base;  // main file copy; side files at base + suffix
    bool active = false;
    ~StagedOriginal() { discard(); }
    void discard() {
        if (!active) return;
        ::unlink(base.c_str());
        for (const char* s : kSideSuffixes) ::unlink((base.string() + s).c_str());
        active = false;
    }
};

// ---- Compacted copies

// What tells a database file's committed content apart from any later one:
// the library's file change counter (moved on by every committed change in
// the usual journal mode), the size and the time of the last change.
struct SourceState {
    long long changeCounter = 0;
    long long size = 0;
    long long modifiedNs = 0;
    bool operator==(const SourceState&) const = default;
};

// The record a compacted copy keeps of the database it was made from (an
// engine table, hidden from callers).
constexpr const char* kSourceRecord = "velmora_compacted_from";

SourceState stateOf(const HeldFile& held, const std::string& shown) {
    unsigned char c[4] = {};
    if (::pread(held.fd(), c, sizeof c, 24) != static_cast<ssize_t>(sizeof c)) throw unrecognized(shown);
    struct stat st {};
    if (::fstat(held.fd(), &st) != 0) throw fromErrno(errno, shown);
    SourceState s;
    s.changeCounter = (static_cast<long long>(c[0]) << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
    s.size = static_cast<long long>(st.st_size);
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

void recordSource(sqlite3* copy, const SourceState& state) {
    sq::exec(copy, std::string("CREATE TABLE IF NOT EXISTS ") + kSourceRecord +
                       " (change_counter INTEGER, size INTEGER, modified_ns INTEGER)");
    sq::exec(copy, std::string("DELETE FROM ") + kSourceRecord);
    sq::Stmt s(copy, std::string("INSERT INTO ") + kSourceRecord + " VALUES (?1, ?2, ?3)");
    s.bindInt(1, state.changeCounter);
    s.bindInt(2, state.size);
    s.bindInt(3, state.modifiedNs);
    s.step();
}

std::optional<SourceState> recordedSource(sqlite3* copy) {
    {
        sq::Stmt t(copy, std::string("SELECT 1 FROM sqlite_master WHERE type='table' AND name='") + kSourceRecord + "'");
        if (!t.step()) return std::nullopt;
    }
    sq::Stmt s(copy, std::string("SELECT change_counter, size, modified_ns FROM ") + kSourceRecord);
    if (!s.step()) return std::nullopt;
    return SourceState{s.colInt(0), s.colInt(1), s.colInt(2)};
}

// What the check found, as a refusal that names the file and says what now.
Failure damaged(const std::string& shown, const std::vector<std::string>& findings, const std::string& advice) {
    return Failure(kDamaged, "'" + shown + "' is damaged (" + findings.front() + "). " + advice, shown);
}

// The library's check of a database open on `db`; a check that cannot finish
// is a finding of its own.
std::vector<std::string> checkFindings(sqlite3* db, const std::string& shown) {
    try {
        return integrity::findings(db, kFindingsKept);
    } catch (const sq::SqlError& e) {
        if (!integrity::isDamage(e.code)) throw repairFailure(e, shown);
        return {"the check stopped: " + e.message};
    }
}

}  // namespace

bool looksLikeDatabase(const fs::path& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char head[16] = {};
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return n == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

RepairReport repairInPlace(const fs::path& host, const std::string& shown, const StepHook& hook) {
    std::error_code ec;
    if (!fs::is_regular_file(host, ec)) throw notFound(shown);
    LockFile lock(host, shown);
    if (!lock.tryExclusive()) throw inUse(shown);
    // The library would take an empty file for a new database.
    if (fs::file_size(host, ec) == 0 || ec) throw unrecognized(shown);
    HeldFile held(host, shown);
    // A program connected through a write-ahead log holds its shared-memory
    // file's locks even while idle.
    if (lockedElsewhere(host.string() + "-shm")) throw inUse(shown);
    step(hook, "opened");

    RepairReport rep;
    Temp tmp{tempPathFor(host)};
    // What a repair that was stopped may have left is removed first.
    ::unlink(tmp.path.c_str());
    ::unlink((tmp.path.string() + "-journal").c_str());
    StagedOriginal staged{tmp.path.string() + ".original"};
    ::unlink(staged.base.c_str());
    for (const char* s : kSideSuffixes) ::unlink((staged.base.string() + s).c_str());

    Db conn;
    conn.db = openForRepair(host, shown);
    // The exclusive lock, taken once and kept: an unfinished change left by a
    // program that stopped is rolled back first (by the library), and a
    // committed write-ahead log is read in.
    bool locked = true;
    std::string lockFinding;
    try {
        sq::exec(conn.db, "BEGIN EXCLUSIVE");
        sq::exec(conn.db, "COMMIT");
        sq::exec(conn.db, "PRAGMA synchronous=FULL; PRAGMA cache_size=-4096");
    } catch (const sq::SqlError& e) {
        // A damaged format number makes the library refuse to write the
        // file: that is damage too (no program can write to it then).
        bool refused = (e.code & 0xFF) == SQLITE_READONLY && !held.writableByLibrary();
        if (!integrity::isDamage(e.code) && !refused) throw repairFailure(e, shown);
        sqlite3_exec(conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
        locked = false;
        lockFinding = "the library cannot open the file: " + e.message;
    }
    step(hook, "locked");
    if (!locked && !held.looksLikeDatabase() && !present(host.string() + "-wal")) {
        // Nothing of a database to salvage from; a file that only lost its
        // header still has its pages and goes on.
        salvage::Reader probe(salvage::Reader::Borrowed{held.fd()});
        if (probe.schema().empty()) throw unrecognized(shown);
    }

    std::vector<std::string> findings;
    if (locked) {
        try {
            std::string mode;
            {
                sq::Stmt m(conn.db, "PRAGMA journal_mode");
                if (m.step()) mode = asciiLower(m.colText(0));
            }
            if (mode == "wal") {
                // Kept as found, for the case that the file proves damaged.
                atomicCopyFromDescriptor(held.fd(), staged.base, held.mode(), shown, shown);
                staged.active = true;
                for (const char* s : {"-wal", "-shm"})
                    if (present(host.string() + s)) atomicCopyFile(host.string() + s, staged.base.string() + s, shown, shown);
                sq::exec(conn.db, "PRAGMA journal_mode=DELETE");
                ::unlink((host.string() + "-shm").c_str());
                syncDirectory(host.parent_path());
                rep.logTakenIn = true;
                rep.notes.push_back("The committed changes in its write-ahead log were taken in.");
            }
            findings = integrity::findings(conn.db, kFindingsKept);
        } catch (const sq::SqlError& e) {
            if (!integrity::isDamage(e.code)) throw repairFailure(e, shown);
            findings.push_back("the library stopped: " + e.message);
        }
    } else {
        findings.push_back(lockFinding);
    }
    step(hook, "checked");

    if (findings.empty()) {
        // Sound: the library rebuilds it in place, in one journaled transaction.
        try {
            refreshSchemaCopyIfStale(conn.db);
            sq::exec(conn.db, "VACUUM");
            rep.rowsKept = countRows(conn.db);
            step(hook, "written");
            return rep;
        } catch (const sq::SqlError& e) {
            // A file that passed the check and cannot be rebuilt for want of
            // space is not damaged: the pass stops and the file stays as it was.
            if (!integrity::isDamage(e.code) || (e.code & 0xFF) == SQLITE_FULL) throw repairFailure(e, shown);
            findings.push_back("the library's rebuild stopped: " + e.message);
        }
    }

    // Damaged: every readable row salvaged into a fresh file, checked, and
    // written over the original once a copy of the original is kept.
    rep.damaged = true;
    rep.findings = findings;
    {
        Db out;
        try {
            std::vector<SchemaRow> master;
            if (locked) {
                try {
                    master = readMaster(conn.db);
                } catch (const sq::SqlError& e) {
                    if (!integrity::isDamage(e.code)) throw;
                    master.clear();
                }
            }
            // A log the library could not take in (it cannot open the file)
            // is read by the salvage itself.
            HeldLog log(locked ? fs::path() : fs::path(host.string() + "-wal"));
            salvage::Reader reader(salvage::Reader::Borrowed{held.fd(), log.fd()});
            out.db = openBuild(tmp.path, shown);
            buildFromSalvage(reader, std::move(master), out.db, shown, rep);
            if (reader.logPagesTakenIn()) {
                rep.logTakenIn = true;
                rep.notes.push_back("The committed changes in its write-ahead log were taken in.");
            }
            step(hook, "salvaged");
            std::vector<std::string> left = integrity::findings(out.db, 5);
            if (!left.empty())
                throw Failure(3049, "Cannot open database '" + shown + "'. The salvaged content failed its check (" +
                                        left.front() + "); the file is left as it was.",
                              shown);
        } catch (const sq::SqlError& e) {
            throw repairFailure(e, shown);
        }
        rep.notes.insert(rep.notes.begin(), "Damage found: " + findings.front() +
                                                (findings.size() > 1 ? " (and " + std::to_string(findings.size() - 1) +
                                                                           " more findings)"
                                                                     : std::string()) +
                                                ".");

        fs::path kept = keptPathFor(host);
        bool keptMade = true;
        if (staged.active) {
            // The file as found with its log, renamed into place as the kept original.
            for (const char* s : {"-wal", "-shm"}) {
                fs::path from = staged.base.string() + s;
                if (!present(from)) continue;
                if (::rename(from.c_str(), (kept.string() + s).c_str()) != 0) throw fromErrno(errno, shown);
                rep.keptWith.push_back(shownBeside(shown, kept.string() + s));
            }
            if (::rename(staged.base.c_str(), kept.c_str()) != 0) throw fromErrno(errno, shown);
            staged.active = false;
            syncDirectory(host.parent_path());
        } else if (locked) {
            // A real copy: the original itself is about to be written over.
            atomicCopyFromDescriptor(held.fd(), kept, held.mode(), shown, shownBeside(shown, kept));
        } else {
            keptMade = false;
        }
        bool inPlace = locked;
        if (inPlace) {
            rep.keptOriginal = shownBeside(shown, kept);
            step(hook, "kept");
            try {
                copyInto(conn.db, out.db);
                step(hook, "written");
            } catch (const sq::SqlError& e) {
                // The library rolled its write back; a file it cannot write
                // into is replaced by name instead.
                if (!integrity::isDamage(e.code)) throw repairFailure(e, shown);
                inPlace = false;
            }
        }
        if (!inPlace) {
            // The library cannot open the file, so no program can be using
            // it: the result takes its name, the original keeps its inode
            // under the kept name, with whatever journal or log it had.
            sqlite3_close_v2(out.db);
            out.db = nullptr;
            fsyncFile(tmp.path, shown);
            if (!keptMade && ::link(host.c_str(), kept.c_str()) != 0)
                atomicCopyFromDescriptor(held.fd(), kept, held.mode(), shown, shownBeside(shown, kept));
            rep.keptOriginal = shownBeside(shown, kept);
            for (const char* s : kSideSuffixes) {
                fs::path side = host.string() + s;
                if (!present(side)) continue;
                if (::rename(side.c_str(), (kept.string() + s).c_str()) != 0) throw fromErrno(errno, shown);
                rep.keptWith.push_back(shownBeside(shown, kept.string() + s));
                if (std::strcmp(s, "-wal") == 0 && !rep.logTakenIn)
                    rep.notes.push_back("Its write-ahead log holds no committed change that could be read; it is "
                                        "kept with the original.");
            }
            syncDirectory(host.parent_path());
            step(hook, "kept");
            if (::rename(tmp.path.c_str(), host.c_str()) != 0) throw fromErrno(errno, shown);
            tmp.keep = true;
            syncDirectory(host.parent_path());
            step(hook, "written");
        }
    }
    std::string with;
    for (size_t i = 0; i < rep.keptWith.size(); ++i) with += (i ? " and " : " with ") + rep.keptWith[i];
    rep.notes.push_back("The damaged original is kept as " + rep.keptOriginal + with + ".");
    return rep;
}

void compactInto(const fs::path& source, const std::string& shownSource, const fs::path& destination,
                 const std::string& shownDestination) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) throw notFound(shownSource);
    LockFile lock(source, shownSource);
    if (!lock.tryExclusive()) throw inUse(shownSource);
    // Only now, with no handle of it open anywhere, may the file be opened
    // directly (closing a descriptor drops this process's library locks on it).
    if (!looksLikeDatabase(source)) throw unrecognized(shownSource);
    Temp tmp{tempPathFor(destination)};
    ::unlink(tmp.path.c_str());
    HeldFile held(source, shownSource);
    SourceState before;
    try {
        std::vector<SchemaRow> master;
        {
            // The library's own copy: rows keep their order and row ids, and
            // it is read in one transaction, so another program's commit
            // comes wholly before or wholly after it.
            Db in;
            in.db = openConnection(source, shownSource, false);
            // Checked as the repair checks it, so that damage (an index
            // that disagrees with its rows) is never copied into the copy.
            std::vector<std::string> findings = checkFindings(in.db, shownSource);
            if (!findings.empty())
                throw damaged(shownSource, findings, "Nothing was compacted; rebuild the file first.");
            master = readMaster(in.db);
            before = stateOf(held, shownSource);
            sq::Stmt v(in.db, "VACUUM INTO ?1");
            v.bindText(1, tmp.path.string());
            v.step();
            // A program that wrote meanwhile would make the record wrong.
            if (!(stateOf(held, shownSource) == before)) throw inUse(shownSource);
        }
        Db out;
        out.db = openConnection(tmp.path, shownDestination, false);
        // A copied unique index holds what the old one held; a damaged one may
        // have let duplicates in. Those rows are set apart and the index rebuilt.
        RepairReport rep;
        for (auto& r : master) {
            if (r.type != "index" || asciiUpper(r.sql).rfind("CREATE UNIQUE", 0) != 0) continue;
            std::string cols, notNull;
            {
                sq::Stmt info(out.db, "PRAGMA index_info(" + sq::quoteIdent(r.name) + ")");
                while (info.step()) {
                    std::string c = sq::quoteIdent(info.colText(2));
                    cols += (cols.empty() ? "" : ", ") + c;
                    notNull += (notNull.empty() ? "" : " AND ") + c + " IS NOT NULL";
                }
            }
            bool duplicates;
            {
                sq::Stmt dup(out.db, "SELECT 1 FROM " + sq::quoteIdent(r.table) + " WHERE " + notNull + " GROUP BY " +
                                         cols + " HAVING count(*) > 1 LIMIT 1");
                duplicates = dup.step();
            }
            if (!duplicates) continue;
            sq::exec(out.db, "DROP INDEX " + sq::quoteIdent(r.name));
            createIndexKeepingConflicts(out.db, r.sql, rep);
        }
        schema::refreshSchemaCopy(out.db);
        recordSource(out.db, before);
    } catch (const sq::SqlError& e) {
        throw repairFailure(e, shownSource);
    }
    fsyncFile(tmp.path, shownDestination);
    // Put in place without replacing a destination that appeared meanwhile.
    if (::link(tmp.path.c_str(), destination.c_str()) != 0) {
        int e = errno;
        if (e == EEXIST) throw Failure(3204, "Database already exists.", shownDestination);
        if (fs::exists(destination, ec)) throw Failure(3204, "Database already exists.", shownDestination);
        if (::rename(tmp.path.c_str(), destination.c_str()) != 0) throw fromErrno(errno, shownDestination);
        tmp.keep = true;
    }
    syncDirectory(destination.parent_path());
}

void replaceWithCompacted(const fs::path& compacted, const std::string& shownCompacted, const fs::path& database,
                          const std::string& shownDatabase) {
    std::error_code ec;
    if (!fs::is_regular_file(compacted, ec)) throw notFound(shownCompacted);
    if (!fs::is_regular_file(database, ec)) throw notFound(shownDatabase);
    LockFile databaseLock(database, shownDatabase);
    if (!databaseLock.tryExclusive()) throw inUse(shownDatabase);
    LockFile copyLock(compacted, shownCompacted);
    if (!copyLock.tryExclusive()) throw inUse(shownCompacted);
    HeldFile held(database, shownDatabase);
    // Changes kept in a write-ahead log are not in the file's state: a
    // program connected through one, or a log left behind, is a use.
    if (lockedElsewhere(database.string() + "-shm") || present(database.string() + "-wal"))
        throw inUse(shownDatabase);

    Db conn;
    conn.db = openForRepair(database, shownDatabase);
    Db copy;
    try {
        // The exclusive lock, taken once and kept until the connection
        // closes, so that nobody commits between the comparison and the copy.
        sq::exec(conn.db, "BEGIN EXCLUSIVE");
        sq::exec(conn.db, "COMMIT");
        sq::exec(conn.db, "PRAGMA synchronous=FULL");
        copy.db = openConnection(compacted, shownCompacted, false);
        std::optional<SourceState> recorded = recordedSource(copy.db);
        if (!recorded || !(*recorded == stateOf(held, shownDatabase)))
            throw Failure(kChangedSinceCompacted,
                          "'" + shownDatabase + "' is not as it was when '" + shownCompacted +
                              "' was made from it (it has changed since, or the copy is already in place). Nothing "
                              "was copied; compact it again to make a new copy.",
                          shownDatabase);
        std::vector<std::string> findings = checkFindings(copy.db, shownCompacted);
        if (!findings.empty())
            throw damaged(shownCompacted, findings, "Nothing was copied; compact the database again.");
        copyInto(conn.db, copy.db);
        // The record came along with the copy and describes nothing here. Its
        // table stays, empty: dropping it would leave a free page behind in
        // the file just compacted.
        sq::exec(conn.db, std::string("DELETE FROM ") + kSourceRecord);
    } catch (const sq::SqlError& e) {
        throw repairFailure(e, shownDatabase);
    }
}

}  // namespace platform::repair
