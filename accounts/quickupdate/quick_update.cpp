/*
 * Builds the quick-update screen QuickUpd and runs the routine that opens it. QuickUpdate asks for
 * the password and an account number, then seeks and loads the account into the shared account
 * record. It fills the boxes with FillQuickUpdateScreen and hands the row, still in edit mode, to
 * the screen through holdRow. The screen keeps that row in row_ and the filled texts in filled_.
 * CmdSave_Click reads the boxes back, stores the record into row_ and updates it, while
 * CmdCancel_Click cancels the edit; both end in backToUtilityMenu, which drops the row and returns
 * to the Utility screen.
 */
#include "accounts/quickupdate/quick_update.h"

#include "accounts/program/account_program.h"
#include "accounts/rules/quick_update_boxes.h"
#include "platform/codepage.h"
#include "platform/numbers.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;

namespace {

// Caption of the screen and of each prompt and message shown in this file.
constexpr const char* kTitle = "Quick Update";
// Compared with the answer after asciiLower, so the typed password matches whatever its case; the
// constant must stay lower case for any answer to match.
constexpr const char* kPassword = "zarnoke";

// ---- Control table

// The boxes the quick-update screen must have, each under its caption, in two
// columns; the tab positions follow the columns down.
struct Field {
    const char* caption;
    // Control name of the entry box, matched exactly by captionOf and by the control lookups, so
    // the mixed case must stay as written.
    const char* box;
    int column;  // 0 left, 1 right
    // Row within its column; the box's top is kFirstRowTop + row * kRowStep, e.g. row 3 sits at
    // 720 + 990 = 1710.
    int row;
};

// Built once on first call and returned by reference; its order sets the tab order of the entry
// boxes and the indexes of the caption boxes.
const std::vector<Field>& fields() {
    static const std::vector<Field> f = {
        {"Account Numb", "TxtContract", 0, 0},
        {"Last Name", "TxtLastName", 0, 1},
        {"First Name", "txtfirstname", 0, 2},
        {"Street Add. 1", "txtaddressone", 0, 3},
        {"Street Add. 2", "Txtaddresstwo", 0, 4},
        {"City", "txtcity", 0, 5},
        {"State", "txtstate", 0, 6},
        {"Zip Code", "TXTZIPCODE", 0, 7},
        {"Home Tele", "TxtHomeTele", 0, 8},
        {"Location of Phone", "txttelelocation", 0, 9},
        {"Bus. Telephone", "TxtWorkphone", 0, 10},
        {"Date of Birth", "TxtDOB", 0, 11},
        {"Purchaser SS", "TxtPurchaserSS", 0, 12},
        {"Spouse Name", "txtspousename", 0, 13},
        {"Spouse SS", "txtspousess", 0, 14},
        {"Section", "txtsection", 0, 15},
        {"Title", "txttitle", 0, 16},
        {"Status", "txtstatus", 0, 17},
        {"Purch. Date Most Recent", "Txtpchdate", 1, 0},
        {"First Due Date Most Rec.", "txtorigduedate", 1, 1},
        {"Credit Life Amount", "txtcl", 1, 2},
        {"Accident & Sickness $$", "txtans", 1, 3},
        {"Property Amount", "txtprop", 1, 4},
        {"Unemployment Amount", "txtunempl", 1, 5},
        {"Finance Charge", "txtfinancecharge", 1, 6},
        {"Number Of Even Pay.", "txttmon1", 1, 7},
        {"Even Payment Amount", "txttamt1", 1, 8},
        {"Odd Payment Amount", "txttamt2", 1, 9},
        {"Current Balance", "txtcurbal", 1, 10},
    };
    return f;
}

// Linear search; a box not in the table gives back its own name, so the message still names
// something.
std::string captionOf(std::string_view box) {
    for (const Field& f : fields())
        if (box == f.box) return f.caption;
    return std::string(box);
}

// The kind comes from quickUpdateBoxes, not from this table; a box missing there is treated as
// plain text and left-aligned.
bool isMoneyBox(std::string_view box) {
    for (const QuickUpdateBox& b : quickUpdateBoxes())
        if (b.box == box) return b.kind == QuickBoxKind::Money;
    return false;
}

// Each row is 300 high with a 30 gap before the next, hence the step of 330.
constexpr int kFirstRowTop = 720, kRowStep = 330, kRowHeight = 300;
// The left boxes are wide enough for the widest texts the columns hold (35
// characters of an address), the right ones for money texts of millions.
constexpr int kLeftCaption = 120, kLeftCaptionWidth = 1695, kLeftBox = 1860, kLeftBoxWidth = 3000;
constexpr int kRightCaption = 5040, kRightCaptionWidth = 2355, kRightBox = 7440, kRightBoxWidth = 2040;

// Entry boxes come first and take tabs 0 to 28 (18 left rows and 11 right ones), then Save and
// Cancel take 29 and 30; the caption boxes and the title label are given no tab.
ControlTable quickUpdControls() {
    const Look entry{.back = colour::Window, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    // Differs from the entry look only by right alignment, used for the boxes isMoneyBox reports
    // as money.
    const Look money{.back = colour::Window, .fore = colour::Black, .font = "Courier New", .size = 9.75,
                     .align = Align::Right};
    const Look caption{.back = colour::Grey, .fore = colour::Black, .font = "MS Sans Serif", .size = 8.25,
                       .bold = true};
    const Look button{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true};
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    ControlTable t;
    int tab = 0;
    for (const Field& f : fields()) {
        const bool right = f.column == 1;
        t.push_back({.name = f.box, .kind = Kind::TextBox, .left = right ? kRightBox : kLeftBox,
                     .top = kFirstRowTop + f.row * kRowStep, .width = right ? kRightBoxWidth : kLeftBoxWidth,
                     .height = kRowHeight, .look = isMoneyBox(f.box) ? money : entry, .tab = tab++});
    }
    // Sits under the right column, whose last row (10) ends at 720 + 3300 + 300 = 4320, beside the
    // lower rows of the left column.
    t.push_back({.name = "CmdSave", .kind = Kind::Button, .left = 5040, .top = 5880, .width = 2055, .height = 615,
                 .text = "&Save", .look = button, .tab = tab++});
    t.push_back({.name = "CmdCancel", .kind = Kind::Button, .left = 7425, .top = 5880, .width = 2055,
                 .height = 615, .text = "&Cancel", .look = button, .tab = tab++});
    // The silver caption boxes, an indexed set in the order of the fields.
    int index = 0;
    for (const Field& f : fields()) {
        const bool right = f.column == 1;
        // Named TxtCaption(0) to TxtCaption(28) in the order of fields(), each at the same top as
        // its entry box.
        t.push_back({.name = "TxtCaption(" + std::to_string(index++) + ")", .kind = Kind::TextBox,
                     .left = right ? kRightCaption : kLeftCaption, .top = kFirstRowTop + f.row * kRowStep,
                     .width = right ? kRightCaptionWidth : kLeftCaptionWidth, .height = kRowHeight,
                     .text = f.caption, .look = caption});
    }
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 2400, .top = 120, .width = 4800, .height = 495,
                 .text = "Quick Update", .look = title});
    return t;
}

}  // namespace

