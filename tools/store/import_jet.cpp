#include "tools/store/import_jet.h"

#include <glib.h>  // before the reader's header, which includes it inside extern "C"
#include <mdbtools.h>

#include <cstdlib>
#include <cstring>

namespace storetool::jet {

namespace {

constexpr int kOffsetMask = 0x1fff;  // a row's start without its flag bits
constexpr size_t kLongHeader = 12;   // the header of a memo or OLE value in its row

uint64_t le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
double leDouble(const unsigned char* p) {
    uint64_t bits = le(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
float leFloat(const unsigned char* p) {
    uint32_t bits = static_cast<uint32_t>(le(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// UTF-16 units and question marks of a stored text: Jet 3 stores one byte
// per character; Jet 4 stores UCS-2, optionally compressed (a FF FE mark,
// then runs of one-byte characters and two-byte ones, a zero byte switching
// between them). The decoded text is checked against these counts, so that
// no character is lost or replaced without a word.
struct Units {
    size_t units = 0, questionMarks = 0;
};
Units storedUnits(const unsigned char* p, size_t n, bool jet4) {
    Units u;
    if (!jet4) {
        u.units = n;
        for (size_t i = 0; i < n; ++i) u.questionMarks += p[i] == '?';
        return u;
    }
    if (n >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        bool compressed = true;
        for (size_t i = 2; i < n;) {
            if (p[i] == 0) { compressed = !compressed; ++i; continue; }
            if (compressed) { u.questionMarks += p[i] == '?'; ++u.units; ++i; continue; }
            if (i + 1 >= n) break;
            u.questionMarks += p[i] == '?' && p[i + 1] == 0;
            ++u.units;
            i += 2;
        }
        return u;
    }
    for (size_t i = 0; i + 1 < n; i += 2) {
        u.questionMarks += p[i] == '?' && p[i + 1] == 0;
        ++u.units;
    }
    return u;
}
Units decodedUnits(const std::string& s) {
    Units u;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80) continue;
        u.units += c >= 0xF0 ? 2 : 1;  // beyond the BMP: a surrogate pair when stored
        u.questionMarks += c == '?';
    }
    return u;
}

struct TableDefFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableDefFree>;

class MdbRows;

class MdbJetFile final : public JetFile {
public:
    MdbJetFile(MdbHandle* mdb, uintmax_t size) : mdb_(mdb), size_(size) {}
    ~MdbJetFile() override { mdb_close(mdb_); }

    int version() const override { return mdb_->f->jet_version == MDB_VER_JET3 ? 3 : 4; }

    std::vector<std::string> tableNames() const override {
        std::vector<std::string> names;
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) names.emplace_back(e->object_name);
        }
        return names;
    }

    TablePtr read(const std::string& name) {
        MdbCatalogEntry* entry = nullptr;
        for (unsigned i = 0; i < mdb_->num_catalog && !entry; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (e->object_type == MDB_TABLE && name == e->object_name) entry = e;
        }
        if (!entry) throw JetError("the file has no table " + name);
        TablePtr t(mdb_read_table(entry));
        if (!t) throw JetError("the definition of table " + name + " cannot be read");
        if (!mdb_read_columns(t.get())) throw JetError("the columns of table " + name + " cannot be read");
        return t;
    }

    JetTable table(const std::string& name) override {
        TablePtr t = read(name);
        mdb_read_indices(t.get());  // says nothing of failure: a short list shows it
        if (t->num_idxs > 0 && (!t->indices || t->indices->len < t->num_idxs))
            throw JetError("the indexes of table " + name + " cannot be read");
        JetTable out;
        out.name = name;
        out.declaredRows = t->num_rows;
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            JetColumn c;
            c.name = col->name;
            c.type = col->col_type;
            c.size = col->col_size;
            c.autoNumber = col->is_long_auto != 0;
            const char* def = mdb_col_get_prop(col, "DefaultValue");
            const char* req = mdb_col_get_prop(col, "Required");
            if (def) c.defaultExpression = def;
            c.required = req && g_ascii_strcasecmp(req, "yes") == 0;
            out.columns.push_back(std::move(c));
        }
        for (unsigned i = 0; t->indices && i < t->num_idxs; ++i) {
            auto* ix = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
            JetIndex x;
            x.name = ix->name;
            x.primaryKey = ix->index_type == 1;
            x.relationship = ix->index_type == 2;
            x.unique = (ix->flags & MDB_IDX_UNIQUE) != 0;
            for (unsigned k = 0; k < ix->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                int n = ix->key_col_num[k];
                if (n < 1 || n > static_cast<int>(t->num_cols))
                    throw JetError("index " + x.name + " of table " + name + " names a column the table lacks");
                x.columns.emplace_back(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, n - 1))->name);
                x.descending.push_back(ix->key_col_order[k] == MDB_DESC);
            }
            out.indexes.push_back(std::move(x));
        }
        return out;
    }

