// Keyset navigation over indexes: the position is the current row's key
// values and row id, and each move is one indexed query for the next row
// beyond it; rows are locked between edit and update.
#include "platform/engine/sqlite_recordset.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/engine/sqlite_values.h"

namespace platform::sqlite_backend {

namespace {

class SqliteRecordset final : public Recordset {
public:
    SqliteRecordset(std::shared_ptr<Connection> conn, TableDef def, long long ordinal)
        : conn_(std::move(conn)), def_(std::move(def)), ordinal_(ordinal) {
        rowLocks_ = std::make_shared<LockFile>(conn_->host, conn_->shown);
        for (size_t i = 0; i < def_.columns.size(); ++i) byName_.emplace(folded(def_.columns[i].name), i);
        indexed_.assign(def_.columns.size(), false);
        for (const auto& ix : def_.indexes)
            for (const auto& col : ix.columns) indexed_[columnIndex(col)] = true;
        setIndex("");
    }
    ~SqliteRecordset() override { releaseLock(); }

    void setIndex(std::string_view name) override {
        require();
        discardEdit();
        uniqueIndex_ = false;
        if (name.empty()) {
            indexName_.clear();
            keyCols_.clear();
        } else {
            const IndexDef* found = nullptr;
            for (const auto& ix : def_.indexes)
                if (equalsNoCase(ix.name, name)) found = &ix;
            if (!found) throw notAnIndex(name);
            indexName_ = found->name;
            // A key that holds all the columns of a unique index is unique
            // too (NAME holds the account number, say).
            uniqueIndex_ = found->unique;
            for (const auto& other : def_.indexes)
                if (other.unique && !other.columns.empty() &&
                    std::all_of(other.columns.begin(), other.columns.end(), [&](const std::string& c) {
                        return std::any_of(found->columns.begin(), found->columns.end(),
                                           [&](const std::string& k) { return equalsNoCase(k, c); });
                    }))
                    uniqueIndex_ = true;
            keyCols_.clear();
            for (const auto& col : found->columns) keyCols_.push_back(columnIndex(col));
        }
        stmts_.clear();
        noMatch_ = false;
        moveFirst();
    }
    std::string index() const override { return indexName_; }

    void seek(SeekOp op, const std::vector<Value>& keys) override {
        require();
        if (indexName_.empty()) throw noCurrentIndex();
        if (keys.empty() || keys.size() > keyCols_.size()) throw invalidArgument();
        discardEdit();
        std::vector<Cell> vals;
        for (size_t i = 0; i < keys.size(); ++i) {
            const ColumnDef& c = def_.columns[keyCols_[i]];
            vals.push_back(keyToStorage(c, keys[i], *conn_->locale));
        }
        size_t m = vals.size();
        bool found = false;
        bool asc = op == SeekOp::Equal || op == SeekOp::Greater || op == SeekOp::GreaterEqual;
        if (op == SeekOp::Equal || op == SeekOp::GreaterEqual || op == SeekOp::LessEqual)
            found = probeEqual(vals, m, asc);
        if (!found && op != SeekOp::Equal) {
            for (size_t j = m; j-- > 0 && !found;) found = probeStrict(vals, j, asc, m);
        }
        noMatch_ = !found;
        if (!found) {
            state_ = State::NoCurrent;
            havePos_ = false;
        }
    }
    bool noMatch() const override { return noMatch_; }

    void moveFirst() override { moveEnd(true); }
    void moveLast() override { moveEnd(false); }

