/*
 * Converts one Jet file into a new engine database and gathers everything worth reporting into one
 * FileOutcome, which the Converter fills by reference. The Converter first plans each table: it
 * maps the columns, keeps the indexes and picks the columns that name a row in messages. It then
 * renames reserved tables and clashing index names within one shared name space. Only after all
 * planning succeeds does it create the database. For each table it creates the table without
 * indexes, copies the rows in one transaction, then builds the indexes. A JetError while reading
 * the structure becomes a problem and leaves `converted` false, with no database created.
 */
#include "tools/store/import_convert.h"

#include <set>

#include "platform/codepage.h"
#include "platform/engine/failures.h"
#include "platform/engine/transaction.h"
#include "platform/failure.h"
#include "platform/numbers.h"
#include "tools/store/import_jet.h"
#include "tools/store/import_mapping.h"

namespace storetool::importing {

using platform::ColumnType;
using platform::Value;

namespace {

// A progress call is made after every 1000th row read (1000, 2000, …), plus one final call per
// table after its commit.
constexpr long long kProgressEvery = 1000;

// Names the engine keeps for itself.
bool reservedTableName(const std::string& name) {
    // The name is lower-cased first, so "SQLite_Seq" matches too; rfind with position 0 is a
    // prefix test.
    std::string n = platform::asciiLower(name);
    return n.rfind("sqlite_", 0) == 0 || n.rfind("velmora_", 0) == 0;
}

// Compares names without regard to case, so "Orders" and "ORDERS" count as one name.
struct NameSet {
    std::set<std::string> lower;
    bool taken(const std::string& n) const { return lower.count(platform::asciiLower(n)) > 0; }
    void take(const std::string& n) { lower.insert(platform::asciiLower(n)); }
    // `wanted`, or `prefix` + "_" + `wanted` with a number when that is taken too.
    std::string claim(const std::string& wanted, const std::string& prefix) {
        std::string n = wanted;
        // With "PrimaryKey" taken, claim("PrimaryKey", "Orders") gives "Orders_PrimaryKey"; if
        // that is taken as well, "Orders_PrimaryKey_2", then "_3", and so on.
        for (int k = 1; taken(n); ++k) n = prefix + "_" + wanted + (k > 1 ? "_" + std::to_string(k) : "");
        take(n);
        return n;
    }
};

// One Jet table as it will be written.
struct Plan {
    jet::JetTable jet;
    platform::TableDef def;
    std::vector<size_t> keyColumns;  // what names a row in the report
};

// Money is stored in ten-thousandths, so 12345 is shown as 1.2345 units. A date that jetDate
// cannot convert is shown as its raw number.
std::string shownValue(const jet::JetValue& v) {
    using K = jet::JetValue::Kind;
    switch (v.kind) {
        case K::Null: return "(no value)";
        case K::Boolean: return v.integer ? "Yes" : "No";
        case K::Integer: return std::to_string(v.integer);
        case K::Money: return platform::moneyText(platform::Money::fromTenThousandths(v.integer));
        case K::Single:
        case K::Double: return platform::numberText(v.real);
        case K::Date: {
            auto d = jetDate(v.real);
            return d ? platform::Locale("MM/dd/yyyy").shortDate(*d) : platform::numberText(v.real);
        }
        case K::Text: return "\"" + v.data + "\"";
        case K::Bytes: return std::to_string(v.data.size()) + " bytes";
    }
    return {};
}

// The row is named by its key values, for example `ID 42, Code "AB"`. With no key it is named by
// its read ordinal, which starts at 1 because t.read is incremented before this is called.
std::string rowName(const Plan& p, const std::vector<jet::JetValue>& row, long long ordinal) {
    if (p.keyColumns.empty()) return "row " + std::to_string(ordinal);
    std::string s;
    for (size_t k : p.keyColumns) s += (s.empty() ? "" : ", ") + p.jet.columns[k].name + " " + shownValue(row[k]);
    return s;
}

class Converter {
public:
    Converter(platform::Engine& engine, const Progress& progress, FileOutcome& out)
        : engine_(engine), progress_(progress), out_(out) {}