    std::unique_ptr<Rows> rows(const std::string& table) override;

    MdbHandle* handle() { return mdb_; }
    uintmax_t size() const { return size_; }

private:
    MdbHandle* mdb_;
    uintmax_t size_;  // of the file: no value of it is longer
};

class MdbRows final : public JetFile::Rows {
public:
    MdbRows(MdbJetFile& file, TablePtr table)
        : mdb_(file.handle()), t_(std::move(table)), jet4_(file.version() == 4), fileSize_(file.size()) {
        fields_.resize(t_->num_cols);
        chunk_.resize(16384);  // larger than any page: one piece of a long value
        mdb_rewind_table(t_.get());
    }

    bool next(std::vector<JetValue>& row) override {
        if (!mdb_fetch_row(t_.get())) return false;
        // The reader hands out values as display text only; the row is cracked
        // once more here to reach each value's stored bytes and its null flag.
        int start = 0;
        size_t len = 0;
        if (t_->cur_row == 0 || mdb_find_row(mdb_, static_cast<int>(t_->cur_row - 1), &start, &len) != 0)
            throw JetError("a row of table " + std::string(t_->name) + " cannot be found again on its page");
        int n = mdb_crack_row(t_.get(), start & kOffsetMask, len, fields_.data());
        if (n < 0) throw JetError("a row of table " + std::string(t_->name) + " cannot be read");
        row.assign(t_->num_cols, JetValue{});
        for (unsigned i = 0; i < t_->num_cols; ++i) {
            const MdbField& f = fields_[i];
            if (f.colnum < 0 || f.colnum >= static_cast<int>(t_->num_cols)) continue;
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t_->columns, f.colnum));
            value(col, f, row[f.colnum]);
        }
        return true;
    }

