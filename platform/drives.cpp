/*
 * Maps the program's drive-letter paths such as M:\name onto host directories and finds the host
 * file for each. DriveMap::fromEnvironment fills the letter-to-directory table. parse checks a
 * path's form. resolve looks up the drive, matches the file name without regard to letter case and
 * keeps links inside the drive. exists answers false for an absent drive but otherwise goes
 * through the same resolve.
 */
#include "platform/drives.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/codepage.h"
#include "platform/failure.h"

namespace fs = std::filesystem;

namespace platform {

std::string ProgramPath::text() const {
    std::string s(1, drive);
    // G paths are written without a backslash after the colon; every other drive gets ":\".
    s += drive == 'G' ? ":" : ":\\";
    return s + name;
}

namespace {
fs::path homeDir() {
    const char* h = std::getenv("HOME");
    // An unset or empty HOME falls back to /tmp.
    return h && *h ? fs::path(h) : fs::path("/tmp");
}
fs::path xdg(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && *v) return fs::path(v);
    return homeDir() / fallback;
}
std::string trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

DriveMap DriveMap::fromEnvironment() {
    DriveMap m;
    // Defaults for M and G come first, then the lines of drives.conf, then the VELMORA_DRIVE_
    // variables, so each later source wins for the same letter. A missing drives.conf reads as no
    // lines.
    m.configDir_ = xdg("XDG_CONFIG_HOME", ".config") / "velmora";
    fs::path data = xdg("XDG_DATA_HOME", ".local/share") / "velmora";
    m.roots_['M'] = data / "M";
    m.roots_['G'] = data / "G";
    std::ifstream conf(m.configDir_ / "drives.conf");
    std::string line;
    while (std::getline(conf, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // "M=/dir", blanks allowed around the letter and the sign.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string letter = trim(line.substr(0, eq)), dir = trim(line.substr(eq + 1));
        // Lines with no sign, a letter part that is not a single letter, or an empty directory are
        // skipped. The letter is stored in upper case, and a later line for the same letter
        // replaces an earlier one.
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) || dir.empty()) continue;
        m.roots_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))] = dir;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string var = std::string("VELMORA_DRIVE_") + c;
        if (const char* v = std::getenv(var.c_str()); v && *v) m.roots_[c] = v;
    }
    return m;
}

void DriveMap::set(char letter, fs::path dir) {
    roots_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = std::move(dir);
}

std::optional<fs::path> DriveMap::root(char letter) const {
    auto it = roots_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    if (it == roots_.end()) return std::nullopt;
    return it->second;
}

ProgramPath DriveMap::parse(std::string_view p) {
    std::string shown(p);
    // The path must start with a letter and a colon: "m:DATA.DAT" and "M:\DATA.DAT" both give
    // drive M and the name DATA.DAT.
    if (p.size() < 2 || p[1] != ':' || !std::isalpha(static_cast<unsigned char>(p[0]))) throw badFileName(shown);
    ProgramPath out;
    out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    std::string_view rest = p.substr(2);
    if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
    out.name = std::string(rest);
    // The name must be a single entry directly under the drive root. Slashes, backslashes, colons
    // and NUL are refused, so no path can name a subdirectory or climb out of the drive.
    if (out.name.empty() || out.name == "." || out.name == ".." ||
        out.name.find_first_of(std::string("\\/:\0", 4)) != std::string::npos)
        throw badFileName(shown);
    if (out.name.size() > 255) throw badFileName(shown);
    return out;
}

fs::path DriveMap::resolve(std::string_view programPath) const { return resolve(parse(programPath)); }

fs::path DriveMap::resolve(const ProgramPath& p) const {
    auto r = root(p.drive);
    if (!r) throw pathNotFound(p.text());
    std::error_code ec;
    if (!fs::is_directory(*r, ec)) throw pathNotFound(p.text());
    // Every entry of that name in any case: to the program they are one name,
    // so two of them cannot be told apart and neither is chosen.
    std::vector<fs::path> found;
    // Iteration stops at the first error.
    for (fs::directory_iterator it(*r, ec), end; !ec && it != end; it.increment(ec))
        if (equalsNoCase(it->path().filename().string(), p.name)) found.push_back(it->path());
    // When two or more case variants are present, the first two in sorted order are named in the
    // error.
    if (found.size() > 1) {
        std::sort(found.begin(), found.end());
        ProgramPath a = p, b = p;
        a.name = found[0].filename().string();
        b.name = found[1].filename().string();
        throw Failure(75,
                      "Path/File access error: " + a.text() + " and " + b.text() +
                          " are one name in different letter case; keep only one of them",
                      p.text());
    }
    // With no match, the plain name under the root is returned, so a file that does not exist yet
    // gets exactly the name as given.
    fs::path chosen = found.empty() ? *r / p.name : found.front();
    // A link may lead to another file of the drive, never out of it.
    if (fs::is_symlink(chosen, ec)) {
        fs::path target = fs::weakly_canonical(chosen, ec);
        std::error_code ec2;
        fs::path base = fs::weakly_canonical(*r, ec2);
        // The target counts as inside the drive only if it starts with every part of the root and
        // has at least one more part, so a link to the root itself is refused too.
        auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
        if (ec || ec2 || b != base.end() || t == target.end())
            throw Failure(64, "Bad file name: " + p.text() + " leads outside its drive", p.text());
    }
    return chosen;
}

bool DriveMap::exists(std::string_view programPath) const {
    ProgramPath pp = parse(programPath);  // a name leaving the directory is still refused
    auto r = root(pp.drive);
    std::error_code ec;
    // The file-exists test answers false for a drive that is not there, as the
    // scripting object did, instead of failing.
    if (!r || !fs::is_directory(*r, ec)) return false;
    // A case clash or a link leading outside still throws from resolve; only an error from the
    // final existence test reads as false.
    return fs::exists(resolve(pp), ec);
}

}  // namespace platform