    void run(jet::JetFile& file, const std::string& programPath) {
        std::vector<Plan> plans;
        try {
            version_ = file.version();
            for (const auto& name : file.tableNames()) plans.push_back(plan(file.table(name)));
        } catch (const jet::JetError& e) {
            out_.problems.push_back(e.what());
            return;
        }
        // relationships_ is counted by plan(), so it is complete only once every table has been
        // planned.
        if (relationships_)
            out_.notes.push_back(std::to_string(relationships_) +
                                 " relationship entries between tables are not carried; the engine keeps none");
        nameEverything(plans);
        auto db = engine_.createUnsynced(programPath);
        // Set as soon as the database exists: later row or index problems make the conversion
        // incomplete, but it still counts as converted.
        out_.converted = true;
        bool hasTable1 = false;
        for (auto& p : plans) {
            hasTable1 = hasTable1 || platform::equalsNoCase(p.def.name, "Table1");
            // The indexes are made once the rows are in: sorted at once rather
            // than grown row by row, with the rows breaking a unique one set
            // apart as a repair does.
            platform::TableDef bare = p.def;
            bare.indexes.clear();
            db->createTable(bare);
            // copyRows counts every row accepted before the indexes exist as written. The rows
            // that createIndexes then moves out are shifted to setApart. For example, 100 written
            // with 3 moved becomes 97 written and 3 set apart.
            TableOutcome t = copyRows(file, *db, p);
            long long moved = db->createIndexes(p.def.name, p.def.indexes, out_.notes);
            t.written -= moved;
            t.setApart += moved;
            out_.indexes += static_cast<int>(p.def.indexes.size());
            out_.tables.push_back(t);
        }
        db->close();
        if (!hasTable1)
            out_.notes.push_back("it has no table Table1, where the program looks for its data");
    }

private:
    // keyIndex points into t.indexes, so the key columns must be resolved before t is moved into
    // p.jet at the end.
    Plan plan(jet::JetTable t) {
        Plan p;
        p.def.name = t.name;
        for (const auto& c : t.columns) {
            MappedColumn m = mapColumn(c, version_);
            for (auto& n : m.notes) out_.notes.push_back("table " + t.name + ": " + n);
            p.def.columns.push_back(std::move(m.def));
        }
        const jet::JetIndex* keyIndex = nullptr;
        for (const auto& ix : t.indexes) {
            // Relationship entries and indexes without columns are only counted; no index is made
            // for them.
            if (ix.relationship || ix.columns.empty()) {
                ++relationships_;
                continue;
            }
            platform::IndexDef d{ix.name, ix.columns, ix.unique};
            for (size_t k = 0; k < ix.columns.size(); ++k)
                if (ix.descending[k])
                    out_.notes.push_back("table " + t.name + ": index " + ix.name + " orders column " +
                                         ix.columns[k] + " descending; the engine's indexes order ascending");
            // The first unique index is chosen, but a primary key replaces it when the current
            // choice is not one. A key name matching no column adds nothing to keyColumns.
            if (ix.unique && (!keyIndex || (ix.primaryKey && !keyIndex->primaryKey))) keyIndex = &ix;
            p.def.indexes.push_back(std::move(d));
        }
        if (keyIndex)
            for (const auto& col : keyIndex->columns)
                for (size_t i = 0; i < t.columns.size(); ++i)
                    if (platform::equalsNoCase(t.columns[i].name, col)) p.keyColumns.push_back(i);
        p.jet = std::move(t);
        return p;
    }

    // Table and index names share one name space in a file; Table1's indexes
    // keep their names first, since the program chooses them by name.
    void nameEverything(std::vector<Plan>& plans) {
        // Table names are claimed before any index name, so an index can never take a table's
        // name. Reserved names are left out here because those tables are renamed next.
        NameSet names;
        for (auto& p : plans)
            if (!reservedTableName(p.def.name)) names.take(p.def.name);
        for (auto& p : plans)
            if (reservedTableName(p.def.name)) {
                std::string was = p.def.name;
                // For example, "sqlite_stat1" becomes "jet_sqlite_stat1", or
                // "jet_jet_sqlite_stat1" if that name is already taken.
                p.def.name = names.claim("jet_" + was, "jet");
                out_.notes.push_back("table " + was + " is kept as " + p.def.name +
                                     " (the engine keeps such names for itself)");
            }
        std::vector<Plan*> order;
        for (auto& p : plans)
            if (platform::equalsNoCase(p.def.name, "Table1")) order.insert(order.begin(), &p);
            else order.push_back(&p);
        std::string renamed;
        for (Plan* p : order)
            for (auto& ix : p->def.indexes) {
                std::string was = ix.name;
                ix.name = names.claim(was, p->def.name);
                // Only the names that had to change are listed in the note.
                if (ix.name == was) continue;
                renamed += (renamed.empty() ? "" : ", ") + ix.name;
            }
        if (!renamed.empty())
            out_.notes.push_back("index names are kept once per file, so these have their table's name in front: " +
                                 renamed);
    }

