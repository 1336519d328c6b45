/*
 * Shows the insurance file (M:\Insurance.mdb, Table1) record by record through a data-bound
 * navigator, with a date search, delete and exit. One Field list drives both the boxes and the
 * navigator's bindings. The screen has keyPreview set, and it hands each key press to
 * AdvanceOnEnter. Each activation restarts browsing in dateinsured order and offers the record's
 * date for the search.
 */
#include "maintenance/editor_layout.h"
#include "maintenance/raw_editors.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace maintenance {

using namespace ui;
using layout::Field;

namespace {

const std::vector<Field>& insuranceFields() {
    // The insurance type box carries a tooltip listing its codes. The other fields take the
    // default white back and no tooltip.
    static const std::vector<Field> fields = {
        {"Date (MM/DD/YYYY)", "TxtDate", "DateInsured", 10},
        {"Account Number", "TxtAccount", "AccountNumber", 15},
        {"Last Name", "TxtLastName", "LastName", 30},
        {"First Name", "TxtFirstName", "FirstMiddle", 20},
        {"Co-Insured Last Name", "TxtCL", "colastname", 15},
        {"Co-Insured First Name", "TxtANS", "cofirstmiddle", 15},
        {"Insurance Type", "TxtCLRef", "insurancetype", 15, colour::White,
         "1 Single Life - 2 Joint Life - 3 A&H - 4 property - 5 clref - 6 ans refund - 7 prop refund - 8 Unmpl - 9 "
         "unemplref"},
        {"Amount Insured", "TxtANSRef", "amount", 15},
        {"Date Insured", "TxtPropREf", "dateinsured", 15},
    };
    return fields;
}

// ---- Control table

ControlTable insuranceControls() {
    ControlTable t, captions;
    int tab = 0;
    constexpr int top = 720, step = 390;
    // Nine fields in one column, from 720 down in steps of 390, so the last is at 720 + 8 × 390 =
    // 3840. The navigator below starts at 4440.
    layout::addFields(t, captions, insuranceFields(), 240, 2520, 2820, 3660, top, step, tab);
    t.push_back({.name = "CmdSearch", .kind = Kind::Button, .left = 6720, .top = 720, .width = 2640, .height = 735,
                 .text = "Click Here to START SEARCH at Date Below", .look = layout::kButton, .tab = tab++});
    t.push_back({.name = "TxtStartDate", .kind = Kind::TextBox, .left = 7290, .top = 1560, .width = 1500,
                 .height = layout::kRowHeight, .look = layout::kBound, .tab = tab++, .maxLength = 10});
    for (ControlDef& c : navigatorControls("Data1", "<- Move Backward              Move Forward ->", 240, 4440,
                                           5280, 375, tab))
        t.push_back(c);
    // Tab positions run: boxes 0–8, CmdSearch 9, TxtStartDate 10, the navigator from 11. Skipping
    // two gives CmdDelete 13 and cmdexit 14.
    tab += 2;
    t.push_back({.name = "CmdDelete", .kind = Kind::Button, .left = 240, .top = 5040, .width = 2895, .height = 735,
                 .text = " DELETE This Record  NOT RECOVERABLE", .look = layout::kButton, .tab = tab++,
                 .tooltip = "Click this and this record is NOT COMING BACK. IT IS GONE !!!!!"});
    t.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
                 .text = "Main Menu", .look = {.back = colour::Window, .bold = true, .wrap = true}, .tab = tab++});
    for (ControlDef& c : captions) t.push_back(c);
    t.push_back(layout::title("Insurance File Editor - Be Careful"));
    return t;
}

}  // namespace

// ---- Event wiring

InsuranceScan::InsuranceScan(Program& p)
    : Screen(p, {.name = "InsuranceScan", .caption = "Insurance File Editor - Be Careful", .keyPreview = true},
             insuranceControls()) {
    // The navigator's bindings use the same box names the control table just created.
    data1_ = std::make_unique<DataNavigator>(*this, "Data1", "M:\\Insurance.mdb", "Table1",
                                             layout::bindingsOf(insuranceFields()));
    // The key code is passed by reference, so AdvanceOnEnter may change or clear it.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("CmdSearch", Event::Click, [this] { CmdSearch_Click(); });
    on("CmdDelete", Event::Click, [this] { CmdDelete_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void InsuranceScan::load() {
    PageSetUp(*this);
    data1_->open();
}

// Each time the editor becomes the active screen: browsing starts at the
// first record in date order, and the search box offers its date.
void InsuranceScan::activate() { BeginDatedBrowsing(*this, *data1_, "dateinsured"); }

void InsuranceScan::CmdSearch_Click() { SearchByDate(*this, *data1_); }

void InsuranceScan::CmdDelete_Click() { data1_->deleteCurrent(); }

void InsuranceScan::cmdexit_Click() {
    // If the navigator refuses to save the row, the user stays here. Otherwise the main menu, not
    // the utility menu, is shown.
    if (!data1_->saveRow()) return;
    program().screens().get("mainmnu").show();
    hide();
}

}  // namespace maintenance
