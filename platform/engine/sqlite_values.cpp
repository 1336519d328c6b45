/*
 * Converts between engine Values and the cells SQLite stores, by column type. Writes go from a
 * Value through storeInto or toStorage, which check range and length and parse text by locale, and
 * then bindCell or bindCellBorrowed put the cell on a statement. Reads go from cellFrom to
 * fromStorage, which reads the stored type as the column's type and turns date serials back into
 * locale text. keyToStorage shares the write path except for text columns. Cell compares member by
 * member, so storeInto sets every member.
 */
#include "platform/engine/sqlite_values.h"

#include <cmath>

#include "platform/codepage.h"
#include "platform/dates.h"
#include "platform/engine/failures.h"
#include "platform/numbers.h"

namespace platform::sqlite_backend {

namespace {

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "café" is 5 bytes but 4
// characters, so a Text column's size limits characters, not bytes.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Cell cellFrom(sqlite3_stmt* s, int col) {
    Cell c;
    c.type = sqlite3_column_type(s, col);
    switch (c.type) {
        case SQLITE_INTEGER: c.i = sqlite3_column_int64(s, col); break;
        case SQLITE_FLOAT: c.d = sqlite3_column_double(s, col); break;
        case SQLITE_NULL: break;
        case SQLITE_BLOB: {
            const void* b = sqlite3_column_blob(s, col);
            // sqlite3_column_blob gives null for a zero-length blob, so the assign then reads zero
            // bytes from an empty literal.
            c.t.assign(b ? static_cast<const char*>(b) : "", static_cast<size_t>(sqlite3_column_bytes(s, col)));
            break;
        }
        // Any other type is read as text. sqlite3_column_bytes is called after
        // sqlite3_column_text, so the length is that of the UTF-8 form.
        default: {
            c.type = SQLITE_TEXT;
            const unsigned char* t = sqlite3_column_text(s, col);
            c.t.assign(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")),
                       static_cast<size_t>(sqlite3_column_bytes(s, col)));
        }
    }
    return c;
}

void bindCell(sq::Stmt& s, int idx, const Cell& c) {
    switch (c.type) {
        case SQLITE_INTEGER: s.bindInt(idx, c.i); break;
        case SQLITE_FLOAT: s.bindDouble(idx, c.d); break;
        case SQLITE_TEXT: s.bindText(idx, c.t); break;
        case SQLITE_BLOB: s.bindBlob(idx, c.t); break;
        default: s.bindNull(idx);
    }
}

// SQLITE_STATIC makes SQLite read c.t's buffer when the statement is stepped instead of copying
// it.
void bindCellBorrowed(sq::Stmt& s, int idx, const Cell& c) {
    sqlite3_stmt* st = s.get();
    switch (c.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(st, idx, c.i); break;
        case SQLITE_FLOAT: sqlite3_bind_double(st, idx, c.d); break;
        case SQLITE_TEXT: sqlite3_bind_text64(st, idx, c.t.data(), c.t.size(), SQLITE_STATIC, SQLITE_UTF8); break;
        case SQLITE_BLOB: sqlite3_bind_blob64(st, idx, c.t.data(), c.t.size(), SQLITE_STATIC); break;
        default: sqlite3_bind_null(st, idx);
    }
}

Cell toStorage(const ColumnDef& c, const Value& v, const Locale& loc) {
    Cell out;
    storeInto(out, c, v, loc);
    return out;
}

void storeInto(Cell& out, const ColumnDef& c, const Value& v, const Locale& loc) {
    // Every member is set, so that cells compare by what they hold; clear()
    // keeps the text's buffer for the next value.
    out.type = SQLITE_NULL;
    out.i = 0;
    out.d = 0;
    out.t.clear();
    // Null is stored as SQL NULL whatever the column type, before any type check.
    if (v.isNull()) return;
    auto number = [&]() -> double {
        if (v.isText()) {
            auto d = readNumber(v.text());
            if (!d) throw conversionError();
            return *d;
        }
        return v.toDouble();
    };
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo: {
            out.type = SQLITE_TEXT;
            if (v.isText()) out.t.assign(v.text());
            else out.t = v.toText();
            // A Text column's size is its limit in characters, or 255 when the size is zero or
            // negative. Memo has no limit.
            if (c.type == ColumnType::Text && utf8Length(out.t) > static_cast<size_t>(c.size > 0 ? c.size : 255))
                throw fieldTooSmall();
            return;
        }
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::Counter: {
            // The number is rounded before the range check, to nearest with ties to even in the
            // default mode. So 255.4 fits a Byte, 255.6 overflows it, and 2.5 stores as 2. Counter
            // shares Long's range.
            double d = std::nearbyint(number());
            double lo = c.type == ColumnType::Byte ? 0 : c.type == ColumnType::Integer ? -32768 : -2147483648.0;
            double hi = c.type == ColumnType::Byte ? 255 : c.type == ColumnType::Integer ? 32767 : 2147483647.0;
            if (d < lo || d > hi) throw numericOverflow();
            out.type = SQLITE_INTEGER;
            out.i = static_cast<long long>(d);
            return;
        }
        case ColumnType::Single: {
            double d = number();
            // Values beyond the largest finite float overflow. Otherwise the value is narrowed to
            // float precision, so what is stored equals what fromStorage hands back.
            if (std::fabs(d) > 3.4028234663852886e38) throw numericOverflow();
            out.type = SQLITE_FLOAT;
            out.d = static_cast<double>(static_cast<float>(d));
            return;
        }
        case ColumnType::Double:
            out.type = SQLITE_FLOAT;
            out.d = number();
            return;
        case ColumnType::Currency: {
            Money m;
            if (v.isText()) {
                auto r = readMoney(v.text());
                if (!r) throw conversionError();
                m = *r;
            } else {
                m = v.toMoney();
            }
            out.type = SQLITE_INTEGER;
            // Money is stored as a whole count of ten-thousandths; fromStorage reads it back with
            // Money::fromTenThousandths.
            out.i = m.tenThousandths();
            return;
        }
        case ColumnType::DateTime: {
            out.type = SQLITE_FLOAT;
            if (v.isText()) {
                auto d = loc.recognise(v.text());
                if (!d) throw conversionError();
                // Date text is recognised by the locale and stored as a serial number. A number is
                // stored as it is given.
                out.d = toSerial(*d);
            } else {
                out.d = v.toDouble();
            }
            return;
        }
        case ColumnType::YesNo: {
            out.type = SQLITE_INTEGER;
            // Yes is stored as -1. The text true, yes or on (in any ASCII case) means yes. Other
            // text is read as a number, and any nonzero value means yes.
            if (v.kind() == Value::Kind::Boolean) out.i = v.boolean() ? -1 : 0;
            else if (v.isText()) {
                std::string t = asciiLower(v.text());
                if (t == "true" || t == "yes" || t == "on") out.i = -1;
                else if (t == "false" || t == "no" || t == "off") out.i = 0;
                else out.i = number() != 0 ? -1 : 0;
            } else out.i = v.toDouble() != 0 ? -1 : 0;
            return;
        }
        case ColumnType::Binary: {
            if (v.kind() != Value::Kind::Binary) throw conversionError();
            const std::string& b = v.bytes().data;
            // A size of zero or less means no byte limit.
            if (c.size > 0 && b.size() > static_cast<size_t>(c.size))
                throw fieldTooSmall();
            out.type = SQLITE_BLOB;
            out.t.assign(b);
            return;
        }
    }
    return;
}

