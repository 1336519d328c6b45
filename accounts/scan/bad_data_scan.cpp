#include "accounts/scan/bad_data_scan.h"

#include <chrono>
#include <utility>
#include <vector>

#include "accounts/program/account_program.h"
#include "accounts/rules/date_rules.h"
#include "platform/codepage.h"
#include "platform/engine/transaction.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace accounts {

namespace {

struct ScanState {
    bool running = false;
};

void askLastName(ui::Program& p, ui::Screen& form, AccountRecord& r) {
    while (!r.lastname.empty() && r.lastname[0] == ' ') {
        p.shared().ActionCode = "LASTNAMECHECK";
        form.c("Text1").setText("On Account Number -> " + r.contract + " Space as 1st letter of Last Name" +
                                " is BAD.");
        form.c("Text2").setText(r.lastname);
        form.c("Command1").setCaption(
            "PLEASE CLICK on Last Name (second yellow line) ABOVE to fix to MM/DD/YYYY format and then CLICK HERE");
        form.showModal();
        r.lastname = form.c("Text2").text();
    }
}

// Date checks of one member: CheckDate's form first, then CorrectDate.
void checkDate(ui::Program& p, std::string& member, const char* oldLabel, const std::string& description) {
    auto& s = p.shared();
    s.DateText = member;
    ui::CheckDate(p);
    if (s.DateText != "FAIL") member = s.DateText;
    s.OldValueLabel = oldLabel;
    CorrectDate(p, member, description);
}

std::vector<std::string> indexColumns(platform::Recordset& t, std::string_view index) {
    for (const auto& ix : t.definition().indexes)
        if (platform::equalsNoCase(ix.name, index)) return ix.columns;
    return {};
}

std::vector<platform::Value> keyOf(platform::Recordset& t, const std::vector<std::string>& columns) {
    std::vector<platform::Value> key;
    for (const auto& c : columns) key.push_back(t.field(c));
    return key;
}

// After a row's key changed (a last name without its leading space moves in
// the NAME order), the scan goes on from where the row was, so the rows
// between its old and its new place are not passed over.
void backToOldPlace(platform::Recordset& t, const std::vector<platform::Value>& oldKey) {
    t.seek(platform::SeekOp::LessEqual, oldKey);
    if (t.noMatch()) t.moveFirst();
}

// The progress line shows each account, but is painted at most about 30
// times a second: the text of a row passed over in between is never seen.
// Before a question the row asked about is always the one shown.
class Progress {
public:
    explicit Progress(const ProgressLine& line) : line_(line) {}
    void set(std::string text) {
        pending_ = std::move(text);
        waiting_ = true;
        auto now = std::chrono::steady_clock::now();
        if (now - shown_ >= kEvery) show(now);
    }
    void flush() {
        if (waiting_) show(std::chrono::steady_clock::now());
    }
    void done(const std::string& text) {
        waiting_ = false;
        line_.setText(text);
    }

private:
    static constexpr auto kEvery = std::chrono::milliseconds(33);
    void show(std::chrono::steady_clock::time_point now) {
        waiting_ = false;
        shown_ = now;
        line_.setText(pending_);
    }
    const ProgressLine& line_;
    std::string pending_;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point shown_{};
};

// The scan's hook while it runs: before a question, the line shows the row
// asked about and the rows stored so far are committed.
struct BeforeAsking {
    ui::Program& p;
    int id;
    ~BeforeAsking() { p.removeBeforeAsking(id); }
};

std::string zeroedNote(const std::vector<std::pair<std::string, std::vector<std::string>>>& zeroed) {
    std::string text = "These accounts had amounts without a value; they were stored as 0:";
    constexpr size_t kShown = 20;
    for (size_t i = 0; i < zeroed.size() && i < kShown; ++i) {
        text += "\r\n" + zeroed[i].first + ": ";
        for (size_t k = 0; k < zeroed[i].second.size(); ++k) text += (k ? ", " : "") + zeroed[i].second[k];
    }
    if (zeroed.size() > kShown) text += "\r\n... and " + std::to_string(zeroed.size() - kShown) + " more accounts.";
    return text;
}

}  // namespace

bool ScanRunning(ui::Program& p) { return p.part<ScanState>().running; }