    void moveNext() override {
        require();
        if (state_ == State::Eof || (state_ == State::NoCurrent && !havePos_)) throw noCurrentRecord();
        discardEdit();
        if (state_ == State::Bof) { moveEnd(true); return; }
        if (!adjacent(true)) { state_ = State::Eof; havePos_ = false; }
    }
    void movePrevious() override {
        require();
        if (state_ == State::Bof || (state_ == State::NoCurrent && !havePos_)) throw noCurrentRecord();
        discardEdit();
        if (state_ == State::Eof) { moveEnd(false); if (state_ == State::Eof) state_ = State::Bof; return; }
        if (!adjacent(false)) { state_ = State::Bof; havePos_ = false; }
    }
    bool bof() const override { return state_ == State::Bof || emptyBoth_; }
    bool eof() const override { return state_ == State::Eof || emptyBoth_; }

    long long recordCount() override {
        require();
        sq::Stmt& s = stmt(stmtKey(kCount, 0, true), [&] { return "SELECT count(*) FROM " + sq::quoteIdent(def_.name); });
        try {
            s.step();
            long long n = s.colInt(0);
            sqlite3_reset(s.get());
            return n;
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    void addNew() override {
        require();
        discardEdit();
        mode_ = EditMode::Add;
        buffer_ = defaultCells();
        dirty_.assign(def_.columns.size(), false);
    }

    void edit() override {
        require();
        lockCurrentRow();
        lockedRow_ = rowid_;
        // Start from the row as it is now, not as it was when we moved to it
        // (unless it was read in this handle's open transaction, and nothing
        // was written through the handle since: no one else can have
        // written it then).
        bool current = loadedAt_ >= 0 && conn_->inTransaction() && loadedAt_ == conn_->changes;
        if (!current && !fetch(rowid_)) {
            releaseLock();
            state_ = State::Deleted;
            throw recordDeleted();
        }
        mode_ = EditMode::Edit;
        buffer_ = row_;
        dirty_.assign(def_.columns.size(), false);
    }

    void update() override {
        require();
        if (mode_ == EditMode::None) throw updateWithoutEdit();
        try {
            if (mode_ == EditMode::Edit) {
                // Only the columns whose value changed are written: an index
                // on an unchanged column is not touched.
                if (std::find(dirty_.begin(), dirty_.end(), true) != dirty_.end()) {
                    std::vector<bool> written;
                    sq::Stmt& s = updateStmt(written);
                    for (size_t i = 0; i < buffer_.size(); ++i)
                        if (written[i]) bindCell(s, static_cast<int>(i + 1), buffer_[i]);
                    s.bindInt(static_cast<int>(buffer_.size() + 1), rowid_);
                    s.step();
                    sqlite3_reset(s.get());
                    if (sqlite3_changes(conn_->db) == 0) {
                        discardEdit();
                        state_ = State::Deleted;
                        throw recordDeleted();
                    }
                    holdLockInTransaction();
                    ++conn_->changes;
                    // The row is now what was written (its key may have moved
                    // it in the current order).
                    for (size_t i = 0; i < buffer_.size(); ++i)
                        if (dirty_[i]) row_[i] = std::move(buffer_[i]);
                    setPosition();
                    loadedAt_ = conn_->inTransaction() ? conn_->changes : -1;
                }
                discardEdit();
            } else {
                insert(buffer_);
                discardEdit();
            }
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    void addRow(const std::vector<Value>& values) override {
        require();
        if (values.size() != def_.columns.size()) throw invalidArgument();
        discardEdit();
        // The row's cells are kept from one row to the next, so that their
        // text buffers are reused rather than made anew for every row.
        if (defaults_.empty()) defaults_ = defaultCells();
        newRow_.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].isNull()) newRow_[i] = defaults_[i];
            else storeInto(newRow_[i], def_.columns[i], values[i], *conn_->locale);
        }
        try {
            insert(newRow_);
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
    }

    void cancelUpdate() override {
        require();
        if (mode_ == EditMode::None) throw updateWithoutEdit();
        discardEdit();
    }

    void deleteRecord() override {
        require();
        lockCurrentRow();
        lockedRow_ = rowid_;
        sq::Stmt& s = stmt(stmtKey(kDelete, 0, true),
                           [&] { return "DELETE FROM " + sq::quoteIdent(def_.name) + " WHERE rowid=?1"; });
        try {
            s.bindInt(1, rowid_);
            s.step();
            sqlite3_reset(s.get());
        } catch (const sq::SqlError& e) {
            releaseLock();
            throw mapSqlError(e, conn_->shown);
        }
        holdLockInTransaction();
        ++conn_->changes;
        releaseLock();
        state_ = State::Deleted;  // the position stays, so a move goes on from here
    }

    EditMode editMode() const override { return mode_; }

    Value field(std::string_view column) const override {
        require();
        size_t i = columnIndex(column);
        if (mode_ != EditMode::None) return fromStorage(def_.columns[i], buffer_[i], *conn_->locale);
        if (state_ == State::Deleted) throw recordDeleted();
        if (state_ != State::OnRow) throw noCurrentRecord();
        return fromStorage(def_.columns[i], row_[i], *conn_->locale);
    }

    void setField(std::string_view column, const Value& v) override {
        require();
        size_t i = columnIndex(column);
        if (mode_ == EditMode::None) throw updateWithoutEdit();
        // A new row may be given its counter value (a copy keeps its numbers);
        // an existing row's never changes.
        if (def_.columns[i].type == ColumnType::Counter && mode_ != EditMode::Add)
            throw fieldNotUpdatable();
        Cell c = toStorage(def_.columns[i], v, *conn_->locale);
        // An edited row's column set back to the value it holds is not
        // written; a new row writes every column.
        dirty_[i] = mode_ == EditMode::Add || !sameStored(c, row_[i]);
        buffer_[i] = std::move(c);
    }

    const TableDef& definition() const override { return def_; }

    void close() override {
        discardEdit();
        state_ = State::NoCurrent;
        havePos_ = false;
        stmts_.clear();
        updates_.clear();
        closed_ = true;
    }

private:
    enum class State { OnRow, Bof, Eof, NoCurrent, Deleted };

    // A closed record set, or one whose database was closed, is no longer set.
    void require() const {
        if (closed_) throw objectInvalid();
        conn_->require();
    }

    // Whether a value to write is the one stored: a whole number held as a
    // real in a column that keeps it as an integer is the same value.
    static bool sameStored(const Cell& a, const Cell& b) {
        if (a.type == SQLITE_FLOAT && b.type == SQLITE_INTEGER) return a.d == static_cast<double>(b.i);
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_FLOAT) return b.d == static_cast<double>(a.i);
        return a == b;
    }

    // Column names compare as the file's names do: letters A to Z without
    // regard to case.
    static std::string folded(std::string_view name) {
        std::string s(name);
        for (char& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        return s;
    }

    size_t columnIndex(std::string_view name) const {
        // Callers mostly go through the columns in their order: the one after
        // the last found is tried first, then the names resolved when the
        // record set was opened.
        size_t n = def_.columns.size();
        if (nextColumn_ < n && equalsNoCase(def_.columns[nextColumn_].name, name)) return nextColumn_++;
        auto it = byName_.find(folded(name));
        if (it == byName_.end()) throw itemNotFound();
        nextColumn_ = it->second + 1;
        return it->second;
    }

    // A new row's cells before any value is set: the columns' defaults (a
    // counter is numbered by the table).
    std::vector<Cell> defaultCells() const {
        std::vector<Cell> cells(def_.columns.size());
        for (size_t i = 0; i < def_.columns.size(); ++i)
            if (!def_.columns[i].defaultValue.isNull() && def_.columns[i].type != ColumnType::Counter)
                cells[i] = toStorage(def_.columns[i], def_.columns[i].defaultValue, *conn_->locale);
        return cells;
    }

    // Inserts a new row of `cells`. A counter left empty is numbered by the
    // table; the two forms of the statement stay prepared for the next rows.
    // The cells are bound without a copy: they outlive the step, and the
    // bindings are cleared before this returns. Throws sq::SqlError.
    void insert(const std::vector<Cell>& cells) {
        bool counterGiven = false;
        for (size_t i = 0; i < cells.size(); ++i)
            counterGiven = counterGiven || (def_.columns[i].type == ColumnType::Counter && cells[i].type != SQLITE_NULL);
        sq::Stmt& s = stmt(stmtKey(kInsert, counterGiven ? 1 : 0, true), [&] {
            std::string cols, qs;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (def_.columns[i].type == ColumnType::Counter && !counterGiven) continue;
                if (!cols.empty()) { cols += ", "; qs += ", "; }
                cols += sq::quoteIdent(def_.columns[i].name);
                qs += "?" + std::to_string(i + 1);
            }
            return "INSERT INTO " + sq::quoteIdent(def_.name) +
                   (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + qs + ")");
        });
        struct Unbind {
            sqlite3_stmt* s;
            ~Unbind() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } unbind{s.get()};
        for (size_t i = 0; i < cells.size(); ++i) bindCellBorrowed(s, static_cast<int>(i + 1), cells[i]);
        s.step();
        lastAdded_ = sqlite3_last_insert_rowid(conn_->db);
        ++conn_->changes;
        if (emptyBoth_) { emptyBoth_ = false; state_ = State::Bof; havePos_ = false; }
    }

    // The UPDATE of the changed columns, kept prepared: an indexed column is
    // written only when it changed (its index is then maintained), and once
    // any other column changed all the others are written with it, as the
    // row is stored whole anyway. So the statements differ only by the
    // indexed columns changed, and a batch whose rows change different
    // plain columns (empty texts filled in, say) prepares a few, not one a
    // row. `written` gets the columns the statement binds.
    sq::Stmt& updateStmt(std::vector<bool>& written) {
        written = dirty_;
        bool plain = false;
        for (size_t i = 0; i < written.size(); ++i) plain = plain || (written[i] && !indexed_[i]);
        if (plain)
            for (size_t i = 0; i < written.size(); ++i)
                if (!indexed_[i] && def_.columns[i].type != ColumnType::Counter) written[i] = true;
        auto it = updates_.find(written);
        if (it == updates_.end()) {
            std::string sql = "UPDATE " + sq::quoteIdent(def_.name) + " SET ";
            bool any = false;
            for (size_t i = 0; i < buffer_.size(); ++i)
                if (written[i]) {
                    if (any) sql += ", ";
                    sql += sq::quoteIdent(def_.columns[i].name) + "=?" + std::to_string(i + 1);
                    any = true;
                }
            sql += " WHERE rowid=?" + std::to_string(buffer_.size() + 1);
            // Many different sets (an editor changing a column at a time)
            // would keep many statements: a few dozen are plenty.
            if (updates_.size() >= 32) updates_.clear();
            it = updates_.emplace(written, sq::Stmt(conn_->db, sql)).first;
        }
        it->second.reset();
        return it->second;
    }

    // Key expression i of the current order (the last one is the rowid).
    std::string keyExpr(size_t i) const {
        return i < keyCols_.size() ? sq::quoteIdent(def_.columns[keyCols_[i]].name) : std::string("rowid");
    }
    std::string orderBy(bool asc) const {
        std::string s = " ORDER BY ";
        for (size_t i = 0; i <= keyCols_.size(); ++i) {
            if (i) s += ", ";
            s += keyExpr(i) + (asc ? " ASC" : " DESC");
        }
        return s;
    }
    std::string selectHead() const { return "SELECT rowid, * FROM " + sq::quoteIdent(def_.name); }

    // Statements of the current order, kept prepared under a small key so
    // that a move builds no SQL text; `build` gives the text on first use.
    template <class Build>
    sq::Stmt& stmt(uint32_t key, Build&& build) {
        auto it = stmts_.find(key);
        if (it == stmts_.end()) {
            try {
                it = stmts_.emplace(key, sq::Stmt(conn_->db, build())).first;
            } catch (const sq::SqlError& e) {
                throw mapSqlError(e, conn_->shown);
            }
        }
        it->second.reset();
        return it->second;
    }
    enum StmtKind : uint32_t { kByRowid = 1, kEnd, kEqual, kNotNull, kAfter, kBefore, kIsNull, kInsert, kDelete, kCount };
    static uint32_t stmtKey(StmtKind kind, size_t level, bool asc) {
        return (static_cast<uint32_t>(kind) << 16) | (static_cast<uint32_t>(level) << 1) | (asc ? 1u : 0u);
    }

    // Runs a positioning query; on a row, makes it current.
    bool take(sq::Stmt& s) {
        try {
            if (!s.step()) return false;
        } catch (const sq::SqlError& e) {
            throw mapSqlError(e, conn_->shown);
        }
        loadFrom(s);
        // A statement left on its row keeps the file's read lock, and every
        // other user's write would wait for it: let go at once.
        sqlite3_reset(s.get());
        return true;
    }

    void loadFrom(sq::Stmt& s) {
        rowid_ = s.colInt(0);
        row_.resize(def_.columns.size());
        for (size_t i = 0; i < def_.columns.size(); ++i) row_[i] = cellFrom(s.get(), static_cast<int>(i + 1));
        loadedAt_ = conn_->inTransaction() ? conn_->changes : -1;
        setPosition();
    }
    // The position is the current row's key in the current order.
    void setPosition() {
        pos_.clear();
        for (size_t k : keyCols_) pos_.push_back(row_[k]);
        Cell r;
        r.type = SQLITE_INTEGER;
        r.i = rowid_;
        pos_.push_back(r);
        havePos_ = true;
        state_ = State::OnRow;
        emptyBoth_ = false;
    }

    bool fetch(long long rowid) {
        sq::Stmt& s = stmt(stmtKey(kByRowid, 0, true), [&] { return selectHead() + " WHERE rowid=?1"; });
        s.bindInt(1, rowid);
        return take(s);
    }

    void moveEnd(bool first) {
        require();
        discardEdit();
        sq::Stmt& s = stmt(stmtKey(kEnd, 0, first), [&] { return selectHead() + orderBy(first) + " LIMIT 1"; });
        if (!take(s)) {
            state_ = first ? State::Eof : State::Bof;
            havePos_ = false;
            emptyBoth_ = true;
        }
    }

    // Rows whose first `prefix` keys equal vals and whose key `j` is beyond
    // vals[j] in the direction; the first such in that direction.
    bool probeLevel(const std::vector<Cell>& vals, size_t j, bool asc, bool equalOnly, size_t width) {
        size_t n = equalOnly ? width : j;
        // The WHERE text is only built when the statement is not prepared yet.
        auto run = [&](StmtKind kind, bool bindJ) {
            sq::Stmt& s = stmt(stmtKey(kind, n, asc), [&] {
                std::string w;
                for (size_t i = 0; i < n; ++i) {
                    if (!w.empty()) w += " AND ";
                    w += keyExpr(i) + " IS ?" + std::to_string(i + 1);
                }
                std::string k = keyExpr(j), q = "?" + std::to_string(n + 1), extra;
                switch (kind) {
                    case kNotNull: extra = k + " IS NOT NULL"; break;
                    case kAfter: extra = k + " > " + q; break;
                    case kBefore: extra = k + " < " + q; break;
                    case kIsNull: extra = k + " IS NULL"; break;
                    default: break;
                }
                if (!extra.empty()) w += (w.empty() ? "" : " AND ") + extra;
                return selectHead() + (w.empty() ? "" : " WHERE " + w) + orderBy(asc) + " LIMIT 1";
            });
            for (size_t i = 0; i < n; ++i) bindCell(s, static_cast<int>(i + 1), vals[i]);
            if (bindJ) bindCell(s, static_cast<int>(n + 1), vals[j]);
            return take(s);
        };
        if (equalOnly) return run(kEqual, false);
        const Cell& v = vals[j];
        if (asc) {
            if (v.type == SQLITE_NULL) return run(kNotNull, false);
            return run(kAfter, true);
        }
        if (v.type == SQLITE_NULL) return false;
        if (run(kBefore, true)) return true;
        return j < keyCols_.size() && run(kIsNull, false);
    }
    bool probeEqual(const std::vector<Cell>& vals, size_t m, bool asc) { return probeLevel(vals, 0, asc, true, m); }
    bool probeStrict(const std::vector<Cell>& vals, size_t j, bool asc, size_t) {
        return probeLevel(vals, j, asc, false, 0);
    }

    bool adjacent(bool forward) {
        if (!havePos_) return false;
        std::vector<Cell> vals = pos_;
        size_t from = vals.size();
        // In a unique index no other row shares a complete key without Nulls,
        // so the step among equal keys (by row id) can be left out.
        if (uniqueIndex_ && std::none_of(vals.begin(), vals.end() - 1,
                                         [](const Cell& c) { return c.type == SQLITE_NULL; }))
            from = vals.size() - 1;
        for (size_t j = from; j-- > 0;)
            if (probeLevel(vals, j, forward, false, 0)) return true;
        return false;
    }

    // Ends an edit under way and locks the current row (3021 without one,
    // 3260 while another user has it locked).
    void lockCurrentRow() {
        if (state_ != State::OnRow) throw noCurrentRecord();
        discardEdit();
        if (!rowLocks_->tryLockRow(ordinal_, rowid_)) throw lockedByAnotherUser(conn_->shown);
    }
    void releaseLock() {
        if (lockedRow_ >= 0 && rowLocks_ && !conn_->holds(rowLocks_.get(), ordinal_, lockedRow_))
            rowLocks_->unlockRow(ordinal_, lockedRow_);
        lockedRow_ = -1;
    }
    // Inside an open transaction the changed row stays locked until its end
    // (the connection lets go of it then).
    void holdLockInTransaction() {
        if (conn_->inTransaction()) conn_->holdRow(rowLocks_, ordinal_, rowid_);
    }
    void discardEdit() {
        releaseLock();
        mode_ = EditMode::None;
        buffer_.clear();
        dirty_.clear();
    }

    std::shared_ptr<Connection> conn_;
    TableDef def_;
    long long ordinal_;
    std::shared_ptr<LockFile> rowLocks_;
    std::unordered_map<std::string, size_t> byName_;
    std::vector<bool> indexed_;  // the columns some index holds
    std::map<std::vector<bool>, sq::Stmt> updates_;
    std::string indexName_;
    std::vector<size_t> keyCols_;
    std::map<uint32_t, sq::Stmt> stmts_;
    mutable size_t nextColumn_ = 0;
    bool uniqueIndex_ = false;
    bool closed_ = false;

    State state_ = State::NoCurrent;
    bool emptyBoth_ = false;
    bool noMatch_ = false;
    bool havePos_ = false;
    std::vector<Cell> pos_;
    long long rowid_ = 0;
    std::vector<Cell> row_;

    std::vector<Cell> defaults_;  // addRow's: made once
    std::vector<Cell> newRow_;    // addRow's, kept for its buffers

    EditMode mode_ = EditMode::None;
    std::vector<Cell> buffer_;
    std::vector<bool> dirty_;
    long long lockedRow_ = -1;
    long long loadedAt_ = -1;  // the handle's count of writes when the row was read in a transaction
    long long lastAdded_ = 0;
};

}  // namespace

std::unique_ptr<Recordset> openRecordset(std::shared_ptr<Connection> conn, TableDef def, long long ordinal) {
    return std::make_unique<SqliteRecordset>(std::move(conn), std::move(def), ordinal);
}

}  // namespace platform::sqlite_backend
