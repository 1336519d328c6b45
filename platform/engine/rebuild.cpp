/*
 * Fills a fresh build file with what a damaged database still holds, and builds unique indexes
 * without losing the rows that break them. `openBuild` makes the empty file and `readMaster` gives
 * the schema when the library can read it. `buildFromSalvage` then runs in a fixed order: it
 * creates each table, falling back to the engine's kept copy of its statement; it inserts the
 * salvaged rows and the counters' high-water marks in one transaction; after that commit it builds
 * the indexes through `createIndexKeepingConflicts`. Last, it derives the report's loss figures
 * from the reader's page and row counts.
 */
#include "platform/engine/rebuild.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "platform/codepage.h"
#include "platform/engine/integrity.h"
#include "platform/engine/schema.h"
#include "platform/engine/sqlite_engine_internal.h"

namespace fs = std::filesystem;

namespace platform::repair {

using namespace sqlite_backend;

// Only rows with a statement are kept, so the library's automatic indexes are left out. Columns
// are read by position: column 4 (sql) fills the struct's `sql` and column 3 fills `root`.
// `dbName` is pasted in unquoted.
std::vector<SchemaRow> readMaster(sqlite3* db, const std::string& dbName) {
    std::vector<SchemaRow> rows;
    sq::Stmt s(db, "SELECT type, name, tbl_name, rootpage, sql FROM " + dbName +
                       ".sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
    while (s.step()) rows.push_back({s.colText(0), s.colText(1), s.colText(2), s.colText(4), s.colInt(3)});
    return rows;
}

// The old file and its journal are removed so the build starts empty. With a journal in memory,
// savepoints and rollbacks still work, but nothing is durable until the file is synced. A negative
// cache_size is in KiB, so 16384 gives 16 MiB.
sqlite3* openBuild(const fs::path& tmp, const std::string& shown) {
    ::unlink(tmp.c_str());
    ::unlink((tmp.string() + "-journal").c_str());
    sqlite3* db = openConnection(tmp, shown, true);
    try {
        sq::exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-16384");
    } catch (const sq::SqlError& e) {
        // The connection is closed here because the caller never receives it when this throws.
        sqlite3_close(db);
        throw mapSqlError(e, shown);
    }
    return db;
}

namespace {

// Quoted column names in table order; the same list is used on both sides of the row copies, so
// the values line up column for column.
std::string columnList(const TableDef& d) {
    std::string s;
    for (size_t i = 0; i < d.columns.size(); ++i) {
        if (i) s += ", ";
        s += sq::quoteIdent(d.columns[i].name);
    }
    return s;
}

}  // namespace

// Returns the number of rows moved out, and 0 when the index builds at once. Any failure other
// than a constraint failure is rethrown, which leaves the table unchanged.
long long createIndexKeepingConflicts(sqlite3* db, const std::string& indexSql, RepairReport& rep) {
    try {
        sq::exec(db, indexSql);
        return 0;
    } catch (const sq::SqlError& e) {
        if ((e.code & 0xFF) != SQLITE_CONSTRAINT) throw;
    }
    // Which table and columns: read from a scratch copy of the index.
    std::string scratch = indexSql;
    // The table and columns are not parsed here. The library parses a scratch index made from the
    // text after the first " ON ", and its catalogue is then read; `on + 4` skips " ON " itself.
    size_t on = asciiUpper(scratch).find(" ON ");
    if (on == std::string::npos) throw sq::SqlError{SQLITE_ERROR, "index statement"};
    std::string tail = scratch.substr(on + 4);
    sq::exec(db, "CREATE INDEX velmora_scratch_ix ON " + tail);
    std::string table;
    std::vector<std::string> cols;
    {
        sq::Stmt t(db, "SELECT tbl_name FROM sqlite_master WHERE name='velmora_scratch_ix'");
        if (t.step()) table = t.colText(0);
        sq::Stmt c(db, "PRAGMA index_info(velmora_scratch_ix)");
        while (c.step()) cols.push_back(c.colText(2));
    }
    sq::exec(db, "DROP INDEX velmora_scratch_ix");
    // The conflicts table copies the table's columns but none of its indexes, so duplicate keys
    // are allowed there.
    TableDef def = schema::readTable(db, table);
    TableDef conflicts = def;
    conflicts.name = def.name + "_conflicts";
    conflicts.indexes.clear();
    sq::exec(db, "CREATE TABLE IF NOT EXISTS " +
                     schema::createTableSql(conflicts).substr(std::strlen("CREATE TABLE ")));
    // One left by an earlier repair lacks the columns added since.
    TableDef existing = schema::readTable(db, conflicts.name);
    // The added columns lose their defaults, and a Counter column is added as a Long.
    for (auto col : def.columns) {
        if (existing.column(col.name)) continue;
        col.defaultValue = Value();
        if (col.type == ColumnType::Counter) col.type = ColumnType::Long;
        sq::exec(db, "ALTER TABLE " + sq::quoteIdent(existing.name) + " ADD COLUMN " + schema::columnSql(col));
    }
    // Only rows whose key columns are all non-null are picked, because rows with a null key never
    // conflict in a unique index. In each duplicate group the lowest row id stays: rows 3, 7 and 9
    // with one key leave row 3 and move 7 and 9.
    std::string notNull, group;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) { notNull += " AND "; group += ", "; }
        notNull += sq::quoteIdent(cols[i]) + " IS NOT NULL";
        group += sq::quoteIdent(cols[i]);
    }
    std::string q = sq::quoteIdent(def.name);
    std::string pick = "SELECT rowid FROM " + q + " WHERE " + notNull + " AND rowid NOT IN (SELECT min(rowid) FROM " +
                       q + " WHERE " + notNull + " GROUP BY " + group + ")";
    std::string cl = columnList(def);
    std::string c = sq::quoteIdent(conflicts.name);
    // The rows to move, decided once; a conflicts table left by an earlier
    // repair may already hold rows under the same row ids, so those rows get
    // new ids there instead of being mistaken for rows already moved.
    sq::exec(db, "DROP TABLE IF EXISTS temp.velmora_pick");
    // `clash` is 1 when the conflicts table already has a row with that row id.
    sq::exec(db, "CREATE TEMP TABLE velmora_pick (id INTEGER PRIMARY KEY, clash INTEGER)");
    sq::exec(db, "INSERT INTO temp.velmora_pick SELECT rowid, rowid IN (SELECT rowid FROM " + c + ") FROM " + q +
                     " WHERE rowid IN (" + pick + ")");
    sq::exec(db, "INSERT INTO " + c + " (rowid, " + cl + ") SELECT rowid, " + cl + " FROM " + q +
                     " WHERE rowid IN (SELECT id FROM temp.velmora_pick WHERE clash = 0) ORDER BY rowid");
    sq::exec(db, "INSERT INTO " + c + " (" + cl + ") SELECT " + cl + " FROM " + q +
                     " WHERE rowid IN (SELECT id FROM temp.velmora_pick WHERE clash = 1) ORDER BY rowid");
    // This delete removes exactly the picked rows, so its change count is the number moved.
    sq::exec(db, "DELETE FROM " + q + " WHERE rowid IN (SELECT id FROM temp.velmora_pick)");
    long long moved = sqlite3_changes(db);
    sq::exec(db, "DROP TABLE temp.velmora_pick");
    // With the duplicates gone, the original statement is run again and should now succeed.
    sq::exec(db, indexSql);
    rep.notes.push_back(std::to_string(moved) + " rows of table " + def.name + " broke the unique index on " + group +
                        "; they are kept in table " + conflicts.name + ".");
    // Each conflicts table is listed once, even when several indexes of one table send rows to it.
    if (std::find(rep.conflictTables.begin(), rep.conflictTables.end(), conflicts.name) == rep.conflictTables.end())
        rep.conflictTables.push_back(conflicts.name);
    return moved;
}

