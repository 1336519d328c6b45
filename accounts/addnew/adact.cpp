#include "accounts/addnew/adact.h"

#include "accounts/program/account_program.h"
#include "accounts/rules/new_account.h"
#include "platform/numbers.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace accounts {

using namespace ui;

namespace {

// ---- Control table

// How a box takes what is typed.
enum class Entry {
    Free,            // free text
    Date,            // mask "##/##/####", checked by the date-box rule on leaving
    SocialSecurity,  // mask "###-##-####"
    EmptiedOnEntry,  // free text, emptied whenever it gets the focus
};

// One field of the screen: its silver caption box and its entry box, in the
// left or the right column.
struct Field {
    const char* caption;
    const char* box;
    int column;  // 0 left, 1 right
    int row;
    Entry entry;
};

// The fields in the order of their tab positions. The right column starts
// three rows down, leaving room beside the account number for the two error
// labels.
const std::vector<Field>& fields() {
    static const std::vector<Field> f = {
        {"Account Numb", "TXTCONTRACT", 0, 0, Entry::Free},
        {"Last Name", "txtlastname", 0, 1, Entry::Free},
        {"First Name", "txtfirstname", 0, 2, Entry::Free},
        {"Street Add. 1", "txtaddressone", 0, 3, Entry::Free},
        {"Street Add. 2", "Txtaddresstwo", 0, 4, Entry::Free},
        {"City", "txtcity", 0, 5, Entry::Free},
        {"State", "txtstate", 0, 6, Entry::Free},
        {"Zip Code", "TXTZIPCODE", 0, 7, Entry::Free},
        {"Home Tele", "TxtHomeTele", 0, 8, Entry::Free},
        {"Bus. Telephone", "TxtWorkphone", 0, 9, Entry::Free},
        {"Date of Birth", "txtdob", 0, 10, Entry::Date},
        {"Purchaser SS", "txtpurchaserss", 0, 11, Entry::SocialSecurity},
        {"Spouse Name", "txtspousename", 0, 12, Entry::Free},
        {"Spouse SS", "txtspousess", 0, 13, Entry::SocialSecurity},
        {"Section", "txtsection", 0, 14, Entry::Free},
        {"Title", "txttitle", 0, 15, Entry::Free},
        {"Purch. Date Most Recent", "Txtpchdate", 1, 3, Entry::Date},
        {"First Due Date Most Rec.", "txtorigduedate", 1, 4, Entry::Date},
        {"Credit Life Amount", "txtcl", 1, 5, Entry::EmptiedOnEntry},
        {"Accident & Sickness $$", "txtans", 1, 6, Entry::EmptiedOnEntry},
        {"Property Amount", "txtprop", 1, 7, Entry::EmptiedOnEntry},
        {"Unemployment Amount", "txtunempl", 1, 8, Entry::EmptiedOnEntry},
        {"Finance Charge", "txtFC", 1, 9, Entry::EmptiedOnEntry},
        {"Number Of Even Pay.", "txttmon1", 1, 10, Entry::EmptiedOnEntry},
        {"Even Payment Amount", "txttamt1", 1, 11, Entry::EmptiedOnEntry},
        {"Odd Payment Amount", "txttamt2", 1, 12, Entry::Free},
        {"Current Balance", "txtcurbal", 1, 13, Entry::EmptiedOnEntry},
    };
    return f;
}

constexpr int kFirstRowTop = 720, kRowStep = 360, kRowHeight = 300;
// The left boxes hold up to 35 characters of an address; the right ones are
// money fields (1335 twips).
constexpr int kLeftCaption = 120, kLeftCaptionWidth = 1695, kLeftBox = 1860, kLeftBoxWidth = 2880;
constexpr int kRightCaption = 4860, kRightCaptionWidth = 2355, kRightBox = 7260, kRightBoxWidth = 1335;
// Beside the right column's boxes: the total of payments and the hidden surcharge.
constexpr int kBesideBox = 8655, kBesideWidth = 825;
int rowTop(int row) { return kFirstRowTop + row * kRowStep; }

ControlTable adactControls() {
    const Look entry{.back = colour::Window, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    const Look caption{.back = colour::Grey, .fore = colour::Black, .font = "MS Sans Serif", .size = 8.25,
                       .bold = true};
    const Look button{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};
    const Look error{.back = colour::Red, .fore = colour::White, .font = "MS Sans Serif", .size = 18,
                     .align = Align::Center};
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    ControlTable t;
    int tab = 0;
    // The entry boxes first: the first of them gets the focus when the screen shows.
    for (const Field& f : fields()) {
        const bool right = f.column == 1;
        ControlDef box{.name = f.box, .kind = Kind::TextBox, .left = right ? kRightBox : kLeftBox,
                       .top = rowTop(f.row), .width = right ? kRightBoxWidth : kLeftBoxWidth,
                       .height = kRowHeight, .look = entry, .tab = tab++};
        if (f.entry == Entry::Date || f.entry == Entry::SocialSecurity) {
            box.kind = Kind::MaskedBox;
            box.mask = f.entry == Entry::Date ? "##/##/####" : "###-##-####";
        }
        t.push_back(box);
        if (std::string_view(f.box) == "txtFC")
            t.push_back({.name = "TxtSurcharge", .kind = Kind::TextBox, .left = kBesideBox, .top = rowTop(f.row),
                         .width = kBesideWidth, .height = kRowHeight, .look = entry, .tab = tab++,
                         .visible = false});
        if (std::string_view(f.box) == "txttamt2")
            t.push_back({.name = "txtFigure", .kind = Kind::TextBox, .left = kBesideBox, .top = rowTop(f.row),
                         .width = kBesideWidth, .height = kRowHeight, .look = entry, .tab = tab++});
    }
    t.push_back({.name = "Command1", .kind = Kind::Button, .left = 4860, .top = 6000, .width = 2040, .height = 615,
                 .text = "Add Account", .look = button, .tab = tab++});
    t.push_back({.name = "cmdEXIT", .kind = Kind::Button, .left = 7020, .top = 6000, .width = 2460, .height = 615,
                 .text = "&]  Utility Menu ACCOUNT NOT ADDED", .look = button, .tab = tab++});
    // The silver caption boxes, an indexed set in the order of the fields;
    // "Tot. Paymt" stands above the total of payments.
    int index = 0;
    for (const Field& f : fields()) {
        const bool right = f.column == 1;
        t.push_back({.name = "TxtCaption(" + std::to_string(index++) + ")", .kind = Kind::TextBox,
                     .left = right ? kRightCaption : kLeftCaption, .top = rowTop(f.row),
                     .width = right ? kRightCaptionWidth : kLeftCaptionWidth, .height = kRowHeight,
                     .text = f.caption, .look = caption, .tab = tab++});
    }
    t.push_back({.name = "TxtCaption(" + std::to_string(index++) + ")", .kind = Kind::TextBox, .left = kBesideBox,
                 .top = rowTop(11), .width = kBesideWidth, .height = kRowHeight, .text = "Tot. Paymt",
                 .look = caption, .tab = tab++});
    t.push_back({.name = "Error1", .kind = Kind::Label, .left = 4860, .top = 720, .width = 4620, .height = 480,
                 .text = "<== ACCOUNT ALREADY EXISTS", .look = error, .tab = tab++, .visible = false});
    t.push_back({.name = "Error2", .kind = Kind::Label, .left = 4860, .top = 1200, .width = 4620, .height = 480,
                 .text = "Please Click here to Retry", .look = error, .tab = tab++, .visible = false});
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 2400, .top = 120, .width = 4800, .height = 495,
                 .text = "Add New Accounts", .look = title, .tab = tab++});
    return t;
}