private:
    const unsigned char* at(int offset) const { return mdb_->pg_buf + offset; }

    void value(MdbColumn* col, const MdbField& f, JetValue& v) {
        if (col->col_type == MDB_BOOL) {  // kept in the null mask: never Null
            v.kind = JetValue::Kind::Boolean;
            v.integer = f.is_null ? 0 : 1;
            return;
        }
        if (f.is_null) return;
        if (f.start < 0 || f.siz < 0 || f.start + f.siz > static_cast<int>(mdb_->fmt->pg_size)) {
            v.problem = "its stored place lies outside its page";
            return;
        }
        const unsigned char* p = at(f.start);
        auto fixed = [&](int bytes) {
            if (f.siz >= bytes) return true;
            v.problem = "it is stored in " + std::to_string(f.siz) + " bytes instead of " + std::to_string(bytes);
            return false;
        };
        switch (col->col_type) {
            case MDB_BYTE:
                if (fixed(1)) { v.kind = JetValue::Kind::Integer; v.integer = p[0]; }
                return;
            case MDB_INT:
                if (fixed(2)) { v.kind = JetValue::Kind::Integer; v.integer = static_cast<int16_t>(le(p, 2)); }
                return;
            case MDB_LONGINT:
                if (fixed(4)) { v.kind = JetValue::Kind::Integer; v.integer = static_cast<int32_t>(le(p, 4)); }
                return;
            case MDB_MONEY:
                if (fixed(8)) { v.kind = JetValue::Kind::Money; v.integer = static_cast<int64_t>(le(p, 8)); }
                return;
            case MDB_FLOAT:
                if (fixed(4)) { v.kind = JetValue::Kind::Single; v.real = leFloat(p); }
                return;
            case MDB_DOUBLE:
                if (fixed(8)) { v.kind = JetValue::Kind::Double; v.real = leDouble(p); }
                return;
            case MDB_DATETIME:
                if (fixed(8)) { v.kind = JetValue::Kind::Date; v.real = leDouble(p); }
                return;
            case MDB_TEXT:
                text(p, static_cast<size_t>(f.siz), v);
                return;
            case MDB_MEMO: {
                std::string raw;
                if (!longValue(col, f, raw, v)) return;
                text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), v);
                return;
            }
            case MDB_OLE:
                if (longValue(col, f, v.data, v)) v.kind = JetValue::Kind::Bytes;
                return;
            default:  // binary, GUID, decimal and types the reader does not know: the stored bytes
                v.kind = JetValue::Kind::Bytes;
                v.data.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(f.siz));
                return;
        }
    }

    void text(const unsigned char* p, size_t n, JetValue& v) {
        std::string out(3 * n + 16, '\0');
        int got = mdb_unicode2ascii(mdb_, reinterpret_cast<const char*>(p), n, out.data(), out.size() - 1);
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
        Units stored = storedUnits(p, n, jet4_), read = decodedUnits(out);
        if (read.questionMarks > stored.questionMarks)
            v.problem = std::to_string(read.questionMarks - stored.questionMarks) +
                        " characters the reader could not decode read as ?";
        else if (read.units != stored.units)
            v.problem = "the reader decoded " + std::to_string(read.units) + " of its " +
                        std::to_string(stored.units) + " characters";
        v.kind = JetValue::Kind::Text;
        v.data = std::move(out);
    }

    // A memo or OLE value: inline in the row, on one page or on a chain of
    // pages. False (with the problem set) when it cannot be read whole.
    bool longValue(MdbColumn* col, const MdbField& f, std::string& out, JetValue& v) {
        if (f.siz < static_cast<int>(kLongHeader)) {
            v.problem = "its header is cut short";
            return false;
        }
        unsigned char header[kLongHeader];
        std::memcpy(header, at(f.start), kLongHeader);
        size_t expected = static_cast<size_t>(le(header, 4) & 0x3fffffff);
        if (expected > fileSize_) {
            v.problem = "its length header says " + std::to_string(expected) + " bytes, more than the whole file";
            return false;
        }
        // The reader copies each piece to the column's bound buffer; it is
        // bound only while the value is read.
        void* bound = col->bind_ptr;
        col->bind_ptr = chunk_.data();
        out.clear();
        size_t got = mdb_ole_read(mdb_, col, header, chunk_.size());
        out.append(chunk_.data(), got);
        // A damaged chain could loop: never read past the declared length.
        while (out.size() <= expected && (got = mdb_ole_read_next(mdb_, col, header)) > 0)
            out.append(chunk_.data(), got);
        col->bind_ptr = bound;
        if (out.size() != expected) {
            v.problem = "its long value reads as " + std::to_string(out.size()) + " of its " +
                        std::to_string(expected) + " bytes";
            out.clear();
            return false;
        }
        return true;
    }

    MdbHandle* mdb_;
    TablePtr t_;
    bool jet4_;
    uintmax_t fileSize_;
    std::vector<MdbField> fields_;
    std::vector<char> chunk_;
};

std::unique_ptr<JetFile::Rows> MdbJetFile::rows(const std::string& table) {
    return std::make_unique<MdbRows>(*this, read(table));
}

}  // namespace

std::unique_ptr<JetFile> JetFile::open(const std::filesystem::path& path) {
    // Texts must come out as UTF-8, whatever the environment asks of the reader.
    ::unsetenv("MDBICONV");
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw JetError("it cannot be read: " + ec.message());
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) throw JetError("the reader does not recognise it as a Jet database");
    auto file = std::make_unique<MdbJetFile>(mdb, size);
    if (!mdb_read_catalog(mdb, MDB_ANY)) throw JetError("the reader cannot read its catalog of tables");
    return file;
}

}  // namespace storetool::jet