Value fromStorage(const ColumnDef& c, const Cell& stored, const Locale& loc) {
    if (stored.type == SQLITE_NULL) return Value();
    if (c.type == ColumnType::Binary) {
        // A binary column hands back blob or text bytes unchanged.
        if (stored.type == SQLITE_BLOB || stored.type == SQLITE_TEXT)
            return Value(Bytes{stored.t});
    }
    // Bytes in a column of another type read as the text they spell, as
    // before binary columns existed.
    Cell text;
    if (stored.type == SQLITE_BLOB && c.type != ColumnType::Binary) {
        text.type = SQLITE_TEXT;
        text.t = stored.t;
    }
    const Cell& s = text.type == SQLITE_TEXT ? text : stored;
    // num stays 0 for text, but isNum is false then, so no case uses it.
    double num = s.type == SQLITE_INTEGER ? static_cast<double>(s.i) : s.type == SQLITE_FLOAT ? s.d : 0;
    bool isNum = s.type != SQLITE_TEXT;
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (s.type == SQLITE_TEXT) return Value(s.t);
            // A number in a text column comes back as its text: integers through to_string, floats
            // through numberText.
            return Value(s.type == SQLITE_INTEGER ? std::to_string(s.i) : numberText(s.d));
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::Counter:
            if (s.type == SQLITE_INTEGER) return Value(static_cast<int64_t>(s.i));
            // A float in a whole-number column rounds half away from zero, so 2.5 reads as 3.
            if (isNum) return Value(static_cast<int64_t>(std::llround(num)));
            return Value(s.t);
        case ColumnType::Single:
            if (isNum) return Value(static_cast<double>(static_cast<float>(num)));
            return Value(s.t);
        case ColumnType::Double:
            if (isNum) return Value(num);
            return Value(s.t);
        case ColumnType::Currency:
            if (s.type == SQLITE_INTEGER) return Value(Money::fromTenThousandths(s.i));
            // A float in a currency column is also taken as ten-thousandths, so 123400.0 reads as
            // 12.34.
            if (isNum) return Value(Money::fromDouble(num / 10000.0));
            return Value(s.t);
        case ColumnType::DateTime:
            // Only numbers are read as dates. Text stored in a date column is returned as it is.
            if (isNum) return Value(loc.shortDate(fromSerial(num)));
            return Value(s.t);
        case ColumnType::YesNo:
            // Any nonzero number reads as yes, so both -1 and 1 give True.
            if (isNum) return Value(num != 0);
            return Value(s.t);
        case ColumnType::Binary:  // a number stored by other means
            return Value(s.type == SQLITE_INTEGER ? std::to_string(s.i) : numberText(s.d));
    }
    return Value();
}

Cell keyToStorage(const ColumnDef& c, const Value& v, const Locale& loc) {
    // Text keys skip storeInto's length check, and a non-text key is converted with toText, so a
    // number key is compared as its text. A Null key gives a NULL cell.
    if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
        Cell out;
        if (v.isNull()) return out;
        out.type = SQLITE_TEXT;
        out.t = v.toText();
        return out;
    }
    return toStorage(c, v, loc);
}

}  // namespace platform::sqlite_backend
