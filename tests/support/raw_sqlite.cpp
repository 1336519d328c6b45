/*
 * Wraps the SQLite C API for tests. RawDb opens a file with the caller's flags and closes it when
 * destroyed. exec runs statements with no results, and prepare hands back a raw statement that the
 * caller finalizes, for instance through RawStmt. rows steps a query and turns each row into typed
 * text, and one reads a number from that text. Each failure throws std::runtime_error with
 * SQLite's message, plus the statement where it is known.
 */
#include "tests/support/raw_sqlite.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vtest {

RawDb::RawDb(const std::filesystem::path& p, int flags) {
    if (sqlite3_open_v2(p.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // db_ stays null only when no handle could be allocated; otherwise the handle is closed
        // even though the open failed.
        std::string m = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        throw std::runtime_error("cannot open " + p.string() + ": " + m);
    }
}

RawDb::~RawDb() { sqlite3_close_v2(db_); }

void RawDb::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message given by exec comes first; sqlite3_free of a null pointer does nothing.
        std::string m = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw std::runtime_error(m + " in " + sql);
    }
}

sqlite3_stmt* RawDb::prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_) + std::string(" in ") + sql);
    return s;
}

std::vector<std::string> RawDb::rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = prepare(sql);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string r;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            int t = sqlite3_column_type(s, i);
            r += t == SQLITE_NULL ? "N" : t == SQLITE_INTEGER ? "I" : t == SQLITE_FLOAT ? "F" : "T";
            if (t == SQLITE_FLOAT) {
                char b[40];
                // 17 significant digits bring any double back exactly: 0.1 gives
                // F0.10000000000000001.
                std::snprintf(b, sizeof b, "%.17g", sqlite3_column_double(s, i));
                r += b;
            } else if (t != SQLITE_NULL) {
                r += reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            }
            r += '|';
        }
        out.push_back(r);
    }
    // The message is read before finalizing, so the statement is freed on both paths.
    std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(s);
    if (!err.empty()) throw std::runtime_error(err + " in " + sql);
    return out;
}

long long RawDb::one(const std::string& sql) {
    auto r = rows(sql);
    // Skips the type letter: "I42|" gives 42, "N|" gives 0 and "F2.5|" gives 2.
    return r.empty() ? -1 : std::atoll(r[0].c_str() + 1);
}

bool RawStmt::step() {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
    // The statement is reset only at the end, so the same object can be bound again and rerun.
    sqlite3_reset(st);
    return false;
}

void RawStmt::bindText(int i, const std::string& s) {
    // SQLITE_TRANSIENT has SQLite copy the bytes, so s may go away after the call; the explicit
    // size keeps embedded NULs.
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

}  // namespace vtest