// The caption box of the "Section" field: a change of its text hides the error labels.
std::string sectionCaptionBox() {
    int index = 0;
    for (const Field& f : fields()) {
        if (std::string_view(f.box) == "txtsection") break;
        ++index;
    }
    return "TxtCaption(" + std::to_string(index) + ")";
}

// The field whose box the addition writes into the column; nullptr for a
// column no shown box writes.
const Field* fieldWriting(std::string_view column) {
    for (const NewAccountBox& b : newAccountBoxes())
        if (b.column == column)
            for (const Field& f : fields())
                if (b.box == f.box) return &f;
    return nullptr;
}

}  // namespace

// ---- Event wiring

Adact::Adact(Program& p)
    : Screen(p, {.name = "Adact", .caption = "Add New Accounts", .keyPreview = true}, adactControls()) {
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("Command1", Event::Click, [this] { AddAccount(); });
    on("cmdEXIT", Event::Click, [this] { cmdEXIT_Click(); });
    on("Error1", Event::Click, [this] { Error_Click(); });
    on("Error2", Event::Click, [this] { Error_Click(); });
    on(sectionCaptionBox(), Event::Change, [this] {
        c("Error1").setVisible(false);
        c("Error2").setVisible(false);
    });
    on("txtFigure", Event::LostFocus, [this] { FigureOddPayment(); });
    on("txttamt2", Event::LostFocus, [this] { FillOddPayment(); });
    for (const Field& f : fields()) {
        if (f.entry == Entry::Date) attachDateBox(*this, f.box);
        if (f.entry == Entry::EmptiedOnEntry) attach(*this, f.box, Behaviour::EmptyOnFocus);
    }
}

