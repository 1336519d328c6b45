/*
 * Wraps the SQLite C API so that failures surface as SqlError with the most specific result code,
 * statements are finalized by their owner, and transactions are undone when dropped uncommitted.
 * Stmt is prepared once and reused through reset(). Transaction pairs its constructor with either
 * commit() or the destructor's rollback. quoteIdent and quoteText build names and literals for SQL
 * put together as text.
 */
#include "platform/engine/sqlite_util.h"

namespace platform::sq {

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s_, nullptr);
    if (rc != SQLITE_OK) throw SqlError{rc, sqlite3_errmsg(db)};
}

Stmt& Stmt::operator=(Stmt&& o) noexcept {
    if (this != &o) {
        if (s_) sqlite3_finalize(s_);
        s_ = o.s_;
        db_ = o.db_;
        o.s_ = nullptr;
    }
    return *this;
}

Stmt::~Stmt() {
    if (s_) sqlite3_finalize(s_);
}

bool Stmt::step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The extended code is used, or the primary rc when it is zero. The message is copied before
    // sqlite3_reset runs.
    int ext = sqlite3_extended_errcode(db_);
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(s_);
    throw SqlError{ext ? ext : rc, msg};
}

void Stmt::reset() {
    sqlite3_reset(s_);
    // Clearing the bindings means a parameter left unbound on the next use reads NULL rather than
    // the previous row's value.
    sqlite3_clear_bindings(s_);
}

void Stmt::bindText(int i, std::string_view t) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before
    // step().
    sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}
void Stmt::bindInt(int i, long long v) { sqlite3_bind_int64(s_, i, v); }
void Stmt::bindDouble(int i, double v) { sqlite3_bind_double(s_, i, v); }
void Stmt::bindBlob(int i, std::string_view b) {
    sqlite3_bind_blob64(s_, i, b.data(), b.size(), SQLITE_TRANSIENT);
}
void Stmt::bindNull(int i) { sqlite3_bind_null(s_, i); }
void Stmt::bindValue(int i, sqlite3_value* v) { sqlite3_bind_value(s_, i, v); }

std::string Stmt::colText(int i) const {
    const unsigned char* t = sqlite3_column_text(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

void exec(sqlite3* db, std::string_view sql) {
    char* err = nullptr;
    // The copy supplies the terminated string sqlite3_exec needs; every statement in the text is
    // run.
    std::string s(sql);
    int rc = sqlite3_exec(db, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string m = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw SqlError{sqlite3_extended_errcode(db), m};
    }
}

// Inside a transaction the caller began on the same handle (a column added
// as part of a larger change), the work is a savepoint of it: it is undone
// alone on a failure and otherwise kept or dropped with the caller's.
Transaction::Transaction(sqlite3* db, const char* begin) : db_(db), nested_(sqlite3_get_autocommit(db) == 0) {
    exec(db_, nested_ ? "SAVEPOINT velmora_nested" : begin);
}

Transaction::~Transaction() {
    // After commit() there is nothing to undo. Errors are ignored here because a destructor must
    // not throw while a failure unwinds.
    if (!open_) return;
    // ROLLBACK TO undoes the savepoint's work but keeps the savepoint, so RELEASE follows to
    // remove it; the outer transaction goes on as it was before.
    if (nested_) sqlite3_exec(db_, "ROLLBACK TO velmora_nested; RELEASE velmora_nested", nullptr, nullptr, nullptr);
    else sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    exec(db_, nested_ ? "RELEASE velmora_nested" : "COMMIT");
    open_ = false;
}

std::string quoteIdent(std::string_view name) {
    std::string r = "\"";
    for (char c : name) {
        // A double quote is doubled to escape it inside the quoted name: a"b becomes "a""b".
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string quoteText(std::string_view text) {
    std::string r = "'";
    for (char c : text) {
        // Single quotes are doubled the same way: it's becomes 'it''s'.
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

}  // namespace platform::sq
