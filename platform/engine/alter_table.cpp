/*
 * Turns one ALTER TABLE ... ADD COLUMN statement into an AddColumn. tokenize splits the text into
 * words, punctuation and unquoted names, and a Tokens cursor walks them. parseAlterTable takes the
 * keywords in a fixed order, while columnTypeFromWords and sizeFromWords fill the ColumnDef. Any
 * token out of place ends the parse with a thrown Failure, and nothing is kept between calls.
 */
#include "platform/engine/alter_table.h"

#include <cctype>
#include <vector>

#include "platform/codepage.h"
#include "platform/engine/failures.h"
#include "platform/numbers.h"

namespace platform {

namespace {

// A cursor over the tokens. Past the end, next() yields an empty string instead of failing, so a
// missing name or type reaches the checks that reject empty or unknown words.
struct Tokens {
    std::vector<std::string> t;
    size_t i = 0;
    bool more() const { return i < t.size(); }
    std::string next() { return more() ? t[i++] : std::string(); }
    bool take(const char* word) {
        if (more() && equalsNoCase(t[i], word)) { ++i; return true; }
        return false;
    }
};

Tokens tokenize(std::string_view s) {
    Tokens out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        // Each of these is a token of its own even with no space around it, so "text(10);" becomes
        // "text", "(", "10", ")", ";".
        if (c == '(' || c == ')' || c == ',' || c == ';') { out.t.emplace_back(1, c); ++i; continue; }
        // A quoted name keeps everything up to the closing mark, spaces included, and the marks
        // themselves are dropped. "[" closes with "]", and the other two close with themselves.
        if (c == '[' || c == '"' || c == '`') {
            char close = c == '[' ? ']' : c;
            size_t e = s.find(close, i + 1);
            if (e == std::string_view::npos) throw statementSyntax();
            out.t.emplace_back(s.substr(i + 1, e - i - 1));
            i = e + 1;
            continue;
        }
        size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '(' && s[j] != ')' &&
               s[j] != ',' && s[j] != ';')
            ++j;
        out.t.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// An optional "(n)" after a type, n from 1 to 255 (255 without one); false
// when it is malformed.
bool sizeFromWords(Tokens& tk, ColumnDef& c) {
    // Set before the optional "(" is looked for, so a type without a size keeps 255. "(300)" is
    // out of range and gives false, which the caller turns into a syntax failure.
    c.size = 255;
    if (!tk.take("(")) return true;
    auto n = readNumber(tk.next());
    if (!n || *n < 1 || *n > 255 || !tk.take(")")) return false;
    c.size = static_cast<int>(*n);
    return true;
}

// Only the text and binary words read a size. Every other word leaves c.size as it was, which is 0
// for a fresh ColumnDef, so "binary" alone gets 255 bytes while "longbinary" gets 0, no limit.
bool columnTypeFromWords(Tokens& tk, ColumnDef& c) {
    std::string w = asciiLower(tk.next());
    if (w == "text" || w == "char" || w == "varchar" || w == "string") {
        c.type = ColumnType::Text;
        return sizeFromWords(tk, c);
    }
    if (w == "binary" || w == "varbinary") {
        c.type = ColumnType::Binary;
        return sizeFromWords(tk, c);
    }
    if (w == "memo" || w == "longtext") c.type = ColumnType::Memo;
    else if (w == "byte" || w == "tinyint") c.type = ColumnType::Byte;
    else if (w == "integer" || w == "short" || w == "smallint" || w == "integer2") c.type = ColumnType::Integer;
    else if (w == "long" || w == "int" || w == "integer4") c.type = ColumnType::Long;
    else if (w == "single" || w == "real" || w == "float4") c.type = ColumnType::Single;
    else if (w == "double" || w == "float" || w == "float8" || w == "number") c.type = ColumnType::Double;
    else if (w == "currency" || w == "money") c.type = ColumnType::Currency;
    else if (w == "date" || w == "datetime" || w == "time") c.type = ColumnType::DateTime;
    else if (w == "yesno" || w == "bit" || w == "logical") c.type = ColumnType::YesNo;
    else if (w == "counter" || w == "autoincrement") c.type = ColumnType::Counter;
    else if (w == "longbinary" || w == "oleobject" || w == "image") c.type = ColumnType::Binary;
    else return false;
    return true;
}

}  // namespace

AddColumn parseAlterTable(std::string_view statement) {
    Tokens tk = tokenize(statement);
    // Only a statement that does not start with ALTER gets the invalid-statement failure; every
    // later mistake is the ALTER TABLE syntax failure.
    if (!tk.take("ALTER")) throw invalidStatement();
    if (!tk.take("TABLE")) throw alterTableSyntax();
    AddColumn out;
    out.table = tk.next();
    if (!tk.take("ADD")) throw alterTableSyntax();
    tk.take("COLUMN");
    ColumnDef& c = out.column;
    c.name = tk.next();
    if (c.name.empty() || !columnTypeFromWords(tk, c)) throw alterTableSyntax();
    tk.take(";");
    if (tk.more()) throw alterTableSyntax();
    // Checked after the type is read, so "counter" is refused with the same failure as an unknown
    // type.
    if (c.type == ColumnType::Counter) throw alterTableSyntax();
    return out;
}

}  // namespace platform