// ---- Routines

void Adact::load() { PageSetUp(*this); }

// Appends the account as typed. An account number that exists already
// shows the two error labels and keeps what was typed; a value the engine
// refuses is named in a message, and what was typed stays for correction.
// Nothing confirms an addition: the screen is emptied for the next account.
void Adact::AddAccount() {
    BoxTexts boxes;
    for (const NewAccountBox& b : newAccountBoxes()) boxes[std::string(b.box)] = c(std::string(b.box)).text();
    // The addition sets untouched date boxes to "01/01/1900" as it writes them.
    auto showDates = [&] {
        for (const NewAccountBox& b : newAccountBoxes())
            if (b.write == NewAccountWrite::Date) c(std::string(b.box)).setText(boxes[std::string(b.box)]);
    };
    AddOutcome outcome;
    try {
        outcome = AppendNewAccount(env(program()), boxes);
    } catch (const AdditionRefused& f) {
        showDates();
        const Field* field = fieldWriting(f.column());
        const std::string what = field ? std::string("\"") + field->caption + "\""
                                 : f.column().empty() ? std::string("the account") : f.column();
        program().dialogs().message("The account was not added: the database could not take " + what + ".\r\n\r\n" +
                                        f.description() + " (error " + std::to_string(f.number()) +
                                        ")\r\n\r\nPlease correct it and click Add Account again.",
                                    "Add New Accounts");
        if (field) c(field->box).setFocus();
        return;
    }
    showDates();
    switch (outcome) {
        case AddOutcome::AlreadyExists:
            c("Error1").setVisible(true);
            c("Error2").setVisible(true);
            return;
        case AddOutcome::NoAccountNumber:
            program().dialogs().message("Please type the account number: an account without one cannot be found "
                                        "again.",
                                        "Add New Accounts");
            c("TXTCONTRACT").setFocus();
            return;
        case AddOutcome::Added: ClearAddScreen(); return;
    }
}

void Adact::ClearAddScreen() {
    for (const char* box : {"TXTCONTRACT", "txtlastname", "txtfirstname", "txtaddressone", "Txtaddresstwo", "txtcity",
                            "txtstate", "TXTZIPCODE", "TxtHomeTele", "TxtWorkphone"})
        c(box).setText("");
    c("txtdob").setText("##/##/####");
    c("txtpurchaserss").setText("###-##-####");
    c("txtspousename").setText("");
    c("txtspousess").setText("###-##-####");
    c("txtsection").setText("");
    c("txttitle").setText("");
    c("Txtpchdate").setText("##/##/####");
    c("txtorigduedate").setText("##/##/####");
    for (const char* box : {"txtcl", "txtans", "txtprop", "txtunempl", "txttmon1", "txttamt1", "txttamt2",
                            "txtcurbal", "txtFC", "TxtSurcharge", "txtFigure"})
        c(box).setText("");
}

void Adact::FigureOddPayment() {
    OddPaymentTexts t{c("txttmon1").text(), c("txttamt1").text(), c("txttamt2").text(), c("txtFigure").text()};
    WorkOutOddPayment(t);
    if (t.tamt2 != c("txttamt2").text()) c("txttamt2").setText(t.tamt2);
    if (t.tmon1 != c("txttmon1").text()) c("txttmon1").setText(t.tmon1);
}

void Adact::FillOddPayment() {
    OddPaymentTexts t{c("txttmon1").text(), c("txttamt1").text(), c("txttamt2").text(), c("txtFigure").text()};
    FillOddPaymentFromEven(t);
    if (t.tamt2 != c("txttamt2").text()) c("txttamt2").setText(t.tamt2);
    if (t.tmon1 != c("txttmon1").text()) c("txttmon1").setText(t.tmon1);
}

void Adact::cmdEXIT_Click() {
    hide();
    program().screens().get("Utility").show();
    ClearAddScreen();
}

void Adact::Error_Click() {
    c("Error1").setVisible(false);
    c("Error2").setVisible(false);
    c("TXTCONTRACT").setText("");
}

void registerAddNewAccounts(Program& p) {
    p.screens().add("Adact", [](Program& pr) { return std::make_unique<Adact>(pr); });
}

}  // namespace accounts
