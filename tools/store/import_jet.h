#pragma once
// Reading a Jet database file through the Jet reader library (libmdb): its
// user tables with their columns and indexes as the file declares them, and
// their rows one at a time with each value as stored (money as its 64-bit
// count of ten-thousandths, dates as the stored day count, texts decoded to
// UTF-8 by the reader, long values and OLE objects whole). The library's
// headers stay inside this file's implementation.
//
// The file is opened read-only and never locked or written.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace storetool::jet {

// The reader could not read the file or a table of it (not a Jet file,
// damaged). what() is the reason.
class JetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Jet's column type codes, as the file stores them.
enum class JetType : int {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numeric = 0x10,
};

struct JetColumn {
    std::string name;
    int type = 0;            // a JetType, or a code the reader does not know
    int size = 0;            // bytes as the file declares them
    bool autoNumber = false;
    bool required = false;
    std::string defaultExpression;  // the DefaultValue property, "" when none
};

struct JetIndex {
    std::string name;
    std::vector<std::string> columns;
    std::vector<bool> descending;  // per key column
    bool unique = false;
    bool primaryKey = false;
    bool relationship = false;  // a foreign-key entry: no index of its own
};

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
    std::vector<JetIndex> indexes;
    long long declaredRows = 0;  // the row count the table's definition records
};

// One value as stored. Which member holds it follows the column's type.
struct JetValue {
    enum class Kind { Null, Boolean, Integer, Money, Single, Double, Date, Text, Bytes };
    Kind kind = Kind::Null;
    int64_t integer = 0;  // Boolean (0/1), Integer, Money (ten-thousandths)
    double real = 0;      // Single, Double, Date (days since 12/30/1899, Jet's way)
    std::string data;     // Text (UTF-8) or Bytes
    // A problem with this value the caller must report (a long value shorter
    // than its header says, characters the reader could not decode).
    std::string problem;
};

class JetFile {
public:
    // Opens `path` read-only. JetError when the reader does not recognise it
    // or cannot read its catalog.
    static std::unique_ptr<JetFile> open(const std::filesystem::path& path);
    virtual ~JetFile() = default;

    virtual int version() const = 0;  // 3 (Jet 3) or 4 (Jet 4 and later)
    // The user tables, in catalog order.
    virtual std::vector<std::string> tableNames() const = 0;
    // JetError when the table's definition cannot be read.
    virtual JetTable table(const std::string& name) = 0;

    // The rows of one table in the file's order. next() fills `row` with one
    // value per column and returns false after the last row.
    class Rows {
    public:
        virtual ~Rows() = default;
        virtual bool next(std::vector<JetValue>& row) = 0;
    };
    virtual std::unique_ptr<Rows> rows(const std::string& table) = 0;
};

}  // namespace storetool::jet