void ScanForBadData(ui::Program& p, const ProgressLine& progress) {
    ScanState& state = p.part<ScanState>();
    if (state.running) return;
    state.running = true;
    struct Done {
        ScanState& s;
        ~Done() { s.running = false; }
    } done{state};

    ui::Screen& form = p.screens().get("ErrorForm");
    form.c("Command2").setVisible(true);
    progress.show();

    const AccountsEnv rules = env(p);
    OpenCustomerFile(rules);
    // The scan's own hold on the table: it stays valid for the loop whatever
    // a routine run meanwhile does with the shared handles.
    std::shared_ptr<platform::Recordset> table = customerFile(p).CustomerTable;
    platform::Recordset& t = *table;
    // Rows are stored in groups, not one commit each (the rule and why it
    // is safe are at GroupedWrites); a question, Stop Scan, the end or a
    // failure commits first.
    std::shared_ptr<platform::Database> database = customerFile(p).CustomerDatabase;
    platform::GroupedWrites group(*database);
    Progress line(progress);
    BeforeAsking hook{p, p.addBeforeAsking([&] {
                          line.flush();
                          group.commit();
                      })};
    t.setIndex(kNameIndex);
    t.moveFirst();
    const std::vector<std::string> keyColumns = indexColumns(t, kNameIndex);
    AccountRecord& r = account(p);
    std::vector<std::pair<std::string, std::vector<std::string>>> zeroed;

    // An empty file has no first row to move on from: nothing to scan.
    bool empty = t.bof() && t.eof();
    while (!empty) {
        t.moveNext();
        if (t.eof()) break;
        customerFile(p).CustomerTable = table;
        LoadReport report = LoadAccountRecord(rules);
        std::vector<platform::Value> oldKey = keyOf(t, keyColumns);
        t.edit();
        p.yield();
        line.set(r.contract + " " + r.lastname);
        const long long asked = p.timesAsked();

        checkDate(p, r.pchdate, "Old Purch. Date", r.contract + " " + "PURCHASE DATE");
        checkDate(p, r.origduedate, "Old 1st Pay. Date", r.contract + " " + "FIRST PAYMENT DATE");
        checkDate(p, r.prompaydate, "Old Prom. Pay. Date", r.contract + " " + "Promise to Pay Date");
        askLastName(p, form, r);

        r.contract = upperCase(r.contract);
        r.lastname = upperCase(r.lastname);
        r.firstname = upperCase(r.firstname);
        customerFile(p).CustomerTable = table;
        StoreAccountRecord(rules);
        group.beforeChange();
        t.update();
        // What the user typed for this row is on disk before anything else
        // happens; automatic changes wait for the group's commit.
        if (p.timesAsked() != asked) group.commit();
        else group.changed();
        if (!report.withoutValue.empty()) zeroed.emplace_back(r.contract, report.withoutValue);
        if (keyOf(t, keyColumns) != oldKey) backToOldPlace(t, oldKey);
    }

    group.commit();
    p.files().closeAll();
    line.done(kScanDone);
    form.c("Command2").setVisible(false);
    // Amounts that had no value were read and stored as 0; the user is told
    // which, so they can be checked on the accounts.
    if (!zeroed.empty()) p.dialogs().message(zeroedNote(zeroed), "Velmora");
}

void CorrectDate(ui::Program& p, std::string& value, const std::string& description) {
    CorrectDate(p, value, description, [&p](const std::string& v, const std::string& d) {
        return AskDateOnErrorForm(p, v, d);
    });
}

void CorrectDate(ui::Program& p, std::string& value, const std::string& description, const CorrectionDialog& ask) {
    auto& s = p.shared();
    const AccountsEnv rules = env(p);
    for (;;) {
        s.ActionCode = "CHECKDATE";
        value = TidyDateText(value);
        if (DatePasses(rules, value)) break;
        value = ask(value, description);
    }
    s.ActionCode = "";
}

std::string AskDateOnErrorForm(ui::Program& p, const std::string& value, const std::string& description) {
    ui::Screen& form = p.screens().get("ErrorForm");
    form.c("Text1").setText("On Account Number -> " + description + " is BAD.");
    // The second line is the last-name question's: no other account's name
    // stays on it.
    form.c("Text2").setText("");
    for (const char* name : {"TxtAccountNO", "TxtBadData", "TxtFixedData"}) form.c(name).setVisible(true);
    form.c("TxtFixedData").setText("");
    form.c("TxtBadData").setText(value);
    form.c("TxtAccountNO").setText(account(p).contract);
    for (const char* name : {"Label1", "Label2", "LblBadMessage"}) form.c(name).setVisible(true);
    form.c("LblBadMessage").setCaption(p.shared().OldValueLabel);
    form.c("Command1").setCaption("Please Click Here when Error is Corrected.");
    form.c("TxtFixedData").setFocus();
    form.showModal();
    return form.c("TxtFixedData").text();
}

}  // namespace accounts