// ---- Event wiring

QuickUpd::QuickUpd(Program& p)
    : Screen(p, {.name = "QuickUpd", .caption = kTitle, .keyPreview = true}, quickUpdControls()) {
    // With keyPreview set, the screen's key handler gets each key press; the key is passed by
    // reference so the handler can change it.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("CmdSave", Event::Click, [this] { CmdSave_Click(); });
    on("CmdCancel", Event::Click, [this] { CmdCancel_Click(); });
    // Only these three boxes get the date behaviour; holdRow resets their back colour for each new
    // account.
    for (const char* box : {"TxtDOB", "Txtpchdate", "txtorigduedate"}) attachDateBox(*this, box);
    // Every box in the table, the date boxes included, also gets SelectAll.
    for (const Field& f : fields()) attach(*this, f.box, Behaviour::SelectAll);
}

// ---- Routines

void QuickUpdate(Program& p) {
    Dialogs& d = p.dialogs();
    // An input that returns no text becomes the empty string, which each caller here treats as
    // giving up.
    auto ask = [&d](const std::string& prompt, const std::string& defaultText) {
        return d.input(prompt, kTitle, defaultText).value_or("");
    };
    // The default single space is neither empty nor the password, so an answer left as it was asks
    // again.
    std::string answer = ask("What is the Password?", " ");
    // Loops until the password or an empty answer; only the empty answer reaches the return below.
    while (!answer.empty() && platform::asciiLower(answer) != kPassword)
        answer = ask("Invalid password, please try again", " ");
    if (platform::asciiLower(answer) != kPassword) return;

    CustomerFile& cf = customerFile(p);
    // Taken once, so the seek and the load use the same rules value.
    const AccountsEnv rules = env(p);
    std::string prompt = "What Account Number?";
    for (;;) {
        // The answer goes straight into the customer file, where SeekAccount reads it.
        cf.AccountToFind = ask(prompt, "");
        if (cf.AccountToFind.empty()) return;
        SeekAccount(rules);
        // An engine error leaves no account to show: another account's values
        // must not appear as this one's.
        if (cf.SeekErrorNumber != 0) {
            d.message("Account " + cf.AccountToFind + " could not be looked up in the customer file.\r\n\r\n" +
                          cf.SeekErrorDescription + " (error " + platform::numberText(cf.SeekErrorNumber) +
                          ")\r\n\r\nNothing was loaded.",
                      kTitle);
            return;
        }
        // A match leaves the row in edit mode and ends the loop; no match asks again with the
        // warning prompt.
        if (!customerTable(cf).noMatch()) break;
        prompt = "Invalid account number - What Account Number?";
    }
    // The row stays in edit mode, and so locked, until the screen saves or cancels.
    std::shared_ptr<platform::Recordset> row = cf.CustomerTable;
    LoadReport report;
    try {
        report = LoadAccountRecord(rules);
    } catch (const platform::Failure& f) {
        // A failure while cancelling is ignored so that the load failure is the one reported.
        try {
            row->cancelUpdate();  // lets the row go again
        } catch (const platform::Failure&) {
        }
        d.message("Account " + cf.AccountToFind + " could not be loaded.\r\n\r\n" + f.description() + " (error " +
                      std::to_string(f.number()) + ")\r\n\r\nNothing was changed.",
                  kTitle);
        return;
    }
    // NULL columns were read as 0 or empty; their names are joined with ", ", e.g. "a, b".
    if (!report.withoutValue.empty()) {
        std::string columns;
        for (const std::string& c : report.withoutValue) columns += (columns.empty() ? "" : ", ") + c;
        d.message("Account " + account(p).contract + " had no value in: " + columns +
                      ".\r\n\r\nThese show as 0, and are stored as 0 when the account is saved.",
                  kTitle);
    }
    // Order matters: the boxes are filled before holdRow copies their texts into filled_, and the
    // screen is shown last.
    FillQuickUpdateScreen(p);
    auto& screen = p.screens().get<QuickUpd>("QuickUpd");
    screen.holdRow(row);
    screen.show();
}

