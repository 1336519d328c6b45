/*
 * Implements the scenario player's readings of a running program: screens and controls are looked
 * up by name, their properties are rendered as text, and found text is compared with wanted text.
 * It also reads store files and runs single SQL statements on store databases. damageTree corrupts
 * a table or index so that repair can be exercised. Store paths go through the program's drive
 * mapping to host paths, and programPathOf maps host paths back. Every failure goes through
 * failWith with what was found.
 */
#include "tools/scenario/checks.h"

#include <sqlite3.h>

#include <QFont>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "platform/codepage.h"
#include "platform/dates.h"
#include "platform/engine/sqlite_util.h"
#include "platform/numbers.h"
#include "platform/print/print_surface.h"
#include "platform/print/recording_backend.h"
#include "tools/scenario/script.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace scenario {

using ui::Control;
using ui::Screen;

namespace {

std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// Uses existing() rather than creating the screen, so a screen never created is a failure.
Screen& screenNamed(ui::Program& p, const std::string& name) {
    Screen* s = p.screens().existing(name);
    if (!s) failWith("screen " + name + " does not exist (not created)");
    return *s;
}

// Splits at the first dot, so "A.b.c" looks for a control named "b.c" on screen "A".
Control& controlNamed(ui::Program& p, const std::string& qualified) {
    size_t dot = qualified.find('.');
    if (dot == std::string::npos) failWith("not a control name: " + qualified);
    Screen& s = screenNamed(p, qualified.substr(0, dot));
    Control* c = s.find(qualified.substr(dot + 1));
    if (!c) failWith("screen " + s.name() + " has no control " + qualified.substr(dot + 1));
    return *c;
}

// Splits at the last dot and lowercases the property, so "Main.Caption" and "Main.caption" read
// the same. An owner without a dot is a screen.
std::string property(ui::Program& p, const std::string& ref) {
    size_t last = ref.rfind('.');
    if (last == std::string::npos) failWith("no property in " + ref);
    std::string owner = ref.substr(0, last), prop = platform::asciiLower(ref.substr(last + 1));
    if (owner.find('.') == std::string::npos) {
        // Checked before screenNamed so that a missing screen reads "false" instead of failing.
        if (prop == "exists") return boolText(p.screens().existing(owner) != nullptr);
        Screen& s = screenNamed(p, owner);
        if (prop == "visible") return boolText(s.visible());
        if (prop == "left") return std::to_string(s.left());
        if (prop == "top") return std::to_string(s.top());
        if (prop == "width") return std::to_string(s.width());
        if (prop == "height") return std::to_string(s.height());
        if (prop == "caption") return s.definition().caption;
        if (prop == "helpcontext") return std::to_string(s.helpContext());
        failWith("unknown screen property " + prop);
    }
    Control& c = controlNamed(p, owner);
    // Text and caption both come from Control::text().
    if (prop == "text" || prop == "caption") return c.text();
    if (prop == "items") {
        std::string out;
        // Items are joined with "|", so {"a", "b"} gives "a|b" and no items give "".
        for (auto& i : c.items()) out += (out.empty() ? "" : "|") + i;
        return out;
    }
    if (prop == "visible") return boolText(c.visible());
    if (prop == "enabled") return boolText(c.enabled());
    if (prop == "backcolor") return std::to_string(c.backColor());
    if (prop == "forecolor") return std::to_string(c.foreColor());
    if (prop == "tooltip") return c.tooltip();
    if (prop == "left") return std::to_string(c.left());
    if (prop == "top") return std::to_string(c.top());
    if (prop == "width") return std::to_string(c.width());
    if (prop == "height") return std::to_string(c.height());
    if (prop == "maxlength") return std::to_string(c.maxLength());
    if (prop == "tabindex") return std::to_string(c.tabIndex());
    if (prop == "interval") return std::to_string(c.interval());
    if (prop == "font") {
        // A control without a widget reports the default QFont. The result is the family, the
        // point size, then any of bold, italic and underline.
        QFont f = c.widget() ? c.widget()->font() : QFont();
        return f.family().toStdString() + " " + platform::numberText(f.pointSizeF()) + (f.bold() ? " bold" : "") +
               (f.italic() ? " italic" : "") + (f.underline() ? " underline" : "");
    }
    failWith("unknown control property " + prop);
}

void compare(const std::string& found, const std::string& op, const std::string& want) {
    if (op == "=") {
        if (found != want) failWith("\"" + found + "\"");
    } else if (op == "contains") {
        if (found.find(want) == std::string::npos) failWith("\"" + found + "\"");
    } else {
        failWith("unknown comparison " + op);
    }
}

std::string readFileText(ui::Program& p, const std::string& path) {
    auto host = p.drives().resolve(path);
    // Read as bytes so that CR LF endings survive for lineOf, then converted from code page 1252.
    std::ifstream in(host, std::ios::binary);
    if (!in) failWith("file " + path + " does not exist");
    std::stringstream ss;
    ss << in.rdbuf();
    return platform::cp1252ToUtf8(ss.str());
}

namespace {

// Renders one result column as the program shows it. Currency integers are ten-thousandths, so
// 105000 becomes the money 10.5. A datetime not stored as text is a serial number shown in the
// workstation's short date.
std::string sqlValue(sqlite3_stmt* st, int col, const platform::Locale& loc) {
    int t = sqlite3_column_type(st, col);
    if (t == SQLITE_NULL) return "NULL";
    const char* dt = sqlite3_column_decltype(st, col);
    std::string decl = dt ? platform::asciiUpper(dt) : "";
    if (decl == "CURRENCY" && t == SQLITE_INTEGER)
        return platform::moneyText(platform::Money::fromTenThousandths(sqlite3_column_int64(st, col)));
    if (decl == "DATETIME" && t != SQLITE_TEXT) return loc.shortDate(platform::fromSerial(sqlite3_column_double(st, col)));
    if (t == SQLITE_FLOAT) return platform::numberText(sqlite3_column_double(st, col));
    const unsigned char* s = sqlite3_column_text(st, col);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

std::string runSql(ui::Program& p, const std::string& path, const std::string& sql, bool query) {
    auto host = p.drives().resolve(path);
    // Checked first because the open below does not create files, and this gives a clearer message
    // than the open error.
    if (!std::filesystem::exists(host)) failWith("database " + path + " does not exist");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may leave a handle even when it fails, so it is closed here.
        sqlite3_close(db);
        failWith("cannot open " + path);
    }
    // Waits up to five seconds for locks held by the program's own handles.
    sqlite3_busy_timeout(db, 5000);
    std::string out, err;
    sqlite3_stmt* st = nullptr;
    // Only the first statement of the text is prepared and stepped once. A query returns the first
    // column of its first row, and other statements return "".
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
    } else {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && query) out = sqlValue(st, 0, p.workstation().locale());
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE) err = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (!err.empty()) failWith("sql error: " + err);
    return out;
}

