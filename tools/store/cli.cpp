/*
 * Runs the store tool's command line. runStoreTool checks the command word, has parse turn the
 * remaining arguments into a Parsed, and dispatches to create, demo, check or import. Results go
 * to out and messages to err. A missing or unknown command, or a UsageError from parse, gives
 * status 2. Any std::exception escaping a command, or damage found by check, gives 1. create and
 * demo build the databases through createStore and then write the settings files, and demo fills
 * the databases in between, removing the store's files when filling fails.
 */
#include "tools/store/cli.h"

#include "platform/files.h"
#include "settings/store_settings.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <optional>
#include <ostream>

#include "tools/store/demo.h"
#include "tools/store/import.h"
#include "tools/store/store.h"

namespace fs = std::filesystem;

namespace storetool {

namespace {

// Prefix for every error line written to err.
constexpr const char* kTool = "velmora-store";

const char* const kUsage =
    "Usage: velmora-store COMMAND [DIR] [OPTIONS]\n"
    "\n"
    "Makes and checks the store's twelve databases: cusfile.mdb, detail.mdb,\n"
    "comment.mdb, stock.mdb, trans.mdb, invoice.mdb, insurance.mdb and\n"
    "mail1.mdb to mail5.mdb, each with its table Table1.\n"
    "\n"
    "Commands:\n"
    "  create [DIR] [--before-credit-bureau]\n"
    "        make the twelve databases with empty tables\n"
    "  demo [DIR] [--accounts N] [--before-credit-bureau]\n"
    "        make them and fill them with sample data\n"
    "  check [DIR]\n"
    "        read every row of every database; report each as sound or damaged\n"
    "  import SRC [DIR] [--replace]\n"
    "        convert a store's Jet databases from the folder SRC into DIR\n"
    "\n"
    "DIR is the data directory; without it, the directory mapped to drive M\n"
    "(VELMORA_DRIVE_M, else drives.conf, else ~/.local/share/velmora/M).\n"
    "Run 'velmora-store COMMAND --help' for more about a command.\n"
    "\n"
    "Exit status: 0 done, 1 refused, failed or damaged, 2 bad usage.\n";

const char* const kCreateHelp =
    "Usage: velmora-store create [DIR] [--before-credit-bureau] [--data-version N]\n"
    "\n"
    "Creates DIR when it is missing and the twelve databases in it, each with\n"
    "an empty Table1 and its indexes. Refuses, changing nothing, when any of the\n"
    "twelve files already exists in DIR.\n"
    "\n"
    "  --before-credit-bureau  make the customer file as it was before the data\n"
    "                          upgrade: without the eight CBI... columns, and\n"
    "                          data version 0 in the settings\n"
    "  --data-version N        the data version the settings say (0 to 104;\n"
    "                          104, the current one, unless said)\n"
    "  -h, --help              this text\n";

const char* const kDemoHelp =
    "Usage: velmora-store demo [DIR] [--accounts N] [--before-credit-bureau] [--data-version N]\n"
    "\n"
    "Creates the twelve databases as 'create' does (and refuses as it does),\n"
    "then fills them with sample data, the same for the same options and month:\n"
    "N accounts (default 60, at least 6) with names, addresses, telephones,\n"
    "payment schedules, balances and dates as MM/DD/YYYY; their recent payments;\n"
    "three insurance rows of each of the nine types, dated in the current month;\n"
    "rows in every mailing list; a few comments, stock items, inventory\n"
    "transactions and invoices.\n"
    "\n"
    "Accounts 10000 + i. These carry deliberate faults for the bad-data scan:\n"
    "  10000    house account without a last name (first in NAME order, so\n"
    "           the scan visits every faulty account below)\n"
    "  10001    purchase date (pchdate) 13/45/2005\n"
    "  10002    promised payment date (prompaydate) \"2/30/2005 x\"\n"
    "  10003    empty first due date (origduedate)\n"
    "  10004    last name \" SMITH\" (a leading space)\n"
    "  ab10005  account number in lower case\n"
    "All other accounts are sound.\n"
    "\n"
    "  --accounts N            number of accounts, 6 to 100000\n"
    "  --before-credit-bureau  customer file without the eight CBI... columns,\n"
    "                          and data version 0 in the settings\n"
    "  --data-version N        the data version the settings say (0 to 104;\n"
    "                          104, the current one, unless said)\n"
    "  -h, --help              this text\n";

const char* const kCheckHelp =
    "Usage: velmora-store check [DIR]\n"
    "\n"
    "Opens each of the twelve databases through the program's engine and reads\n"
    "every row of every table. Prints one line per database: its name, the rows\n"
    "of each table, and 'sound' or 'damaged' with the reason (missing, not a\n"
    "database, cannot be opened, unreadable rows, the engine's full check). A\n"
    "sound file without the program's Table1 (one brought over by import) is\n"
    "called sound and the missing table is said beside it. Exit status 1 when\n"
    "any is damaged or missing.\n"
    "\n"
    "  -h, --help  this text\n";

const char* const kImportHelp =
    "Usage: velmora-store import SRC [DIR] [--replace]\n"
    "\n"
    "Brings a store over from its old workstations. SRC is a folder holding the\n"
    "files of the old data drive: the twelve databases as Jet files (names in\n"
    "any letter case) and the settings files WSPEC.DAT, WExtraData.Dat,\n"
    "WSpec.old and Wextradata.old. DIR must not hold a store yet: when it holds\n"
    "any of these files the import refuses, naming them, and changes nothing.\n"
    "\n"
    "Each Jet file is converted into the file of the same name in DIR through\n"
    "the program's engine: every table with its columns in their order, their\n"
    "types and text widths, every index with its name, key columns and\n"
    "uniqueness, and every row. Amounts are carried exactly; dates and times to\n"
    "the second; texts as the Jet reader decodes them; OLE objects and binary\n"
    "values (pictures) byte for byte. A database SRC lacks is created empty, as\n"
    "'create' makes it. The settings files are copied unchanged; when SRC holds\n"
    "none of them, those of a new store are written. The source files are only\n"
    "read, never changed.\n"
    "\n"
    "Each file is written beside its destination under a temporary name and\n"
    "put in place whole once complete: an import stopped at any moment leaves\n"
    "a file either missing or whole.\n"
    "\n"
    "The report has one line per database: rows read and written per table,\n"
    "indexes made, rows set apart. Under it, what was not carried and what to\n"
    "know:\n"
    "  - rows that break a unique index are kept in a table <table>_conflicts,\n"
    "    as a repair keeps them;\n"
    "  - a date outside 01/01/0100 to 12/31/9999 is left empty and listed with\n"
    "    its table, row and column;\n"
    "  - a character that Windows-1252 cannot hold (the program's settings,\n"
    "    slot and report files and its printed fonts) is carried and listed with\n"
    "    its table, row and column;\n"
    "  - a default that is an expression (Date(), Now()) is not carried, and a\n"
    "    required column accepts no value here: the engine keeps neither;\n"
    "  - relationships between tables are not carried; a descending index key\n"
    "    orders ascending here; an index name used twice in one file gets its\n"
    "    table's name in front;\n"
    "  - a Jet type without a type of its own here (replication ID, decimal, or\n"
    "    one the reader does not know) is kept as its stored bytes.\n"
    "A file whose tables the reader cannot read (damaged, or no Jet file) is\n"
    "reported with the reader's reason and nothing is written for it; one\n"
    "whose rows it reads only in part is written with the rows it read and\n"
    "reported INCOMPLETE. The other files are converted all the same.\n"
    "Progress (rows per table) goes to standard error. Texts of Jet 3 files are\n"
    "read in their code page (MDB_JET3_CHARSET names another).\n"
    "\n"
    "  --replace   after an import that was interrupted or incomplete: replace\n"
    "              the files that import wrote (and nothing else)\n"
    "  -h, --help  this text\n"
    "\n"
    "Exit status: 0 when every database came over completely, 1 when any did\n"
    "not (or the import refused), 2 bad usage.\n";

// What parse fills from the arguments after the command. An option not accepted for the command
// never sets its field, because parse rejects it first.
struct Parsed {
    std::optional<fs::path> source;
    std::optional<fs::path> dir;
    bool replace = false;
    bool beforeCreditBureau = false;
    std::optional<int> dataVersion;
    // Stays at the demo default unless demo is given --accounts.
    int accounts = kDemoDefaultAccounts;
    bool help = false;
};

struct UsageError {
    std::string message;
};

// Accepts only a decimal int that fills the whole string. from_chars rejects a leading + or space,
// and p must reach the end, so "12x" and "" give nullopt. A value beyond int's range also gives
// nullopt through ec. "-5" is accepted here and left to the callers' range checks.
std::optional<int> readCount(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

Parsed parse(const std::string& command, const std::vector<std::string>& args) {
    Parsed p;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is not an option because of the size test, so it falls through as a
        // positional argument. After "--", every argument counts as positional, even one starting
        // with -.
        if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            if (a == "--") { optionsEnd = true; continue; }
            if (a == "-h" || a == "--help") { p.help = true; continue; }
            // --before-credit-bureau and --data-version are matched only for create and demo. For
            // check or import they reach the unknown-option error at the end.
            if (a == "--before-credit-bureau" && (command == "create" || command == "demo")) {
                p.beforeCreditBureau = true;
                continue;
            }
            if (a == "--replace" && command == "import") { p.replace = true; continue; }
            if (a == "--data-version" && (command == "create" || command == "demo")) {
                // A missing value and a bad one get the same range message. --data-version 7 sets
                // 7 and skips the 7 through ++i, while -1, 1e2 or a value above the current
                // version is refused.
                auto n = i + 1 < args.size() ? readCount(args[i + 1]) : std::nullopt;
                if (!n || *n < 0 || *n > settings::kCurrentDataVersion)
                    throw UsageError{"--data-version takes a whole number from 0 to " +
                                     std::to_string(settings::kCurrentDataVersion)};
                p.dataVersion = *n;
                ++i;
                continue;
            }
            // rfind at position 0 tests for the prefix, so both "--accounts 60" and
            // "--accounts=60" are accepted. Only the separate form consumes the next argument.
            if (command == "demo" && (a == "--accounts" || a.rfind("--accounts=", 0) == 0)) {
                std::string v;
                if (a == "--accounts") {
                    if (i + 1 >= args.size()) throw UsageError{"--accounts needs a number"};
                    v = args[++i];
                } else {
                    v = a.substr(std::string("--accounts=").size());
                }
                auto n = readCount(v);
                // The lower bound is the count of faulty demo accounts, so every deliberately
                // faulty account can always be made. The message quotes the value as the user gave
                // it.
                if (!n || *n < kDemoFaultyAccounts || *n > kDemoMaxAccounts)
                    throw UsageError{"--accounts takes a whole number from " + std::to_string(kDemoFaultyAccounts) +
                                     " to " + std::to_string(kDemoMaxAccounts) + ", not '" + v + "'"};
                p.accounts = *n;
                continue;
            }
            throw UsageError{"unknown option '" + a + "' for " + command};
        }
        // An empty argument is refused here rather than becoming an empty path.
        if (a.empty()) throw UsageError{"the directory must not be empty"};
        // For import, the first positional argument is SRC and the second is DIR. For the other
        // commands the first is DIR, and any further one is an error.
        if (command == "import" && !p.source) { p.source = fs::path(a); continue; }
        if (p.dir) throw UsageError{"only one directory may be given ('" + a + "' is one too many)"};
        p.dir = fs::path(a);
    }
    // A missing SRC is forgiven when help was asked for, so "import --help" prints the help. Any
    // earlier argument errors have already been thrown.
    if (command == "import" && !p.source && !p.help) throw UsageError{"import needs the source folder SRC"};
    return p;
}

// Builds today's date in the host's local time zone. tm_year counts from 1900 and tm_mon from 0,
// hence the adjustments. localtime_r is the POSIX reentrant form.
platform::Date hostToday() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return platform::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// The settings files of a new store, written by the program's own writer.
void writeSettings(Store& store, const settings::StoreIdentity& who, const Parsed& p) {
    // Settings go under the directory mapped to drive G when there is one. Failing to create it is
    // swallowed through ec here; writeStoreSettings then meets whatever problem remains.
    auto g = store.drives().root('G');
    std::error_code ec;
    if (g) fs::create_directories(*g, ec);
    platform::FileChannels files(store.drives());
    try {
        // An explicit --data-version wins. Otherwise --before-credit-bureau means 0, and without
        // either the current version is used. For example, "create --before-credit-bureau
        // --data-version 50" writes 50.
        int version = p.dataVersion ? *p.dataVersion : p.beforeCreditBureau ? 0 : settings::kCurrentDataVersion;
        settings::writeStoreSettings(files, who, static_cast<int16_t>(version));
    } catch (...) {
        // On any failure, removeStoreFiles is called before the same exception is rethrown to
        // runStoreTool.
        removeStoreFiles(store);
        throw;
    }
}

int runCreate(const Parsed& p, std::ostream& out) {
    // Without DIR the default data directory is used. Any exception from createStore or
    // writeSettings propagates to runStoreTool, which prints it and returns 1.
    Store store(p.dir ? *p.dir : defaultDataDirectory());
    // The flag asks for the credit-bureau columns, hence the negation of beforeCreditBureau.
    createStore(store, !p.beforeCreditBureau);
    writeSettings(store, settings::StoreIdentity{}, p);
    out << "Created the twelve databases in " << store.dir().string()
        << (p.beforeCreditBureau ? " (customer file without the credit-bureau columns)" : "") << ".\n";
    return 0;
}

int runDemo(const Parsed& p, std::ostream& out) {
    Store store(p.dir ? *p.dir : defaultDataDirectory());
    createStore(store, !p.beforeCreditBureau);
    DemoOptions o;
    o.accounts = p.accounts;
    o.withCreditBureauColumns = !p.beforeCreditBureau;
    // Sample dates are reckoned from the host's date, so the rows depend on the day of the run as
    // well as on the options.
    o.today = hostToday();
    try {
        fillDemo(store, o);
    } catch (...) {
        // The store was made by this run: leave no half-filled one behind.
        removeStoreFiles(store);
        throw;
    }
    // Settings are written only after filling succeeds, and they use the demo identity instead of
    // the empty one that create uses.
    writeSettings(store, settings::StoreIdentity::demo(), p);
    out << "Created the twelve databases in " << store.dir().string() << " with " << p.accounts
        << " sample accounts.\n";
    return 0;
}

std::string tableText(const CheckLine& l) {
    std::string s;
    // Joins the tables as "Table1 60 rows", separated by commas. A line with no tables prints "-"
    // so the columns stay aligned.
    for (const auto& t : l.tables) s += (s.empty() ? "" : ", ") + t.table + " " + std::to_string(t.rows) + " rows";
    return s.empty() ? "-" : s;
}

int runCheck(const Parsed& p, std::ostream& out) {
    fs::path dir = p.dir ? *p.dir : defaultDataDirectory();
    std::error_code ec;
    // check refuses a missing directory outright, with status 1 through the exception, instead of
    // reporting every database as missing.
    if (!fs::is_directory(dir, ec)) throw StoreError("the data directory " + dir.string() + " does not exist");
    Store store(dir);
    auto lines = checkStore(store);
    // Settings files join the report here once they are checked.
    for (auto& l : checkSettings(store)) lines.push_back(l);
    int damaged = 0;
    for (const auto& l : lines) {
        // std::left stays on the stream, but setw applies only to the next output, so it is given
        // for both the file and the table text. A longer value pushes the later columns right
        // rather than being cut.
        out << std::left << std::setw(15) << l.file << std::setw(34) << tableText(l)
            << (l.sound ? "sound" : "damaged: " + l.problem) << (l.note.empty() ? "" : " (" + l.note + ")")
            << "\n";
        if (!l.sound) ++damaged;
    }
    // The count includes the settings lines. For example, 2 bad lines out of 14 prints "2 of 14
    // damaged or missing."
    if (damaged)
        out << damaged << " of " << lines.size() << " damaged or missing.\n";
    else
        out << "All " << lines.size() << " sound.\n";
    return damaged ? 1 : 0;
}

}  // namespace

