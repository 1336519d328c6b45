#include "tools/store/import_mapping.h"

#include <algorithm>
#include <cmath>

#include "platform/codepage.h"
#include "platform/numbers.h"

namespace storetool::importing {

using jet::JetType;
using platform::ColumnType;
using platform::Value;

namespace {

enum class Width {
    None,           // the engine type has no width
    TextCharacters, // characters: Jet 3 declares bytes of its code page (one per character), Jet 4 bytes of UCS-2 (two)
    DeclaredBytes,  // bytes, as declared
};

// Which literal defaults carry over; anything else (Date(), Now(), other
// expressions) is reported and left out, as the engine keeps values only.
enum class Defaults { None, Text, Number, Whole, Money, YesNo, Date };

struct TypeRule {
    JetType jet;
    const char* name;  // as the report names the Jet type
    ColumnType type;
    Width width;
    Defaults defaults;
    // Jet's Yes/No holds no Null: a new row gets No. The engine's columns all
    // accept Null (it has no required columns), so the No becomes the
    // column's default when Jet declares none.
    bool nullable;
    bool keptAsBytes;  // the report says the column is kept as its stored bytes
};

// Jet type -> the engine's column. Where each choice comes from:
// - text(n), memo: the engine's Text(n) and Memo; Jet text holds at most 255
//   characters, as the engine's Text does.
// - byte, integer, long, single, double: the same sizes and formats (8-bit
//   unsigned, 16- and 32-bit signed, IEEE single and double), copied as stored.
// - currency: both are a 64-bit count of ten-thousandths; the count is copied,
//   never passed through a floating-point number.
// - date/time: both count days from 12/30/1899 with the time as a fraction,
//   but Jet puts the time after the day also before 1899 (-1.25 is 12/29/1899
//   06:00) where the engine counts on from the day before (-0.75): the value
//   goes through its calendar date and time, to the second.
// - yes/no: the engine's YesNo (True stored as -1, as Jet does).
// - auto number: a long with the auto-number flag; the engine's Counter, its
//   values kept (see mapColumn).
// - OLE object, binary: the engine's Binary, stored as a blob, byte for byte.
// - replication ID (GUID) and decimal: no engine type holds them as such; their
//   stored bytes are kept in a Binary column and the report says so.
// A type the reader does not know is kept as Binary too (see mapColumn).
constexpr TypeRule kRules[] = {
    {JetType::Text, "text", ColumnType::Text, Width::TextCharacters, Defaults::Text, true, false},
    {JetType::Memo, "memo", ColumnType::Memo, Width::None, Defaults::Text, true, false},
    {JetType::Byte, "byte", ColumnType::Byte, Width::None, Defaults::Whole, true, false},
    {JetType::Integer, "integer", ColumnType::Integer, Width::None, Defaults::Whole, true, false},
    {JetType::Long, "long", ColumnType::Long, Width::None, Defaults::Whole, true, false},
    {JetType::Single, "single", ColumnType::Single, Width::None, Defaults::Number, true, false},
    {JetType::Double, "double", ColumnType::Double, Width::None, Defaults::Number, true, false},
    {JetType::Currency, "currency", ColumnType::Currency, Width::None, Defaults::Money, true, false},
    {JetType::DateTime, "date/time", ColumnType::DateTime, Width::None, Defaults::Date, true, false},
    {JetType::Boolean, "yes/no", ColumnType::YesNo, Width::None, Defaults::YesNo, false, false},
    {JetType::Ole, "OLE object", ColumnType::Binary, Width::None, Defaults::None, true, false},
    {JetType::Binary, "binary", ColumnType::Binary, Width::DeclaredBytes, Defaults::None, true, false},
    {JetType::Guid, "replication ID", ColumnType::Binary, Width::DeclaredBytes, Defaults::None, true, true},
    {JetType::Numeric, "decimal", ColumnType::Binary, Width::DeclaredBytes, Defaults::None, true, true},
};

std::string trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The value of a default expression when it is a literal of the kind `rule`
// allows; nullopt otherwise.
std::optional<Value> literal(const std::string& expression, Defaults rule, const platform::ColumnDef& def) {
    std::string e = trim(expression);
    if (!e.empty() && e[0] == '=') e = trim(e.substr(1));
    if (e.empty()) return std::nullopt;
    char q = e.front();
    if ((q == '"' || q == '\'') && e.size() >= 2 && e.back() == q) {
        if (rule != Defaults::Text) return std::nullopt;
        std::string t;
        for (size_t i = 1; i + 1 < e.size(); ++i) {
            if (e[i] == q && i + 2 < e.size() && e[i + 1] == q) ++i;  // a doubled quote is one
            else if (e[i] == q) return std::nullopt;                  // two literals joined: an expression
            t += e[i];
        }
        if (def.type == ColumnType::Text && t.size() > static_cast<size_t>(def.size)) return std::nullopt;
        return Value(t);
    }
    std::string word = platform::asciiLower(e);
    if (rule == Defaults::YesNo) {
        if (word == "yes" || word == "true" || word == "on" || word == "-1") return Value(true);
        if (word == "no" || word == "false" || word == "off" || word == "0") return Value(false);
        return std::nullopt;
    }
    if (rule == Defaults::Date) {
        if (e.size() < 3 || e.front() != '#' || e.back() != '#') return std::nullopt;
        // Jet's date literals are written month first.
        auto d = platform::Locale("M/d/yyyy").recognise(e.substr(1, e.size() - 2));
        if (!d) return std::nullopt;
        return Value(platform::toSerial(*d));
    }
    if (e.find_first_not_of("0123456789.-+eE") != std::string::npos) return std::nullopt;
    auto n = platform::readNumber(e);
    if (!n) return std::nullopt;
    switch (rule) {
        case Defaults::Text:
            if (def.type == ColumnType::Text && e.size() > static_cast<size_t>(def.size)) return std::nullopt;
            return Value(e);
        case Defaults::Whole:
            if (*n != std::trunc(*n)) return std::nullopt;
            return Value(static_cast<int64_t>(*n));
        case Defaults::Number: return Value(*n);
        case Defaults::Money: return Value(e);  // read by the engine as an exact amount
        default: return std::nullopt;
    }
}

}  // namespace

MappedColumn mapColumn(const jet::JetColumn& c, int jetVersion) {
    MappedColumn m;
    m.def.name = c.name;
    const TypeRule* rule = nullptr;
    for (const auto& r : kRules)
        if (static_cast<int>(r.jet) == c.type) rule = &r;
    if (!rule) {
        m.def.type = ColumnType::Binary;
        m.notes.push_back("column " + c.name + " has a Jet type the reader does not know (code " +
                          std::to_string(c.type) + "); its stored bytes are kept in a binary column");
        return m;
    }
    m.def.type = rule->type;
    if (rule->jet == JetType::Long && c.autoNumber) m.def.type = ColumnType::Counter;
    switch (rule->width) {
        case Width::TextCharacters: {
            int chars = jetVersion >= 4 ? c.size / 2 : c.size;
            m.def.size = chars < 1 ? 255 : chars > 255 ? 255 : chars;
            break;
        }
        case Width::DeclaredBytes: m.def.size = c.size > 0 ? c.size : 0; break;
        case Width::None: break;
    }
    if (rule->keptAsBytes)
        m.notes.push_back("column " + c.name + " (" + rule->name +
                          ") has no type of its own here; its stored bytes are kept in a binary column");
    if (m.def.type != ColumnType::Counter && !c.defaultExpression.empty()) {
        auto v = literal(c.defaultExpression, rule->defaults, m.def);
        if (v) m.def.defaultValue = *v;
        else
            m.notes.push_back("the default " + c.defaultExpression + " of column " + c.name +
                              " is not carried: the engine keeps literal values only");
    }
    if (!rule->nullable && m.def.defaultValue.isNull()) m.def.defaultValue = Value(false);
    return m;
}

std::optional<platform::Date> jetDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 1e7) return std::nullopt;
    double whole = std::trunc(days);
    long long day = static_cast<long long>(whole);
    long long secs = std::llround(std::fabs(days - whole) * 86400.0);
    if (secs >= 86400) {  // rounds up into the next day
        secs -= 86400;
        ++day;
    }
    platform::Date d = platform::fromSerial(static_cast<double>(day));
    d.hour = static_cast<int>(secs / 3600);
    d.minute = static_cast<int>(secs / 60 % 60);
    d.second = static_cast<int>(secs % 60);
    if (d.year < 100 || d.year > 9999) return std::nullopt;
    return d;
}