void damageTree(ui::Program& p, const std::string& path, const std::string& name) {
    // An empty root means no such name in sqlite_master, and 0 means the entry has no tree of its
    // own.
    std::string root = runSql(p, path, "select rootpage from sqlite_master where name = " + platform::sq::quoteText(name), true);
    if (root.empty() || root == "0") failWith("no table or index " + name + " in " + path);
    long long page = std::stoll(root), size = std::stoll(runSql(p, path, "pragma page_size", true));
    std::fstream f(p.drives().resolve(path), std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1, so with 4096-byte pages page 3 starts at byte 8192.
    f.seekp((page - 1) * size);
    f.write(std::string(static_cast<size_t>(size), '\xA5').data(), size);
    if (!f.flush()) failWith("cannot write " + path);
}

platform::PrintSurface& printSurfaceOf(ui::Program& p) {
    if (!p.printSurface()) failWith("the program has no print surface");
    return *p.printSurface();
}

// The output recorded since the "printers" step, if printing goes to one.
platform::RecordingBackend* recordingPrinter(ui::Program& p) {
    // Null when the backend is not a RecordingBackend.
    return p.printSurface() ? dynamic_cast<platform::RecordingBackend*>(&p.printSurface()->backend()) : nullptr;
}

// A host file at a drive as the program names it ("G:\Printed\x.pdf").
std::string programPathOf(ui::Program& p, const std::filesystem::path& host) {
    // Tries G then M. A host path outside a root gives an empty relative path or one starting with
    // "..", and then the next drive is tried.
    for (char d : {'G', 'M'}) {
        auto root = p.drives().root(d);
        if (!root) continue;
        auto rel = host.lexically_relative(*root);
        if (rel.empty() || *rel.begin() == "..") continue;
        std::string out = std::string(1, d) + ":";
        for (auto& part : rel) out += "\\" + part.string();
        return out;
    }
    // No drive contains it, so the host form is returned as it is.
    return host.string();
}

std::string lineOf(const std::string& content, size_t n) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits only on CR LF, so a lone LF stays inside its line. A final CR LF adds no empty line:
    // "a\r\nb\r\n" gives two lines.
    while (start <= content.size()) {
        size_t e = content.find("\r\n", start);
        if (e == std::string::npos) {
            if (start < content.size()) lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, e - start));
        start = e + 2;
    }
    // n counts from 1, so n = 0 also gives "(no such line)".
    return n >= 1 && n <= lines.size() ? lines[n - 1] : "(no such line)";
}

}  // namespace scenario