// Money boxes go through the shared MoneyValue and MoneyText pair so MoneyToText formats them,
// overwriting both for each box; other boxes get QuickUpdateBoxText directly.
void FillQuickUpdateScreen(Program& p) {
    Screen& s = p.screens().get("QuickUpd");
    const AccountRecord& r = account(p);
    for (const QuickUpdateBox& b : quickUpdateBoxes()) {
        Control& box = s.c(std::string(b.box));
        if (b.kind == QuickBoxKind::Money) {
            p.shared().MoneyValue = QuickUpdateBoxAmount(r, b).toDouble();
            MoneyToText(p);
            box.setText(p.shared().MoneyText);
        } else {
            box.setText(QuickUpdateBoxText(r, b));
        }
    }
}

void QuickUpd::load() { PageSetUp(*this); }

void QuickUpd::holdRow(std::shared_ptr<platform::Recordset> row) {
    row_ = std::move(row);
    // Cleared first so no text from the previous account lingers.
    filled_.clear();
    // These filled texts are passed to ReadQuickUpdateBoxes on Save beside the typed ones.
    for (const QuickUpdateBox& b : quickUpdateBoxes()) filled_[std::string(b.box)] = c(std::string(b.box)).text();
    // A date box left light orange for the account before starts white again.
    for (const char* box : {"TxtDOB", "Txtpchdate", "txtorigduedate"}) c(box).setBackColor(colour::Window);
}

// Copies the boxes into the account record and stores it into the row held
// since the seek. A money box that is no number is named and nothing is
// stored; a row the engine refuses is reported, and the screen stays while
// the row is still being edited.
void QuickUpd::CmdSave_Click() {
    Dialogs& d = program().dialogs();
    BoxTexts typed;
    for (const QuickUpdateBox& b : quickUpdateBoxes()) typed[std::string(b.box)] = c(std::string(b.box)).text();
    // A non-null result is the refused box; the store is skipped, the row stays in edit mode and
    // focus goes to that box.
    if (const QuickUpdateBox* refused = ReadQuickUpdateBoxes(account(program()), typed, filled_)) {
        d.message("\"" + captionOf(refused->box) + "\" is not an amount: " + typed[std::string(refused->box)] +
                      "\r\n\r\nNothing was saved. Please correct it and click Save again.",
                  kTitle);
        c(std::string(refused->box)).setFocus();
        return;
    }
    // The shared handles may have been opened afresh meanwhile: the store
    // goes to the row this screen holds.
    customerFile(program()).CustomerTable = row_;
    try {
        StoreAccountRecord(env(program()));
        row_->update();
    } catch (const platform::Failure& f) {
        // storeColumns cancels the edit when a column is refused, and then the screen closes after
        // the message; a row still in edit mode keeps the screen open for another Save.
        const bool stillEditing = row_->editMode() != platform::EditMode::None;
        d.message("The account was not saved.\r\n\r\n" + f.description() + " (error " + std::to_string(f.number()) +
                      ")" + (stillEditing ? "\r\n\r\nPlease correct it and click Save again." : ""),
                  kTitle);
        if (stillEditing) return;
    }
    // Reached after a successful update or once the row is no longer being edited.
    backToUtilityMenu();
}

void QuickUpd::CmdCancel_Click() {
    // Cancels only a row still in edit mode; a null row_ or one already cancelled is skipped.
    if (row_ && row_->editMode() != platform::EditMode::None) row_->cancelUpdate();
    backToUtilityMenu();
}

void QuickUpd::backToUtilityMenu() {
    // Releases this screen's share of the row before leaving.
    row_.reset();
    program().screens().get("Utility").show();
    hide();
}

void registerQuickUpdate(Program& p) {
    // The factory builds the screen under the name that QuickUpdate and FillQuickUpdateScreen use
    // to fetch it.
    p.screens().add("QuickUpd", [](Program& pr) { return std::make_unique<QuickUpd>(pr); });
}

}  // namespace accounts
