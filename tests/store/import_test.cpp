// velmora-store import: the two Jet fixtures converted and compared value by
// value with what the reader library itself gives; damaged and foreign
// files; refusal; kills at any moment; and the conversion rules on a Jet
// file made up in memory.
#include <glib.h>  // before the reader's header, which includes it inside extern "C"
#include <mdbtools.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "platform/codepage.h"
#include "store_tool.h"
#include "tools/store/import_convert.h"
#include "tools/store/import_mapping.h"

using namespace storetest;
using platform::ColumnType;
using platform::Money;
using platform::Value;
namespace jet = storetool::jet;
namespace importing = storetool::importing;

namespace {

// The fixtures live outside the project, in shared/fixtures/jet beside (or
// above) its root; VELMORA_JET_FIXTURES names another place.
fs::path jetFixtures() {
    // An environment value wins outright and is returned even if the folder it names does not
    // exist.
    if (const char* e = std::getenv("VELMORA_JET_FIXTURES")) return e;
    // Walks from the source directory up through each parent, returning the first ancestor where
    // shared/fixtures/jet/nwind.mdb exists; only nwind.mdb is probed, and the date fixture is
    // assumed to lie beside it.
    for (fs::path p = VELMORA_SOURCE_DIR;; p = p.parent_path()) {
        if (fs::exists(p / "shared/fixtures/jet/nwind.mdb")) return p / "shared/fixtures/jet";
        // At the filesystem root the parent of a path is the path itself, so the walk ends there
        // with an empty path, which REQUIRE_JET_FIXTURES treats as "not found".
        if (p == p.parent_path()) return {};
    }
}

// Uses ASSERT_FALSE, so a failure returns from the enclosing function; it belongs at the top of a
// test body before any fixture file is used.
#define REQUIRE_JET_FIXTURES()                                                                               \
    ASSERT_FALSE(jetFixtures().empty())                                                                      \
        << "The Jet fixtures nwind.mdb and DateTestDatabase.mdb were not found in shared/fixtures/jet above " \
        << VELMORA_SOURCE_DIR << "; set VELMORA_JET_FIXTURES to their folder."

// ---- the source as the reader library gives it, read here without the import's code

struct SourceCell {
    // Starts null; boolean cells are always set to not null, since the reader gives them only as
    // text.
    bool null = true;
    std::string raw;   // the stored bytes (a whole OLE object for OLE columns)
    std::string text;  // the library's text of the value
};
// One index as the reader lists it: its name, its key columns by name in key order, and whether it
// is unique.
struct SourceIndex {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
};
struct SourceTable {
    std::string name;
    // The row count the table's definition claims, kept apart from the rows actually fetched so a
    // test can compare the two.
    long long declared = 0;
    std::vector<std::string> columns;
    std::vector<int> types;
    std::vector<SourceIndex> indexes;
    std::vector<std::vector<SourceCell>> rows;
};

// Reads every user table of a Jet file through mdbtools alone, without the import's code, so the
// import's output is compared with an independent reading; an unopenable file gives an empty
// vector.
std::vector<SourceTable> readSource(const fs::path& file) {
    std::vector<SourceTable> out;
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) return out;
    // Fixes the reader's date text as month/day/year with the time always present, the form that
    // withTime brings the engine's text to before comparing.
    mdb_set_date_fmt(mdb, "%m/%d/%Y %H:%M:%S");
    mdb_read_catalog(mdb, MDB_TABLE);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // System tables are skipped, so only the tables the import is expected to carry are
        // compared.
        if (e->object_type != MDB_TABLE || !mdb_is_user_table(e)) continue;
        MdbTableDef* t = mdb_read_table(e);
        mdb_read_columns(t);
        mdb_read_indices(t);
        SourceTable st;
        st.name = e->object_name;
        st.declared = t->num_rows;
        // One MDB_BIND_SIZE buffer per column, sized before binding so the data pointers handed to
        // the library stay valid for every fetch; after each mdb_fetch_row the buffer holds that
        // value's text.
        std::vector<std::vector<char>> bound(t->num_cols, std::vector<char>(MDB_BIND_SIZE));
        for (unsigned c = 0; c < t->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
            st.columns.push_back(col->name);
            st.types.push_back(col->col_type);
            // Column numbers for mdb_bind_column count from 1, hence c + 1.
            mdb_bind_column(t, static_cast<int>(c + 1), bound[c].data(), nullptr);
        }
        for (unsigned x = 0; x < t->num_idxs; ++x) {
            auto* ix = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, x));
            // Entries of index type 2 are not compared with the converted indexes.
            if (ix->index_type == 2) continue;  // a relationship's entry
            SourceIndex si{ix->name, {}, (ix->flags & MDB_IDX_UNIQUE) != 0};
            for (unsigned k = 0; k < ix->num_keys; ++k)
                si.columns.emplace_back(
                    static_cast<MdbColumn*>(g_ptr_array_index(t->columns, ix->key_col_num[k] - 1))->name);
            st.indexes.push_back(si);
        }
        // Rewinds so that mdb_fetch_row starts from the table's first row.
        mdb_rewind_table(t);
        while (mdb_fetch_row(t)) {
            std::vector<SourceCell> row(t->num_cols);
            for (unsigned c = 0; c < t->num_cols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
                SourceCell& cell = row[c];
                // The text is taken before the type checks, so boolean cells keep it too; the
                // boolean comparison below works only on this text.
                cell.text = bound[c].data();
                // Booleans are never null here: their value lives in the column's flag, not in a
                // stored length.
                if (col->col_type == MDB_BOOL) {
                    cell.null = false;
                    continue;
                }
                // A stored length of zero counts as null for every other type.
                cell.null = col->cur_value_len == 0;
                if (cell.null) continue;
                // OLE values can span pages, so the whole object is read with mdb_ole_read_full,
                // copied, and its malloc'd buffer freed.
                if (col->col_type == MDB_OLE) {
                    size_t n = 0;
                    void* p = mdb_ole_read_full(mdb, col, &n);
                    cell.raw.assign(static_cast<char*>(p), n);
                    std::free(p);
                } else {
                    // Other values are copied straight from the current page buffer at the value's
                    // offset; the buffer is reused by the next fetch, so the bytes must be copied
                    // now.
                    cell.raw.assign(reinterpret_cast<char*>(mdb->pg_buf) + col->cur_value_start,
                                    static_cast<size_t>(col->cur_value_len));
                }
            }
            st.rows.push_back(std::move(row));
        }
        // The table definition is freed only after all its rows are read, since the bound buffers
        // and column data depend on it.
        mdb_free_tabledef(t);
        out.push_back(std::move(st));
    }
    mdb_close(mdb);
    return out;
}