// count(*) always returns one row, so the unchecked step is enough.
long long countRows(sqlite3* db) {
    long long n = 0;
    for (auto& t : schema::tableNames(db)) {
        sq::Stmt s(db, "SELECT count(*) FROM " + sq::quoteIdent(t));
        s.step();
        n += s.colInt(0);
    }
    return n;
}

namespace {

// Blob bytes are bound with SQLITE_TRANSIENT, so the library copies them before `c` goes away. A
// kind that is not Integer, Real, Text or Blob is bound as null.
void bindSalvaged(sq::Stmt& s, int i, const salvage::Cell& c) {
    switch (c.kind) {
        case salvage::Cell::Integer: s.bindInt(i, c.i); break;
        case salvage::Cell::Real: s.bindDouble(i, c.r); break;
        case salvage::Cell::Text: s.bindText(i, c.bytes); break;
        case salvage::Cell::Blob:
            sqlite3_bind_blob(s.get(), i, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT);
            break;
        default: s.bindNull(i);
    }
}

// Looks only at the first 32 characters, upper-cased. Any other statement, such as CREATE VIRTUAL
// TABLE, gives "", and its kept copy is ignored.
std::string kindOf(const std::string& sql) {
    std::string up = asciiUpper(sql.substr(0, 32));
    if (up.rfind("CREATE TABLE", 0) == 0) return "table";
    if (up.rfind("CREATE INDEX", 0) == 0 || up.rfind("CREATE UNIQUE INDEX", 0) == 0) return "index";
    return "";
}

bool isUserTable(const std::string& name) {
    return !schema::isInternalTable(name);
}

// Checks that the statement really made a table of the expected name, ignoring case. A damaged
// statement that runs but creates something else counts as a failure.
bool hasTable(sqlite3* db, const std::string& name) {
    sq::Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
    s.bindText(1, name);
    return s.step();
}

// Runs `attempt` inside a savepoint: kept when it returns true, undone when it
// returns false or the library refuses the statement as malformed.
template <class F>
bool tryUndoable(sqlite3* db, F&& attempt) {
    // Inside the BEGIN of `buildFromSalvage` this savepoint is nested; after that COMMIT it serves
    // as the transaction itself. A swallowed SQLITE_ERROR leaves `ok` false, so the attempt is
    // rolled back and false is returned.
    sq::exec(db, "SAVEPOINT velmora_try");
    bool ok = false;
    try {
        ok = attempt();
    } catch (const sq::SqlError& e) {
        if ((e.code & 0xFF) != SQLITE_ERROR) {
            // Other failures undo the attempt and release the savepoint before rethrowing, so no
            // savepoint is left open.
            sq::exec(db, "ROLLBACK TO velmora_try; RELEASE velmora_try");
            throw;
        }
    }
    if (!ok) sq::exec(db, "ROLLBACK TO velmora_try");
    sq::exec(db, "RELEASE velmora_try");
    return ok;
}

// A row the library refuses because of what the damage left in it (a value
// too long, a type it cannot hold) is lost; anything else stops the build.
bool isRowDamage(int code) {
    int c = code & 0xFF;
    return c == SQLITE_TOOBIG || c == SQLITE_MISMATCH || c == SQLITE_RANGE || c == SQLITE_CONSTRAINT ||
           c == SQLITE_ERROR;
}

// `inserted` counts only rows that actually went in. Rows ignored by INSERT OR IGNORE are counted
// in neither field.
struct TableBuild {
    SchemaRow row;
    TableDef def;
    std::vector<SchemaRow> indexes;
    long long inserted = 0;
    long long refused = 0;  // rows read but refused by the library or wider than the table
};

std::string plural(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void buildFromSalvage(salvage::Reader& reader, std::vector<SchemaRow> master, sqlite3* out, const std::string& shown,
                      RepairReport& rep) {
    // Entries of type "copy" are the engine's kept statements. Their kind comes from the statement
    // text, and their root is 0.
    const std::vector<salvage::SchemaEntry> found = reader.schema();
    std::vector<SchemaRow> copies;  // the engine's kept statements
    for (const auto& e : found)
        if (e.type == "copy" && !e.name.empty() && !kindOf(e.sql).empty())
            copies.push_back({kindOf(e.sql), e.name, e.tableName, e.sql, 0});
    const bool masterFromLibrary = !master.empty();
    // When the library could not read the schema, the reader's schema rows are used instead, and
    // duplicate statements are dropped.
    if (!masterFromLibrary) {
        for (const auto& e : found) {
            if (e.type == "copy" || e.sql.empty()) continue;
            if (std::any_of(master.begin(), master.end(), [&](const SchemaRow& m) { return m.sql == e.sql; })) continue;
            master.push_back({e.type, e.name, e.tableName, e.sql, e.rootPage});
        }
        // Tables and indexes whose schema rows are lost are known from the
        // kept copy alone; their rows come from the leaves no walk reaches.
        for (const auto& c : copies)
            if (std::none_of(master.begin(), master.end(),
                             [&](const SchemaRow& m) { return m.type == c.type && equalsNoCase(m.name, c.name); }))
                master.push_back(c);
    }
    // A copy is returned only when its text differs from the failed statement, so a fallback never
    // retries the same text.
    auto copyOf = [&](const SchemaRow& r) -> const SchemaRow* {
        for (const auto& c : copies)
            if (c.type == r.type && equalsNoCase(c.name, r.name) && c.sql != r.sql) return &c;
        return nullptr;
    };

    std::vector<TableBuild> tables;
    const SchemaRow* sequence = nullptr;
    for (const auto& r : master) {
        // `sqlite_sequence` is remembered only when it has a root page, because its rows are read
        // as counters and not as a table.
        if (r.type == "table" && equalsNoCase(r.name, "sqlite_sequence") && r.root) sequence = &r;
        if (r.type == "table" && !r.name.empty() && isUserTable(r.name)) tables.push_back({r, {}, {}});
    }
    // No user table at all means the file cannot be taken for a database (3343).
    if (tables.empty()) throw unrecognized(shown);
    for (const auto& r : master) {
        if (r.type != "index") continue;
        for (auto& t : tables)
            if (equalsNoCase(t.row.name, r.table)) t.indexes.push_back(r);
    }

    // Tables and rows go in together. Each table's creation has its own savepoint, so a refused
    // statement undoes only itself.
    sq::exec(out, "BEGIN");
    std::vector<salvage::TableTarget> targets;
    std::vector<size_t> targetTable;  // target index -> tables index
    for (size_t i = 0; i < tables.size(); ++i) {
        TableBuild& t = tables[i];
        auto create = [&](const std::string& sql) {
            return tryUndoable(out, [&] {
                sq::exec(out, sql);
                return hasTable(out, t.row.name);
            });
        };
        bool made = create(t.row.sql);
        if (!made) {
            if (const SchemaRow* c = copyOf(t.row); c && create(c->sql)) {
                made = true;
                rep.notes.push_back("The definition of table " + t.row.name +
                                    " was damaged; the engine's kept copy of it was used.");
            }
        }
        // A table that cannot be created gets no target, so its rows are never collected.
        if (!made) {
            rep.notes.push_back("The definition of table " + t.row.name +
                                " is damaged and no kept copy of it could be read; its rows could not be recovered.");
            continue;
        }
        t.def = schema::readTable(out, t.row.name);
        targets.push_back({t.row.name, t.row.root, static_cast<int>(t.def.columns.size())});
        targetTable.push_back(i);
    }
    // Targets below `userTargets` are user tables; `sqlite_sequence` is appended after them.
    const size_t userTargets = targets.size();
    // The counters' high-water marks, so that a counter does not hand out a
    // number again; walking that tree also keeps its pages out of the orphans
    // offered to the tables.
    std::vector<std::pair<std::string, long long>> counters;
    if (sequence) targets.push_back({"sqlite_sequence", sequence->root, 2});
    // The key is (target, number of values). A row with fewer values than the table has columns,
    // such as one written before a column was added, names only its first k columns, and the rest
    // take their defaults. For example, a 3-value row in a 5-column table runs INSERT (rowid, c0,
    // c1, c2) VALUES (?1, ?2, ?3, ?4).
    std::map<std::pair<size_t, size_t>, sq::Stmt> inserts;
    reader.collect(targets, [&](size_t ti, const salvage::Row& row) {
        if (ti >= userTargets) {
            // Only a (text, integer) pair is taken as a counter; anything else from that tree is
            // dropped.
            if (row.values.size() == 2 && row.values[0].kind == salvage::Cell::Text &&
                row.values[1].kind == salvage::Cell::Integer)
                counters.emplace_back(row.values[0].bytes, row.values[1].i);
            return;
        }
        TableBuild& t = tables[targetTable[ti]];
        const TableDef& d = t.def;
        size_t k = row.values.size();
        // A row wider than the table cannot be placed, so it is counted as refused.
        if (k > d.columns.size()) {
            ++t.refused;
            return;
        }
        auto key = std::make_pair(ti, k);
        auto it = inserts.find(key);
        if (it == inserts.end()) {
            std::string cols = "rowid", qs = "?1";
            for (size_t i = 0; i < k; ++i) {
                cols += ", " + sq::quoteIdent(d.columns[i].name);
                qs += ", ?" + std::to_string(i + 2);
            }
            it = inserts.emplace(key, sq::Stmt(out, "INSERT OR IGNORE INTO " + sq::quoteIdent(d.name) + " (" + cols +
                                                        ") VALUES (" + qs + ")")).first;
        }
        sq::Stmt& s = it->second;
        s.reset();
        // Rows keep their own row ids. If a row id comes a second time, for example from an orphan
        // leaf, it is ignored and changes is 0.
        s.bindInt(1, row.rowid);
        for (size_t i = 0; i < k; ++i) bindSalvaged(s, static_cast<int>(i + 2), row.values[i]);
        try {
            s.step();
            t.inserted += sqlite3_changes(out);
        } catch (const sq::SqlError& e) {
            if (!isRowDamage(e.code)) throw;
            ++t.refused;
        }
    });
    // The cached statements are finalized before the transaction is committed.
    inserts.clear();
    bool hasSeq = false;
    {
        sq::Stmt q(out, "SELECT 1 FROM sqlite_master WHERE name='sqlite_sequence'");
        hasSeq = q.step();
    }
    for (auto& [name, seq] : counters) {
        bool known = false;
        for (auto& t : tables) known = known || t.row.name == name;
        // A mark is applied only when the build has `sqlite_sequence`, the name matches a table
        // exactly and the value is not negative. The `max` keeps the higher of what the build's
        // inserts set and what was salvaged.
        if (!hasSeq || !known || seq < 0) continue;
        sq::Stmt up(out, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
        up.bindText(1, name);
        up.bindInt(2, seq);
        up.step();
        if (sqlite3_changes(out) == 0) {
            sq::Stmt ins(out, "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
            ins.bindText(1, name);
            ins.bindInt(2, seq);
            ins.step();
        }
    }
    sq::exec(out, "COMMIT");

    // The indexes, built from the rows; a statement that does not parse
    // falls back to the kept copy.
    for (size_t ti = 0; ti < userTargets; ++ti) {
        // Indexes are built only for tables that got a target.
        for (const SchemaRow& ix : tables[targetTable[ti]].indexes) {
            auto create = [&](const std::string& sql) {
                return tryUndoable(out, [&] {
                    // A unique index that rows break never fails here, because its conflicting
                    // rows are moved out. Only a statement the library refuses as malformed falls
                    // back.
                    rep.rowsInConflict += createIndexKeepingConflicts(out, sql, rep);
                    return true;
                });
            };
            if (create(ix.sql)) continue;
            if (const SchemaRow* c = copyOf(ix); c && create(c->sql)) {
                rep.notes.push_back("The definition of index " + ix.name +
                                    " was damaged; the engine's kept copy of it was used.");
                continue;
            }
            rep.notes.push_back("The definition of index " + ix.name + " of table " + ix.table +
                                " is damaged and no kept copy of it could be read; the index is missing.");
        }
    }
    schema::refreshSchemaCopy(out);
    // Counted after the conflicting rows were moved out, so those rows are not included.
    rep.rowsKept = countRows(out);

    // What was lost: an intact index counts the rows its table had; without
    // one, the damaged places of the table's tree are priced at its rows per
    // leaf, less what the leaves no walk reached gave back.
    const salvage::Stats& st = reader.stats();
    const auto& per = reader.targetStats();
    rep.pages = st.pages;
    rep.pagesDamaged = st.pagesDamaged;
    rep.rowsSetAside = st.rowsSetAside;
    // Rows per leaf over every leaf read, for pages whose table is unknown.
    long long leafRows = 0, leaves = 0;
    for (size_t ti = 0; ti < userTargets; ++ti) {
        leafRows += per[ti].leafRows;
        leaves += per[ti].leafPages;
    }
    if (st.orphanLeafPages) {
        leafRows += st.rowsFromOrphans;
        leaves += st.orphanLeafPages;
    }
    const double overallPerLeaf = leaves ? double(leafRows) / double(leaves) : 0.0;
    bool walkedBlind = false;  // a table whose tree could not be entered at all
    for (size_t ti = 0; ti < userTargets; ++ti) {
        const TableBuild& t = tables[targetTable[ti]];
        const salvage::TargetStats& ts = per[ti];
        rep.rowsSalvaged += t.inserted;
        std::optional<int64_t> counted;
        // The largest entry count of the table's readable indexes is used as the number of rows
        // the table had.
        for (const SchemaRow& ix : t.indexes)
            if (auto n = reader.indexEntries(ix.root)) counted = std::max(counted.value_or(0), *n);
        long long lost = 0;
        if (counted) {
            // For example, an index with 1000 entries, 940 inserted and 10 set aside gives 50
            // lost, floored at 0. `inserted` is taken before any conflicting rows are moved out,
            // so those rows are not counted as lost.
            lost = std::max<long long>(0, *counted - t.inserted - ts.rowsSetAside);
        } else {
            double perLeaf = ts.leafPages ? double(ts.leafRows) / double(ts.leafPages) : overallPerLeaf;
            // Example: 2 damaged pages at 40 rows per leaf, rounded, price 80 rows. If the orphan
            // leaves gave back 30 of them, 50 are added to the unreadable and refused rows.
            long long priced = static_cast<long long>(double(ts.damagedPages) * perLeaf + 0.5);
            lost = ts.rowsUnreadable + t.refused + std::max<long long>(0, priced - ts.rowsFromOrphans);
            // The figure is marked as an estimate only when there was damage to price.
            if (ts.damagedPages || ts.rowsUnreadable) rep.rowsNotRecoveredEstimated = true;
            walkedBlind = walkedBlind || ts.leafPages == 0;
        }
        rep.rowsNotRecovered += lost;
    }
    // Without a tree to place them, the pages that are nothing any more are
    // priced at the rows of a leaf each.
    if (walkedBlind && st.pagesUnidentified) {
        rep.rowsNotRecovered += static_cast<long long>(double(st.pagesUnidentified) * overallPerLeaf + 0.5);
        rep.rowsNotRecoveredEstimated = true;
    }

    std::string figures = std::to_string(st.pagesDamaged) + " of " + plural(st.pages, "page", "pages") + " damaged; " +
                          plural(rep.rowsSalvaged, "row", "rows") + " salvaged; ";
    if (rep.rowsNotRecovered == 0 && !rep.rowsNotRecoveredEstimated)
        figures += "no rows were lost.";
    else if (rep.rowsNotRecovered == 0)
        figures += "no rows are known to be lost (no intact index counts them).";
    else
        figures += (rep.rowsNotRecoveredEstimated ? "about " : "") +
                   plural(rep.rowsNotRecovered, "row on damaged pages", "rows on damaged pages") +
                   " could not be recovered" + (rep.rowsNotRecoveredEstimated ? " (an estimate)." : ".");
    // The figures go first among the notes, ahead of those added while building.
    rep.notes.insert(rep.notes.begin(), figures);
    if (!st.pageSizeFromHeader)
        rep.notes.push_back("The page size in the file's header did not fit its pages; it was found from the pages.");
    if (!st.freelistTrusted)
        rep.notes.push_back("The file's list of free pages is damaged or contradicts its tables; it was not trusted.");
    if (st.rowsSetAside)
        rep.notes.push_back(plural(st.rowsSetAside, "row was", "rows were") +
                            " found only on pages the file lists as free; they may have been deleted, so they were "
                            "not taken back, and they are kept in the damaged original.");
}

}  // namespace platform::repair
