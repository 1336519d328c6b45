// The engine over SQLite: one SQLite file per database, the engine's column
// types recorded as declared types, case-insensitive text keys. This part
// holds the database handle and the engine; the record set, the value
// conversion, the statement parser and the connection are beside it.
#include <mutex>

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/engine/alter_table.h"
#include "platform/engine/integrity.h"
#include "platform/engine/repair.h"
#include "platform/engine/schema.h"
#include "platform/engine/sqlite_engine_internal.h"
#include "platform/engine/sqlite_recordset.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

using namespace sqlite_backend;

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(std::shared_ptr<Connection> c) : conn_(std::move(c)) {}
    // The connection stays open for as long as a record set of it lives (a
    // caller may keep only the record set); it closes with its last user.
    ~SqliteDatabase() override = default;

    std::unique_ptr<Recordset> openTable(std::string_view name) override {
        conn_->require();
        try {
            auto names = schema::tableNames(conn_->db);
            for (size_t i = 0; i < names.size(); ++i)
                if (equalsNoCase(names[i], name))
                    return openRecordset(conn_, schema::readTable(conn_->db, names[i]), static_cast<long long>(i));
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
        throw tableNotFound(name);
    }

    void execute(std::string_view statement) override {
        conn_->require();
        ++conn_->changes;
        AddColumn add = parseAlterTable(statement);
        try {
            std::string real = realTableName(add.table);
            if (real.empty()) throw tableNotFound(add.table);
            TableDef def = schema::readTable(conn_->db, real);
            if (def.column(add.column.name)) throw fieldExists(add.column.name, add.table);
            sq::Transaction t(conn_->db);
            sq::exec(conn_->db, "ALTER TABLE " + sq::quoteIdent(real) + " ADD COLUMN " + schema::columnSql(add.column));
            schema::refreshSchemaCopy(conn_->db);
            t.commit();
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    void createTable(const TableDef& def) override {
        conn_->require();
        ++conn_->changes;
        try {
            // Index names are kept once per file: say so rather than fail in the middle.
            requireFreeIndexNames(def.indexes);
            sq::Transaction t(conn_->db);
            sq::exec(conn_->db, schema::createTableSql(def));
            for (const auto& ix : def.indexes) sq::exec(conn_->db, schema::createIndexSql(def.name, ix));
            schema::refreshSchemaCopy(conn_->db);
            t.commit();
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    long long createIndexes(std::string_view table, const std::vector<IndexDef>& indexes,
                            std::vector<std::string>& notes) override {
        conn_->require();
        ++conn_->changes;
        try {
            std::string real = realTableName(table);
            if (real.empty()) throw tableNotFound(table);
            requireFreeIndexNames(indexes);
            sq::Transaction t(conn_->db);
            RepairReport rep;
            long long moved = 0;
            for (const auto& ix : indexes)
                moved += repair::createIndexKeepingConflicts(conn_->db, schema::createIndexSql(real, ix), rep);
            schema::refreshSchemaCopy(conn_->db);
            t.commit();
            notes.insert(notes.end(), rep.notes.begin(), rep.notes.end());
            return moved;
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    std::vector<std::string> tableNames() override {
        conn_->require();
        try {
            return schema::tableNames(conn_->db);
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    TableDef tableDefinition(std::string_view name) override {
        conn_->require();
        for (auto& n : tableNames())
            if (equalsNoCase(n, name)) {
                try {
                    return schema::readTable(conn_->db, n);
                } catch (const sq::SqlError& e) {
                    throw mapSqlError(e, conn_->shown);
                }
            }
        throw itemNotFound();
    }

    void beginTrans() override { run("BEGIN IMMEDIATE"); }
    void commitTrans() override { endTrans("COMMIT"); }
    void rollback() override { endTrans("ROLLBACK"); }

    void beginRead() override {
        conn_->require();
        if (conn_->inTransaction()) return;
        run("BEGIN");
        reading_ = true;
    }
    void endRead() override {
        if (!reading_) return;
        reading_ = false;
        run("COMMIT");
    }

    void setBatchCache(bool on) override {
        conn_->require();
        try {
            sq::exec(conn_->db, on ? "PRAGMA cache_size=-16384" : "PRAGMA cache_size=-4096");
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    const std::string& path() const override { return conn_->shown; }
    void close() override { conn_->close(); }

    std::shared_ptr<Connection> connection() const { return conn_; }

private:
    bool indexNameTaken(const std::string& name) {
        sq::Stmt q(conn_->db, "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?1 COLLATE NOCASE");
        q.bindText(1, name);
        return q.step();
    }
    // 3284 when a name is taken in the file or given twice.
    void requireFreeIndexNames(const std::vector<IndexDef>& indexes) {
        for (const auto& ix : indexes) {
            bool taken = indexNameTaken(ix.name);
            for (const auto& other : indexes)
                if (&other != &ix && equalsNoCase(other.name, ix.name)) taken = true;
            if (taken) throw indexExists();
        }
    }
    // The table's name as the file spells it; empty when there is none.
    std::string realTableName(std::string_view table) {
        std::string real;
        for (auto& n : schema::tableNames(conn_->db))
            if (equalsNoCase(n, table)) real = n;
        return real;
    }

    // Rows changed in the transaction were kept locked until its end.
    void endTrans(const char* sql) {
        struct Release {
            Connection& c;
            ~Release() { c.releaseHeldRowsIfEnded(); }
        } release{*conn_};
        run(sql);
    }

    void run(const char* sql) {
        conn_->require();
        ++conn_->changes;
        try {
            sq::exec(conn_->db, sql);
        } catch (const sq::SqlError& e) {
            if (std::string(sql) != "BEGIN IMMEDIATE" && (e.code & 0xFF) == SQLITE_ERROR)
                throw noTransaction();
            throw mapSqlError(e, conn_->shown);
        }
    }

    std::shared_ptr<Connection> conn_;
    bool reading_ = false;
};

class SqliteEngine final : public Engine {
public:
    SqliteEngine(const DriveMap& d, const Locale& l) : drives_(d), locale_(l) {}
    ~SqliteEngine() override { closeAll(); }

    std::shared_ptr<Database> open(const std::string& programPath) override {
        ProgramPath pp = DriveMap::parse(programPath);
        std::string shown = pp.text();
        fs::path host = resolve(pp);
        std::error_code ec;
        if (!fs::is_regular_file(host, ec)) throw databaseNotFound(shown);
        // The file itself is not opened here to look at its header: the
        // library's locks on it are process locks, and closing any descriptor
        // of the file would drop those of another handle (one in a
        // transaction, say). The library tells a file that is not a database.
        if (fs::file_size(host, ec) == 0 || ec) throw unrecognizedDatabase(shown);
        auto conn = connect(host, shown, false);
        try {
            sq::Stmt s(conn->db, "SELECT count(*) FROM sqlite_master");
            s.step();
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, shown);
        }
        return remember(std::make_shared<SqliteDatabase>(conn));
    }

    std::shared_ptr<Database> create(const std::string& programPath) override { return make(programPath, true); }
    std::shared_ptr<Database> createUnsynced(const std::string& programPath) override {
        return make(programPath, false);
    }
    std::shared_ptr<Database> make(const std::string& programPath, bool synced) {
        ProgramPath pp = DriveMap::parse(programPath);
        std::string shown = pp.text();
        fs::path host = resolve(pp);
        std::error_code ec;
        if (fs::exists(host, ec)) throw databaseExists(shown);
        // Unsynced, the rollback journal stays (in memory), so that a refused
        // row still undoes only itself. No one else opens the file while it
        // is built, so its lock is taken once and kept: a transaction then
        // costs no locking, nor a look for another's journal. The larger
        // cache, as a repair's build has, keeps the index sorts of large
        // tables in memory.
        auto conn = connect(host, shown, true,
                            synced ? "" : "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA locking_mode=EXCLUSIVE; "
                                          "PRAGMA cache_size=-16384");
        try {
            schema::refreshSchemaCopy(conn->db);
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, shown);
        }
        return remember(std::make_shared<SqliteDatabase>(conn));
    }

    RepairReport repair(const std::string& programPath) override {
        ProgramPath pp = DriveMap::parse(programPath);
        return repair::repairInPlace(resolve(pp), pp.text());
    }

    std::vector<std::string> check(const std::string& programPath) override {
        auto db = open(programPath);
        auto conn = std::static_pointer_cast<SqliteDatabase>(db)->connection();
        std::vector<std::string> found;
        try {
            found = integrity::findings(conn->db, 20);
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn->shown);
        }
        db->close();
        return found;
    }

    void compact(const std::string& source, const std::string& destination) override {
        ProgramPath a = DriveMap::parse(source), b = DriveMap::parse(destination);
        fs::path hb = resolve(b);
        std::error_code ec;
        if (fs::exists(hb, ec)) throw databaseExists(b.text());
        repair::compactInto(resolve(a), a.text(), hb, b.text());
    }

    void replaceWithCompacted(const std::string& compacted, const std::string& database) override {
        ProgramPath a = DriveMap::parse(compacted), b = DriveMap::parse(database);
        repair::replaceWithCompacted(resolve(a), a.text(), resolve(b), b.text());
    }

    void closeAll() override {
        std::lock_guard<std::mutex> g(mu_);
        for (auto& w : open_)
            if (auto c = w.lock()) c->close();
        open_.clear();
    }

private:
    // A handle's connection to the file, holding its lock shared (3045 while
    // a repair or compaction holds it); `more` settings after the engine's.
    std::shared_ptr<Connection> connect(const fs::path& host, const std::string& shown, bool create,
                                        std::string_view more = {}) {
        auto conn = std::make_shared<Connection>();
        conn->shown = shown;
        conn->host = host;
        conn->locale = &locale_;
        conn->lock = std::make_unique<LockFile>(host, shown);
        if (!conn->lock->tryShared()) throw databaseInUse(shown);
        conn->db = openConnection(host, shown, create, more);
        return conn;
    }

    // A database reached through a link (inside its drive) is the file the
    // link leads to: it is repaired there, and its lock lies beside it.
    fs::path resolve(const ProgramPath& pp) {
        fs::path p = drives_.resolve(pp);
        std::error_code ec;
        if (fs::is_symlink(p, ec)) {
            fs::path real = fs::canonical(p, ec);
            if (!ec) return real;
        }
        return p;
    }

    std::shared_ptr<Database> remember(std::shared_ptr<SqliteDatabase> d) {
        std::lock_guard<std::mutex> g(mu_);
        std::erase_if(open_, [](const auto& w) { return w.expired(); });
        open_.push_back(d->connection());
        return d;
    }

    const DriveMap& drives_;
    const Locale& locale_;
    std::mutex mu_;
    std::vector<std::weak_ptr<Connection>> open_;
};

}  // namespace

std::unique_ptr<Engine> makeSqliteEngine(const DriveMap& drives, const Locale& locale) {
    return std::make_unique<SqliteEngine>(drives, locale);
}

}  // namespace platform