// Builds a signed 64-bit integer from 8 little-endian bytes by shifting from the last byte down to
// the first; bytes 10 27 00 00 00 00 00 00 (hex) give 0x2710 = 10000 ten-thousandths, one unit of
// currency. b.at throws std::out_of_range on fewer than 8 bytes.
int64_t littleEndian64(const std::string& b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(static_cast<size_t>(i)));
    return static_cast<int64_t>(v);
}

// Assembles the 4 little-endian bytes into the float's bit pattern, then memcpy reinterprets the
// bits as a float without breaking aliasing rules.
float littleEndianFloat(const std::string& b) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(b.at(static_cast<size_t>(i)));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The engine's date text with its time always shown, as the reader prints it.
std::string withTime(const std::string& t) { return t.size() == 10 ? t + " 00:00:00" : t; }

// Fixture for the import tests: a source folder and a destination folder under root_, plus helpers
// to fill the source and inspect the result.
class Import : public StoreTool {
protected:
    fs::path src() { return root_ / "src"; }
    fs::path dest() { return root_ / "dest"; }

    // Copies over any file of that name, which lets a test mend a damaged source file in place
    // before a rerun.
    void putSource(const std::string& name, const fs::path& from) {
        fs::create_directories(src());
        fs::copy_file(from, src() / name, fs::copy_options::overwrite_existing);
    }
    // Writes exactly the given bytes, truncating what was there; an empty string leaves a
    // zero-length file.
    void putSourceBytes(const std::string& name, const std::string& bytes) {
        fs::create_directories(src());
        std::ofstream(src() / name, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> snapshot(const fs::path& dir) {
        // Only the folder's own entries are read, not subfolders; two snapshots compare equal only
        // when names and bytes both match.
        std::map<std::string, std::string> files;
        for (auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readBytes(e.path());
        return files;
    }

    // Rows per table of a converted database, through the engine.
    std::map<std::string, long long> rowsOf(const std::string& file) {
        // Counts the records of each table through the engine set on dest(), then closes the
        // database and resets engine_, so each call builds its engine anew.
        std::map<std::string, long long> rows;
        auto db = engine(dest()).open("M:\\" + file);
        for (auto& t : db->tableNames()) rows[t] = db->openTable(t)->recordCount();
        db->close();
        engine_.reset();
        return rows;
    }
};

// Every table, row, amount, date, text, picture and index of both fixtures.
TEST_F(Import, ConvertsBothFixturesValueForValue) {
    REQUIRE_JET_FIXTURES();
    // The upper-case name is deliberate: the report below finds it as cusfile.mdb, so the import
    // matches database names regardless of letter case.
    putSource("CUSFILE.MDB", jetFixtures() / "nwind.mdb");
    putSource("Detail.mdb", jetFixtures() / "DateTestDatabase.mdb");
    // Settings of a store of the program's own, under other letter cases.
    ASSERT_EQ(run({"demo", (root_ / "seed").string(), "--accounts", "6"}).status, 0);
    // Key is the name under which each file is placed in the source; value is the name the demo
    // store wrote, which is also the name expected in dest.
    const std::map<std::string, std::string> settings = {
        {"wspec.dat", "WSPEC.DAT"}, {"WEXTRADATA.DAT", "WExtraData.Dat"}, {"wspec.old", "WSpec.old"},
        {"WEXTRADATA.OLD", "Wextradata.old"}};
    for (auto& [inSource, name] : settings) putSource(inSource, root_ / "seed" / name);
    // Bytes and modification times are both recorded before the import so the test can show the
    // source was only read.
    auto sourceBefore = snapshot(src());
    std::map<std::string, fs::file_time_type> times;
    for (auto& e : fs::directory_iterator(src())) times[e.path().filename().string()] = fs::last_write_time(e);

    Result r = run({"import", src().string(), dest().string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // 2155 is the row count of nwind's Order Details table, the same figure readSource's count
    // must match below.
    EXPECT_NE(lineOf(r.out, "cusfile.mdb").find("converted: Order Details 2155 read/2155 written"), std::string::npos)
        << r.out;
    EXPECT_NE(lineOf(r.out, "detail.mdb").find("converted: DateTest 6 read/6 written"), std::string::npos) << r.out;
    // Every one of the twelve names that the source did not provide must be reported as created
    // empty.
    for (const auto& f : kTwelve) {
        if (f == "cusfile.mdb" || f == "detail.mdb") continue;
        EXPECT_NE(lineOf(r.out, f).find("created empty"), std::string::npos) << r.out;
    }
    // Progress goes to standard error, separate from the per-file report on standard output.
    EXPECT_NE(r.err.find("cusfile.mdb: Orders: 830 of 830 rows"), std::string::npos) << r.err;  // progress
    EXPECT_FALSE(fs::exists(dest() / ".velmora-import"));  // complete: no rerun may replace anything

    // The source: only read.
    EXPECT_EQ(snapshot(src()), sourceBefore);
    // Unchanged bytes are not enough; the modification times must also be untouched.
    for (auto& [name, t] : times) EXPECT_EQ(fs::last_write_time(src() / name), t) << name;
    // The settings: copied unchanged, under the program's names.
    for (auto& [inSource, name] : settings) EXPECT_EQ(readBytes(dest() / name), sourceBefore[inSource]) << name;

    // Totals over both fixtures, checked after the loop against the known number of money cells
    // and pictures.
    int moneyValues = 0, pictures = 0;
    for (const auto& [file, fixture] : {std::pair<std::string, std::string>{"cusfile.mdb", "nwind.mdb"},
                                        {"detail.mdb", "DateTestDatabase.mdb"}}) {
        // The fixtures are read from their own folder, not from the copies in src, so the
        // comparison does not depend on the copy step.
        auto source = readSource(jetFixtures() / fixture);
        ASSERT_FALSE(source.empty()) << fixture;
        auto db = engine(dest()).open("M:\\" + file);
        for (const auto& st : source) {
            SCOPED_TRACE(file + " " + st.name);
            auto rs = db->openTable(st.name);
            const auto& def = rs->definition();
            ASSERT_EQ(def.columns.size(), st.columns.size());
            // Columns must keep both the source's names and its order.
            for (size_t c = 0; c < st.columns.size(); ++c) EXPECT_EQ(def.columns[c].name, st.columns[c]);
            EXPECT_EQ(rs->recordCount(), static_cast<long long>(st.rows.size()));
            // Both the rows fetched and the count in the table's definition must equal what the
            // engine reports.
            EXPECT_EQ(rs->recordCount(), st.declared);
            // Every index with its key columns and uniqueness (under its
            // table's name when the name is taken in the file).
            for (const auto& si : st.indexes) {
                // found is overwritten on each name match, so if several indexes match by name,
                // the last one decides.
                bool found = false;
                for (const auto& ix : def.indexes) {
                    // An index keeps its name, or else is looked up as table name, underscore and
                    // index name; an index X of table T is found as either X or T_X.
                    if (ix.name != si.name && ix.name != st.name + "_" + si.name) continue;
                    found = ix.unique == si.unique && ix.columns == si.columns;
                }
                EXPECT_TRUE(found) << "index " << si.name;
            }
            // Rows in the reader's order; a table with an auto number keeps
            // its rows in the order of their numbers.
            std::vector<const std::vector<SourceCell>*> order;
            // Pointers into st.rows, so reordering below leaves the fetched rows themselves alone.
            for (const auto& row : st.rows) order.push_back(&row);
            // For each counter column the rows are stably sorted by that counter's numeric text,
            // so ties keep the reader's order; if a table had two counters, the last one sorted
            // would decide.
            for (size_t c = 0; c < def.columns.size(); ++c)
                if (def.columns[c].type == ColumnType::Counter)
                    std::stable_sort(order.begin(), order.end(), [c](auto* a, auto* b) {
                        return std::stoll((*a)[c].text) < std::stoll((*b)[c].text);
                    });
            size_t i = 0;
            // Stops at whichever runs out first; the check after the loop then demands that every
            // source row was visited.
            for (rs->moveFirst(); !rs->eof() && i < st.rows.size(); rs->moveNext(), ++i) {
                for (size_t c = 0; c < st.columns.size(); ++c) {
                    const SourceCell& cell = (*order[i])[c];
                    Value v = rs->field(st.columns[c]);
                    SCOPED_TRACE("row " + std::to_string(i) + " column " + st.columns[c]);
                    if (st.types[c] == MDB_BOOL) {
                        // The reader's text for a true boolean may be "1", "TRUE" or "True"; any
                        // other text is compared as false.
                        EXPECT_EQ(v, Value(cell.text == "1" || cell.text == "TRUE" || cell.text == "True"));
                        continue;
                    }
                    // ASSERT rather than EXPECT: once nullness differs, the value checks below
                    // have nothing valid to compare.
                    ASSERT_EQ(v.isNull(), cell.null);
                    if (cell.null) continue;
                    switch (st.types[c]) {
                        case MDB_MONEY:
                            // The stored count of ten-thousandths, not a printed amount.
                            EXPECT_EQ(v.money().tenThousandths(), littleEndian64(cell.raw));
                            ++moneyValues;
                            break;
                        case MDB_OLE:
                            EXPECT_EQ(v.bytes().data, cell.raw);
                            // Empty OLE objects are compared but not counted as pictures.
                            pictures += !cell.raw.empty();
                            break;
                        case MDB_TEXT:
                        case MDB_MEMO: EXPECT_EQ(v.text(), cell.text); break;
                        case MDB_DATETIME:  // the date fixture's own are checked below
                            // Only nwind's dates are compared with the reader's text here.
                            if (file == "cusfile.mdb") {
                                // The engine shows a date with no time as ten characters, such as
                                // "07/04/1996", which withTime extends to "07/04/1996 00:00:00" to
                                // match the reader's format.
                                EXPECT_EQ(withTime(v.text()), cell.text);
                            }
                            break;
                        // The engine's value is narrowed to float and compared with the stored
                        // bits, so rounding in the reader's text cannot cause a mismatch.
                        case MDB_FLOAT: EXPECT_EQ(static_cast<float>(v.real()), littleEndianFloat(cell.raw)); break;
                        // Remaining types are compared by their text forms.
                        default: EXPECT_EQ(v.toText(), cell.text); break;
                    }
                }
            }
            EXPECT_EQ(i, st.rows.size());
        }
        db->close();
        engine_.reset();
    }
    // 2155 + 830 + 77 + 830 = 3892 money cells in nwind.
    EXPECT_EQ(moneyValues, 2155 + 830 + 77 + 830);  // Order Details, Orders, Products, Umsätze
    EXPECT_GT(pictures, 8);                           // Categories.Picture and Employees.Photo

    // The dates of the date fixture, before 1900, before 1000 and in 9999,
    // as the source holds them (day counts from 12/30/1899).
    struct DateCase {
        int id;
        const char* column;
        const char* shown;
    };
    // Each case finds its row by IDCol and compares one column with the date text the engine
    // should show.
    const DateCase dates[] = {
        {1, "DateTimeCol", "12/02/2021"}, {2, "DateCol", "01/01/9999"},   {3, "DateTimeCol", "01/01/1898"},
        {3, "DateCol", "01/01/1899"},     {3, "TimeCol", "01/01/1900"},   {4, "DateTimeCol", "01/01/0632"},
        {4, "DateCol", "01/01/0633"},     {4, "TimeCol", "01/01/0634"},
    };
    auto db = engine(dest()).open("M:\\detail.mdb");
    auto rs = db->openTable("DateTest");
    for (const auto& d : dates) {
        rs->moveFirst();
        while (!rs->eof() && rs->field("IDCol") != Value(static_cast<int64_t>(d.id))) rs->moveNext();
        ASSERT_FALSE(rs->eof()) << d.id;
        // Date-only text is expected here, with no time part.
        EXPECT_EQ(rs->field(d.column), Value(d.shown)) << d.id << " " << d.column;
    }
    db->close();
    engine_.reset();

    // check reads every row and calls every converted file sound; the
    // fixtures lack the program's Table1, and it says so beside "sound".
    Result k = run({"check", dest().string()});
    // check must exit 0 even though the two converted fixtures lack Table1.
    EXPECT_EQ(k.status, 0) << k.out;
    for (const auto& f : kTwelve) {
        std::string line = lineOf(k.out, f);
        EXPECT_NE(line.find("sound"), std::string::npos) << line;
        EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
        // Only the two converted fixtures get the note about the missing Table1.
        if (f == "cusfile.mdb" || f == "detail.mdb") {
            EXPECT_NE(line.find("sound (it has no table Table1, where the program looks for its data)"),
                      std::string::npos)
                << line;
        }
    }
    EXPECT_NE(lineOf(k.out, "cusfile.mdb").find("Order Details 2155 rows"), std::string::npos) << k.out;

    // The program's recovery pass runs over the converted store.
    std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen VELMORA_DRIVE_M=" +
                      quote(dest().string()) + " ";
    // The program runs with no display variables, Qt's offscreen platform, and drive M pointed at
    // dest; 2>&1 folds its error output into the pipe.
    std::string cmd = env + quote(std::string(VELMORA_BIN_DIR) + "/velmora") + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string pass;
    char buf[4096];
    // Reads until end of file, so the whole output is captured before the exit status is taken.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) pass.append(buf, n);
    // pclose returns a wait status, decoded with WIFEXITED and WEXITSTATUS.
    int st = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << pass;
    size_t done = 0;
    // Each search restarts one character after the last find, so each " - Done." is counted once;
    // twelve are expected, as many as there are databases in kTwelve.
    for (size_t at = pass.find(" - Done."); at != std::string::npos; at = pass.find(" - Done.", at + 1)) ++done;
    EXPECT_EQ(done, 12u) << pass;
    // After the recovery pass, Order Details still has all 2155 rows.
    EXPECT_EQ(rowsOf("cusfile.mdb")["Order Details"], 2155);
}

// A truncated Jet file and a text file under database names: reported with
// the reader's reason, nothing written for them, the rest converted; a rerun
// with --replace once they are mended completes the store.
TEST_F(Import, DamagedAndForeignFilesAreReportedAndTheRestConverted) {
    REQUIRE_JET_FIXTURES();
    std::string nwind = readBytes(jetFixtures() / "nwind.mdb");
    struct Damage {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    // Each damaged file with the phrase its report must contain: nwind cut to 1500000 bytes, cut
    // to 100000 bytes, a comma-separated text file, and an empty file.
    const Damage damaged[] = {
        {"cusfile.mdb", nwind.substr(0, 1500000), "the reader kept reporting errors"},  // half the pages gone
        {"stock.mdb", nwind.substr(0, 100000), "cannot be read"},                      // the tables' definitions gone
        {"detail.mdb", "account,balance\r\n10001,12.50\r\n", "does not recognise it as a Jet database"},
        {"trans.mdb", "", "cannot read its catalog"},
    };
    for (const auto& d : damaged) putSourceBytes(d.file, d.bytes);
    // An intact file among the damaged ones, to show the rest are still converted.
    putSource("comment.mdb", jetFixtures() / "DateTestDatabase.mdb");
    // Cut further in than cusfile's copy, so this one converts in part instead of failing.
    putSourceBytes("invoice.mdb", nwind.substr(0, 1600000));  // only the last table's later pages gone

    Result r = run({"import", src().string(), dest().string()});
    // Exit status 1 as soon as any file is not converted, even though others were written.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const auto& d : damaged) {
        EXPECT_NE(lineOf(r.out, d.file).find("NOT CONVERTED"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(d.reason), std::string::npos) << d.file << "\n" << r.out;
        // A file that was not converted leaves nothing under its name in dest.
        EXPECT_FALSE(fs::exists(dest() / d.file)) << d.file;
    }
    EXPECT_NE(lineOf(r.out, "comment.mdb").find("converted: DateTest 6 read/6 written"), std::string::npos) << r.out;
    EXPECT_EQ(rowsOf("comment.mdb")["DateTest"], 6);
    // Read in part: the rows the reader gave are there, and the report says
    // which table lacks how many.
    EXPECT_NE(lineOf(r.out, "invoice.mdb").find("INCOMPLETE: Order Details 2155 read/2155 written"), std::string::npos)
        << r.out;
    // The partly read table is named in the report.
    EXPECT_NE(r.out.find("table Umsätze: the reader delivered"), std::string::npos) << r.out;
    auto partial = rowsOf("invoice.mdb");
    EXPECT_EQ(partial["Orders"], 830);
    // Fewer than 830 rows, because only the rows before the cut could be read.
    EXPECT_LT(partial["Umsätze"], 830);
    EXPECT_NE(r.out.find("--replace"), std::string::npos);
    // No file left with ".import-tmp" in its name.
    for (auto& e : fs::directory_iterator(dest()))
        EXPECT_EQ(e.path().filename().string().find(".import-tmp"), std::string::npos) << e.path();

    // Mended sources: a plain rerun refuses (the earlier files are there) and
    // points to --replace, which then completes the store.
    for (const char* f : {"cusfile.mdb", "stock.mdb", "invoice.mdb"}) putSource(f, jetFixtures() / "nwind.mdb");
    // Removed from the source, so on the rerun these become empty databases.
    for (const char* f : {"detail.mdb", "trans.mdb"}) fs::remove(src() / f);
    // Without --replace, the files from the first run make the import refuse.
    Result again = run({"import", src().string(), dest().string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("--replace"), std::string::npos) << again.err;
    Result replaced = run({"import", src().string(), dest().string(), "--replace"});
    EXPECT_EQ(replaced.status, 0) << replaced.out << replaced.err;
    EXPECT_EQ(rowsOf("cusfile.mdb")["Orders"], 830);
    EXPECT_EQ(rowsOf("invoice.mdb")["Umsätze"], 830);
    // A name absent from the source is created with one empty Table1.
    EXPECT_EQ(rowsOf("detail.mdb")["Table1"], 0);  // no longer in the source: created empty
    EXPECT_FALSE(fs::exists(dest() / ".velmora-import"));
}

// A folder made by create already holds a store; import must refuse it with or without --replace
// and leave every byte as it was.
TEST_F(Import, RefusesADirectoryHoldingAStoreAndChangesNothing) {
    REQUIRE_JET_FIXTURES();
    putSource("cusfile.mdb", jetFixtures() / "nwind.mdb");
    ASSERT_EQ(run({"create", dest().string()}).status, 0);
    auto before = snapshot(dest());
    // Tries both ways; --replace does not override this refusal.
    for (bool replace : {false, true}) {
        std::vector<std::string> args = {"import", src().string(), dest().string()};
        if (replace) args.push_back("--replace");
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("refusing"), std::string::npos) << r.err;
        // The refusal names what it found in dest: a database and the settings file WSPEC.DAT.
        EXPECT_NE(r.err.find("cusfile.mdb"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("WSPEC.DAT"), std::string::npos) << r.err;
        // Compares the folder's whole content with the snapshot taken before.
        EXPECT_EQ(snapshot(dest()), before);
    }
    // A source without any of the twelve is refused before anything is made.
    fs::create_directories(root_ / "empty-src");
    // The destination does not exist yet; the refusal must come before it is created.
    Result none = run({"import", (root_ / "empty-src").string(), (root_ / "new").string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("none of the twelve"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(root_ / "new"));
}

// SIGKILL at moments spread over a whole import: each database of the store
// is either missing or whole, nothing appears after the import died, and a
// rerun with --replace completes the store.
TEST_F(Import, KillAtAnyMomentLeavesOnlyWholeFiles) {
    REQUIRE_JET_FIXTURES();
    // Five copies of nwind under five of the twelve names; the other seven are created empty by
    // the import.
    const std::vector<std::string> copies = {"cusfile.mdb", "detail.mdb", "comment.mdb", "stock.mdb", "trans.mdb"};
    for (const auto& f : copies) putSource(f, jetFixtures() / "nwind.mdb");
    // Row count of every table of nwind, which each copy must show whenever it is present.
    const std::map<std::string, long long> nwindRows = {
        {"Order Details", 2155}, {"Orders", 830},    {"Products", 77},  {"Shippers", 3},     {"Categories", 8},
        {"Customers", 91},       {"Employees", 9},   {"Suppliers", 29}, {"Umsätze", 830}};

    // One uninterrupted import is timed so the kill moments below can be spread across its length.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run({"import", src().string(), dest().string()}).status, 0);
    auto whole = std::chrono::steady_clock::now() - started;
    // Cleared so each killed run starts from an empty destination.
    fs::remove_all(dest());

    std::string tool = std::string(VELMORA_BIN_DIR) + "/velmora-store";
    // Kill moments at k/7 of the full run for k from 1 to 6; a run of 7 s is killed after 1, 2, …,
    // 6 s.
    for (int k = 1; k <= 6; ++k) {
        auto at = whole * k / 7;
        SCOPED_TRACE("killed after " + std::to_string(std::chrono::duration<double>(at).count()) + " s");
        // The child sends its output to /dev/null and execs the tool; if exec fails, _exit(127)
        // leaves without running the test process's exit handlers or flushing its copied buffers.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(tool.c_str(), tool.c_str(), "import", src().c_str(), dest().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // waitpid after SIGKILL reaps the child, so no process of the import remains when the
        // folder is examined.
        std::this_thread::sleep_for(at);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Killed before the destination was made: nothing to check.
        if (!fs::exists(dest())) continue;
        auto names = [&] {
            std::set<std::string> s;
            for (auto& e : fs::directory_iterator(dest())) s.insert(e.path().filename().string());
            return s;
        };
        auto left = names();
        // The listing is taken again after 300 ms; any new name would show that something still
        // wrote after the import died.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(names(), left) << "a file appeared after the import was killed";
        // Every database present must be whole: copies must show all of nwind's rows, and the
        // others exactly one empty Table1.
        for (const auto& f : kTwelve) {
            if (!fs::exists(dest() / f)) continue;
            auto rows = rowsOf(f);
            if (std::find(copies.begin(), copies.end(), f) != copies.end()) EXPECT_EQ(rows, nwindRows) << f;
            else EXPECT_EQ(rows, (std::map<std::string, long long>{{"Table1", 0}})) << f;
        }
        // No marker file but Wextradata.old present is taken as a completed import: all twelve
        // must exist, and this round ends without a rerun.
        if (!fs::exists(dest() / ".velmora-import") && fs::exists(dest() / "Wextradata.old")) {
            // Killed after it completed: the store is whole and a rerun is refused.
            for (const auto& f : kTwelve) EXPECT_TRUE(fs::exists(dest() / f)) << f;
            fs::remove_all(dest());
            continue;
        }
        // Otherwise a rerun with --replace must finish the store from whatever the kill left.
        Result rerun = run({"import", src().string(), dest().string(), "--replace"});
        EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
        for (const auto& f : copies) EXPECT_EQ(rowsOf(f), nwindRows) << f;
        fs::remove_all(dest());
    }
}

// ---- the conversion rules, on a Jet file made up in memory

class MadeUpJet final : public jet::JetFile {
public:
    // tables gives each table's definition, and data holds each table's rows by name.
    std::vector<jet::JetTable> tables;
    std::map<std::string, std::vector<std::vector<jet::JetValue>>> data;

    int version() const override { return 4; }
    std::vector<std::string> tableNames() const override {
        std::vector<std::string> n;
        for (auto& t : tables) n.push_back(t.name);
        return n;
    }
    // Returns a copy of the named definition; an unknown name throws JetError.
    jet::JetTable table(const std::string& name) override {
        for (auto& t : tables)
            if (t.name == name) return t;
        throw jet::JetError("no table " + name);
    }
    // Hands out one table's rows in order, one per next call.
    class Rows final : public jet::JetFile::Rows {
    public:
        explicit Rows(const std::vector<std::vector<jet::JetValue>>& r) : rows_(r) {}
        // Copies the next row into the caller's vector; returns false once all rows have been
        // given.
        bool next(std::vector<jet::JetValue>& row) override {
            if (at_ >= rows_.size()) return false;
            row = rows_[at_++];
            return true;
        }

    private:
        // A reference into MadeUpJet::data, so a Rows object must not outlive the file it came
        // from.
        const std::vector<std::vector<jet::JetValue>>& rows_;
        size_t at_ = 0;
    };
    std::unique_ptr<jet::JetFile::Rows> rows(const std::string& name) override {
        // operator[] creates an empty entry for an unknown name, so such a table yields no rows
        // instead of an error.
        return std::make_unique<Rows>(data[name]);
    }
};

// Builders for one JetValue of each kind; each fills the slot its kind uses and leaves the others
// zero or empty.
jet::JetValue whole(int64_t v) { return {jet::JetValue::Kind::Integer, v, 0, {}, {}}; }
jet::JetValue text(std::string t) { return {jet::JetValue::Kind::Text, 0, 0, std::move(t), {}}; }
jet::JetValue money(int64_t tenThousandths) { return {jet::JetValue::Kind::Money, tenThousandths, 0, {}, {}}; }
jet::JetValue date(double days) { return {jet::JetValue::Kind::Date, 0, days, {}, {}}; }

// True when some single line contains every one of the parts, not when the parts are spread across
// lines.
bool anyHolds(const std::vector<std::string>& lines, std::initializer_list<const char*> parts) {
    for (const auto& l : lines) {
        bool all = true;
        for (const char* p : parts) all = all && l.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// Rows breaking a unique index (also by letter case, also a repeated auto
// number) are set apart; dates the date columns cannot hold and values the
// reader could not read are left empty and listed; characters beyond
// Windows-1252 are carried and listed; rows the reader never delivered count.
TEST_F(Import, SetsApartConflictsAndListsWhatItCouldNotCarry) {
    MadeUpJet file;
    jet::JetTable t;
    t.name = "Table1";
    // id is an auto number (the fourth field, as in col's argument order below); the other columns
    // are plain.
    t.columns = {{"id", static_cast<int>(jet::JetType::Long), 4, true, false, ""},
                 {"contract", static_cast<int>(jet::JetType::Text), 20, false, false, ""},
                 {"name", static_cast<int>(jet::JetType::Text), 80, false, false, ""},
                 {"due", static_cast<int>(jet::JetType::DateTime), 8, false, false, ""},
                 {"amount", static_cast<int>(jet::JetType::Currency), 8, false, false, ""}};
    t.indexes = {{"PrimaryKey", {"id"}, {false}, true, true, false}, {"contract", {"contract"}, {false}, true, false, false}};
    // One more row is declared than the data holds, which must be reported as a row the reader
    // never delivered.
    t.declaredRows = 6;
    file.tables.push_back(t);
    // An empty text carrying a problem stands for a value the reader could not read.
    jet::JetValue unreadable = text("");
    unreadable.problem = "its long value reads as 3 of 5 bytes";
    // Traced: row 1 stays; row 2 repeats A1 and row 3 repeats it in lower case, so both go apart;
    // row 4 repeats auto number 1 and goes apart; row 5 stays. Two written, three set apart.
    file.data["Table1"] = {
        {whole(1), text("A1"), text("Smith"), date(38353.75), money(125000)},
        {whole(2), text("A1"), text("Łukasz"), date(2958466), money(1)},        // contract repeated; year 10000
        {whole(3), text("a1"), text("Jones"), date(38353), money(-35)},        // the same contract in lower case
        {whole(1), text("B2"), text("Brown"), date(-657435), money(7)},        // auto number repeated; year 99
        {whole(5), text("C3"), unreadable, date(-1.25), money(922337203685477580)},
    };
    fs::create_directories(dest());
    auto& e = engine(dest());
    // Converts the made-up file straight into the engine, with nullptr as its last argument.
    importing::FileOutcome o = importing::convertJet(file, e, "M:\\cusfile.mdb", nullptr);

    ASSERT_TRUE(o.converted);
    ASSERT_EQ(o.tables.size(), 1u);
    // Read counts rows delivered, 5, which equals written plus set apart: 2 + 3.
    EXPECT_EQ(o.tables[0].read, 5);
    EXPECT_EQ(o.tables[0].written, 2);
    EXPECT_EQ(o.tables[0].setApart, 3);
    EXPECT_TRUE(anyHolds(o.notes, {"2 rows of table Table1 broke the unique index on \"contract\"", "Table1_conflicts"}))
        << ::testing::PrintToString(o.notes);
    EXPECT_TRUE(anyHolds(o.notes, {"1 rows of table Table1 repeat an auto number", "Table1_conflicts"}))
        << ::testing::PrintToString(o.notes);
    // The Ł of row 2 is carried and listed among the notes, not among the problems.
    EXPECT_TRUE(anyHolds(o.notes, {"Table1, id 2, column name", "Ł"})) << ::testing::PrintToString(o.notes);
    EXPECT_TRUE(anyHolds(o.problems, {"Table1, id 2, column due", "outside"})) << ::testing::PrintToString(o.problems);
    // The "id 1" here is Brown's row, the one whose due date falls in year 99.
    EXPECT_TRUE(anyHolds(o.problems, {"Table1, id 1, column due", "outside"})) << ::testing::PrintToString(o.problems);
    EXPECT_TRUE(anyHolds(o.problems, {"Table1, id 5, column name", "3 of 5 bytes"}));
    EXPECT_TRUE(anyHolds(o.problems, {"delivered 5 of the 6 rows"}));

    auto db = e.open("M:\\cusfile.mdb");
    auto rs = db->openTable("Table1");
    rs->moveFirst();
    // 38353 days after 12/30/1899 is 01/01/2005, and 0.75 of a day is 18:00.
    EXPECT_EQ(rs->field("due"), Value("01/01/2005 18:00:00"));
    EXPECT_EQ(rs->field("amount"), Value(Money::fromTenThousandths(125000)));
    rs->moveNext();
    // The second stored row is id 5, because ids 2, 3 and the repeated 1 went to Table1_conflicts.
    EXPECT_EQ(rs->field("id"), Value(static_cast<int64_t>(5)));
    EXPECT_EQ(rs->field("due"), Value("12/29/1899 06:00:00"));  // Jet's -1.25: the time runs forward from the day
    // The unreadable value is stored as null.
    EXPECT_TRUE(rs->field("name").isNull());
    // A value near the 64-bit limit passes through exactly, with no rounding.
    EXPECT_EQ(rs->field("amount"), Value(Money::fromTenThousandths(922337203685477580)));
    auto apart = db->openTable("Table1_conflicts");
    std::vector<std::string> kept;
    for (apart->moveFirst(); !apart->eof(); apart->moveNext())
        kept.push_back(apart->field("id").toText() + " " + apart->field("contract").text() + " " +
                       apart->field("name").text() + " " + (apart->field("due").isNull() ? "-" : "due"));
    // Brown's and Łukasz's dates fall outside what the date column holds, so they are stored empty
    // in the conflicts table too; Jones's date is kept.
    EXPECT_EQ(kept, (std::vector<std::string>{"1 B2 Brown -", "2 A1 Łukasz -", "3 a1 Jones due"}));
    EXPECT_EQ(rs->recordCount(), 2);
    // The contract index exists over the remaining rows, and seeking "c3" finds C3 without regard
    // to letter case.
    rs->setIndex("contract");  // made, unique, over the rows that stayed
    rs->seek(platform::SeekOp::Equal, {Value("c3")});
    EXPECT_FALSE(rs->noMatch());
}

// The type mapping, through the engine: what a column of each Jet type
// becomes, read back from the file, and what is said about it.
TEST_F(Import, MapsEachJetTypeWidthAndDefault) {
    using JT = jet::JetType;
    // One column mapping: the Jet column and file version in, then the expected engine type, size,
    // default read back and note fragment.
    struct Case {
        jet::JetColumn jet;
        int version;
        ColumnType type;
        int size;
        Value readBack;        // the default as the engine reads it back
        const char* noteSays;  // "" when nothing is said
    };
    // Builds a column named "c" with no default and no auto number unless these are given.
    auto col = [](JT t, int size, const char* def = "", bool autoNumber = false) {
        return jet::JetColumn{"c", static_cast<int>(t), size, autoNumber, false, def};
    };
    // Traced cases: a Jet 4 text of 20 bytes becomes 10 characters and a Jet 3 one stays 20;
    // "\"N\"" loses its quotes; "TOO LONG" cannot fit in 2 characters, so no default is set;
    // "=12.3456" becomes 123456 ten-thousandths; type code 0x42, that is 66, is unknown and
    // becomes Binary.
    const Case cases[] = {
        {col(JT::Text, 20), 4, ColumnType::Text, 10, Value(), ""},  // Jet 4: two bytes a character
        {col(JT::Text, 20), 3, ColumnType::Text, 20, Value(), ""},
        {col(JT::Text, 10, "\"N\""), 3, ColumnType::Text, 10, Value("N"), ""},
        {col(JT::Text, 2, "\"TOO LONG\""), 3, ColumnType::Text, 2, Value(), "is not carried"},
        {col(JT::Memo, 0), 4, ColumnType::Memo, 0, Value(), ""},
        {col(JT::Byte, 1, "7"), 4, ColumnType::Byte, 0, Value(static_cast<int64_t>(7)), ""},
        {col(JT::Integer, 2, "0"), 4, ColumnType::Integer, 0, Value(static_cast<int64_t>(0)), ""},
        {col(JT::Long, 4), 4, ColumnType::Long, 0, Value(), ""},
        {col(JT::Long, 4, "", true), 4, ColumnType::Counter, 0, Value(), ""},
        {col(JT::Single, 4, "0.5"), 4, ColumnType::Single, 0, Value(0.5), ""},
        {col(JT::Double, 8), 4, ColumnType::Double, 0, Value(), ""},
        {col(JT::Currency, 8, "=12.3456"), 4, ColumnType::Currency, 0, Value(Money::fromTenThousandths(123456)), ""},
        {col(JT::DateTime, 8, "#1/2/2005#"), 4, ColumnType::DateTime, 0, Value("01/02/2005"), ""},
        {col(JT::DateTime, 8, "=Date()"), 4, ColumnType::DateTime, 0, Value(), "=Date() of column c is not carried"},
        {col(JT::Boolean, 0, "=Yes"), 4, ColumnType::YesNo, 0, Value(true), ""},
        {col(JT::Boolean, 0), 4, ColumnType::YesNo, 0, Value(false), ""},  // Jet's yes/no is never empty
        {col(JT::Ole, 0), 4, ColumnType::Binary, 0, Value(), ""},
        {col(JT::Binary, 16), 4, ColumnType::Binary, 16, Value(), ""},
        {col(JT::Guid, 16), 4, ColumnType::Binary, 16, Value(), "replication ID"},
        {col(JT::Numeric, 17), 4, ColumnType::Binary, 17, Value(), "decimal"},
        {jet::JetColumn{"c", 0x42, 8, false, false, ""}, 4, ColumnType::Binary, 0, Value(), "does not know (code 66)"},
    };
    fs::create_directories(dest());
    auto& e = engine(dest());
    auto db = e.create("M:\\types.mdb");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // mapColumn returns the engine's column definition together with notes on anything it
        // could not carry.
        auto m = importing::mapColumn(c.jet, c.version);
        platform::TableDef t;
        // Each case gets its own table, t0, t1 and so on, because n is incremented here.
        t.name = "t" + std::to_string(n++);
        t.columns = {m.def};
        db->createTable(t);
        platform::TableDef back = db->tableDefinition(t.name);
        EXPECT_EQ(back.columns[0].type, c.type);
        // Size is compared only for Text and Binary.
        if (c.type == ColumnType::Text || c.type == ColumnType::Binary) {
            EXPECT_EQ(back.columns[0].size, c.size);
        }
        auto rs = db->openTable(t.name);
        // A new record shows the column's default before any value is set; cancelUpdate discards
        // it so nothing is stored.
        rs->addNew();
        EXPECT_EQ(rs->field("c"), c.readBack);
        rs->cancelUpdate();
        // An empty expected fragment means mapColumn must add no note at all.
        if (*c.noteSays) EXPECT_TRUE(anyHolds(m.notes, {c.noteSays})) << ::testing::PrintToString(m.notes);
        else EXPECT_TRUE(m.notes.empty()) << ::testing::PrintToString(m.notes);
    }
}

TEST(ImportRules, JetDatesToTheSecondWithinWhatDateColumnsHold) {
    struct Case {
        double days;
        const char* shown;  // "" when outside
    };
    // Traced: 1.5 is the next day at noon; -1.25 is day -1 plus a quarter day forward;
    // 38353.99999999 rounds to the next midnight; 0.6 s rounds to 1 s; 0.00002 of a day is 1.728
    // s, so 2958465.99998 shows 23:59:58. Years 100 to 9999 are held; NaN and 1e300 are not.
    const Case cases[] = {
        {0, "12/30/1899"},
        {1.5, "12/31/1899 12:00:00"},
        {-1.25, "12/29/1899 06:00:00"},
        {-0.5, "12/30/1899 12:00:00"},
        {38353.99999999, "01/02/2005"},  // a hair before midnight: the next day at 00:00:00
        {38353 + 1.0 / 86400 * 0.6, "01/01/2005 00:00:01"},
        {2958465.99998, "12/31/9999 23:59:58"},
        {-657434, "01/01/0100"},
        {2958466, ""},   // 01/01/10000
        {-657435, ""},   // 12/31/0099
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {1e300, ""},
    };
    // Midnight values are shown without a time, as in the first case.
    platform::Locale l("MM/dd/yyyy");
    for (const auto& c : cases) {
        // An empty result means the day count falls outside what a date column holds.
        auto d = importing::jetDate(c.days);
        EXPECT_EQ(d ? l.shortDate(*d) : "", c.shown) << c.days;
    }
}

TEST(ImportRules, CharactersWindows1252CannotHold) {
    // í is in Windows-1252, so nothing is listed.
    EXPECT_EQ(importing::outsideWindows1252("Carrera 52 con Ave. Bolívar #65-98"), "");
    EXPECT_EQ(importing::outsideWindows1252("Umsätze – 12 € «ok»"), "");  // all in the code page
    // Each character not in Windows-1252 is listed once, in the order first seen: Ł and ź repeat
    // but appear once, and ó is in the code page so it is left out.
    EXPECT_EQ(importing::outsideWindows1252("Łódź Łódź 東京"), "Łź東京");
}

}  // namespace