Value engineValue(const jet::JetValue& v, const platform::ColumnDef& target, std::string& problem) {
    using K = jet::JetValue::Kind;
    switch (v.kind) {
        case K::Null: return Value();
        case K::Boolean: return Value(v.integer != 0);
        case K::Integer: return Value(v.integer);
        case K::Money: return Value(platform::Money::fromTenThousandths(v.integer));
        case K::Single:
        case K::Double: return Value(v.real);
        case K::Date: {
            auto d = jetDate(v.real);
            if (!d) {
                problem = "its date (day count " + platform::numberText(v.real) +
                          ") lies outside 01/01/0100 to 12/31/9999, which the date columns hold; it is left empty";
                return Value();
            }
            return Value(platform::toSerial(*d));
        }
        case K::Text:
            if (target.type == ColumnType::Binary) return Value(platform::Bytes{v.data});
            return Value(v.data);
        case K::Bytes: return Value(platform::Bytes{v.data});
    }
    return Value();
}

std::string outsideWindows1252(const std::string& text) {
    std::string out;
    // Most texts are plain ASCII, which the code page holds.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return out;
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        std::string ch = text.substr(i, len);
        i += len;
        if (len == 1) continue;
        if (platform::cp1252ToUtf8(platform::utf8ToCp1252(ch)) != ch && out.find(ch) == std::string::npos) out += ch;
    }
    return out;
}

}  // namespace storetool::importing