// args[0] is the command word, not the program name.
int runStoreTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        // No command at all is bad usage, so the usage goes to err with status 2. Asking for help,
        // by contrast, prints the usage to out with status 0.
        return 2;
    }
    const std::string& command = args[0];
    if (command == "-h" || command == "--help" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command != "create" && command != "demo" && command != "check" && command != "import") {
        err << kTool << ": unknown command '" << command << "'\n\n" << kUsage;
        return 2;
    }
    // check is the fallback, because the command is already known to be one of the four.
    const char* help = command == "create" ? kCreateHelp
                       : command == "demo" ? kDemoHelp
                       : command == "import" ? kImportHelp
                                             : kCheckHelp;
    Parsed p;
    try {
        // parse sees only the arguments after the command. On a UsageError, the message and that
        // command's help go to err.
        p = parse(command, std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const UsageError& e) {
        err << kTool << ": " << e.message << "\n\n" << help;
        return 2;
    }
    // Help is printed only when parse accepted every argument. An unknown option before or after
    // -h still gives status 2, and with help nothing is created or checked.
    if (p.help) {
        out << help;
        return 0;
    }
    try {
        if (command == "create") return runCreate(p, out);
        if (command == "demo") return runDemo(p, out);
        // p.source is set here because parse throws for import without SRC unless help was asked,
        // and the help case returned above.
        if (command == "import") return runImport({*p.source, p.dir ? *p.dir : defaultDataDirectory(), p.replace}, out, err);
        return runCheck(p, out);
    } catch (const std::exception& e) {
        err << kTool << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace storetool