    TableOutcome copyRows(jet::JetFile& file, platform::Database& db, const Plan& p) {
        TableOutcome t;
        t.name = p.def.name;
        t.declared = p.jet.declaredRows;
        auto rs = db.openTable(p.def.name);
        std::unique_ptr<platform::Recordset> conflicts;
        long long repeated = 0;
        std::vector<jet::JetValue> row;
        std::vector<Value> values(p.def.columns.size());
        // One transaction covers the table's rows. It is committed below even after a reader
        // error, so the rows read before the damage are kept.
        platform::Transaction writing(db);
        try {
            auto rows = file.rows(p.jet.name);
            while (rows->next(row)) {
                ++t.read;
                std::string key;
                // The row's name is built only when a note or problem needs it, and then at most
                // once per row.
                auto name = [&] {
                    if (key.empty()) key = rowName(p, row, t.read);
                    return key;
                };
                for (size_t i = 0; i < values.size(); ++i) {
                    const auto& col = p.def.columns[i];
                    std::string problem = row[i].problem;
                    // A value the reader flagged is not converted and is written as an empty
                    // Value. engineValue may also report a problem of its own through `problem`.
                    values[i] = problem.empty() ? engineValue(row[i], col, problem) : Value();
                    if (!problem.empty())
                        out_.problems.push_back("table " + p.def.name + ", " + name() + ", column " + col.name +
                                                ": " + problem);
                    if (values[i].isText()) {
                        std::string odd = outsideWindows1252(values[i].text());
                        if (!odd.empty())
                            out_.notes.push_back("table " + p.def.name + ", " + name() + ", column " + col.name +
                                                 ": " + odd +
                                                 " cannot be held by the program's single-byte files or fonts "
                                                 "(carried as it is)");
                    }
                }
                if (write(*rs, values)) {
                    ++t.written;
                } else if (lastFailure_ == platform::kDuplicateKey) {  // an auto number given twice: the only key before the indexes
                    // Opened only on the first duplicate. Opening it commits the rows written so
                    // far and begins a new transaction.
                    if (!conflicts) conflicts = openConflicts(db, writing, p.def);
                    if (write(*conflicts, values)) {
                        ++t.setApart;
                        ++repeated;
                    } else {
                        out_.problems.push_back("table " + p.def.name + ", " + name() + ": " + lastText_);
                    }
                } else {
                    out_.problems.push_back("table " + p.def.name + ", " + name() + " could not be written: " +
                                            lastText_);
                }
                if (t.read % kProgressEvery == 0 && progress_) progress_(t.name, t.read, t.declared);
            }
        } catch (const jet::JetError& e) {
            out_.problems.push_back("table " + p.def.name + ": reading stopped after " + std::to_string(t.read) +
                                    " rows: " + e.what());
        }
        writing.commit();
        if (progress_) progress_(t.name, t.read, t.declared);
        // Compares the rows delivered with the declared count, so a reader that stops early
        // without throwing is still reported.
        if (t.read < t.declared)
            out_.problems.push_back("table " + p.def.name + ": the reader delivered " + std::to_string(t.read) +
                                    " of the " + std::to_string(t.declared) +
                                    " rows its definition records; the file is damaged");
        if (repeated)
            out_.notes.push_back(std::to_string(repeated) + " rows of table " + p.def.name +
                                 " repeat an auto number of an earlier row; they are kept in table " +
                                 conflictsName_ + ".");
        return t;
    }

    // Adds one row; false with lastFailure_ set when the engine refuses it.
    bool write(platform::Recordset& rs, const std::vector<Value>& values) {
        try {
            rs.addRow(values);
            return true;
        } catch (const platform::Failure& f) {
            lastFailure_ = f.number();
            lastText_ = f.description();
            return false;
        }
    }

    // The table that takes the rows breaking a unique index: the same columns
    // without indexes (a counter becomes a plain number there, so that a
    // repeated one fits too).
    std::unique_ptr<platform::Recordset> openConflicts(platform::Database& db, platform::Transaction& writing,
                                                       const platform::TableDef& def) {
        platform::TableDef c = def;
        c.indexes.clear();
        // A counter would assign or refuse the repeated number, so it becomes a Long that accepts
        // the stored value.
        for (auto& col : c.columns)
            if (col.type == ColumnType::Counter) col.type = ColumnType::Long;
        std::set<std::string> existing;
        for (auto& n : db.tableNames()) existing.insert(platform::asciiLower(n));
        c.name = def.name + "_conflicts";
        // Tries "Orders_conflicts", then "Orders_conflicts2", "Orders_conflicts3", and so on,
        // until no existing table matches regardless of case.
        for (int k = 2; existing.count(platform::asciiLower(c.name)); ++k)
            c.name = def.name + "_conflicts" + std::to_string(k);
        conflictsName_ = c.name;
        // A table is made outside a transaction: what is written so far is committed first.
        writing.commit();
        db.createTable(c);
        writing.begin();
        return db.openTable(c.name);
    }

    platform::Engine& engine_;
    const Progress& progress_;
    FileOutcome& out_;
    // Overwritten by run() from the file before any column is mapped.
    int version_ = 3;
    int relationships_ = 0;
    int lastFailure_ = 0;
    std::string lastText_;
    std::string conflictsName_;
};

}  // namespace

FileOutcome convertJet(jet::JetFile& file, platform::Engine& engine, const std::string& programPath,
                       const Progress& progress) {
    FileOutcome out;
    // The Converter lives only for this call; all its results are left in `out`.
    Converter(engine, progress, out).run(file, programPath);
    return out;
}

FileOutcome convertJetFile(const std::filesystem::path& source, platform::Engine& engine,
                           const std::string& programPath, const Progress& progress) {
    std::unique_ptr<jet::JetFile> file;
    try {
        // A file that cannot be opened yields one problem, with `converted` false and no tables.
        file = jet::JetFile::open(source);
    } catch (const jet::JetError& e) {
        FileOutcome out;
        out.problems.push_back(e.what());
        return out;
    }
    return convertJet(*file, engine, programPath, progress);
}

}  // namespace storetool::importing
