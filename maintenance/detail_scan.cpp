/*
 * Shows the payment history file (M:\detail.mdb, Table1) record by record through a data-bound
 * navigator, with thirteen fields in two columns, a date search, delete and exit. One Field list
 * feeds both the control table (boxes and captions) and the navigator's bindings, so each box name
 * and its column are paired in one place. load opens the navigator after the page set-up. Each
 * activation restarts browsing in PDDATE order. The search, the delete and the exit all work
 * through the navigator.
 */
#include "maintenance/editor_layout.h"
#include "maintenance/raw_editors.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace maintenance {

using namespace ui;
using layout::Field;

namespace {

// The first ten in the left column, the last three in the right one.
const std::vector<Field>& detailFields() {
    // The order matters: detailControls splits this list at the tenth entry, so inserting a field
    // moves which fields fall in the right column.
    static const std::vector<Field> fields = {
        {"Posted Date (MM/DD/YYYY)", "TxtDate", "posteddate", 10},
        {"Account Number", "TxtAccount", "AccountNumber", 15},
        {"Receipt Number/Type", "TxtReceiptNo", "Receipt", 15},
        {"Paid Date (MM/DD/YYYY)", "TxtLastName", "pddate", 30},
        {"Amount Paid", "TxtFirstName", "Ampaid", 20},
        {"Amount Due", "TxtCL", "Amdue", 15},
        {"Amount Late", "TxtANS", "Amlate", 15},
        {"Account Balance", "TxtCLRef", "Ambal", 15},
        {"Operator Number", "TxtANSRef", "Operator", 15},
        {"Posted Date", "TxtPropREf", "PostedDate", 15},
        {"Prior Balance", "TxtPbalance", "PriorBalance", 15},
        {"Name on Receipt", "TxtReceiptName", "Spare1", 20},
        {"Comment Etc.", "TxtComment", "Spare2", 20},
    };
    return fields;
}

// ---- Control table

ControlTable detailControls() {
    const std::vector<Field>& all = detailFields();
    // The ten left rows end at 720 + 9 × 390 = 4230. The right three sit at 720, 1110 and 1500,
    // which leaves room for Text1 at 1980.
    const std::vector<Field> left(all.begin(), all.begin() + 10), right(all.begin() + 10, all.end());
    ControlTable t, captions;
    int tab = 0;
    constexpr int top = 720, step = 390;
    layout::addFields(t, captions, left, 240, 2520, 2820, 2700, top, step, tab);
    layout::addFields(t, captions, right, 5640, 1500, 7200, 2280, top, step, tab);
    t.push_back({.name = "Text1", .kind = Kind::TextBox, .left = 5640, .top = 1980, .width = 3840, .height = 1095,
                 .look = {.back = colour::Yellow, .fore = colour::Red, .font = "Courier New", .size = 14.25,
                          .bold = true, .align = Align::Center, .multiline = true},
                 .tab = tab++});
    t.push_back({.name = "CmdSearch", .kind = Kind::Button, .left = 5640, .top = 3240, .width = 3840, .height = 495,
                 .text = "Click Here to START SEARCH at Date Below", .look = layout::kButton, .tab = tab++});
    t.push_back({.name = "TxtStartDate", .kind = Kind::TextBox, .left = 6810, .top = 3840, .width = 1500,
                 .height = layout::kRowHeight, .look = layout::kBound, .tab = tab++, .maxLength = 10});
    for (ControlDef& c : navigatorControls("Data1", "<- Move Backward              Move Forward ->", 240, 4800,
                                           5280, 375, tab))
        t.push_back(c);
    // Advances tab by two past the navigator's first position. With boxes 0–12, Text1 13,
    // CmdSearch 14 and TxtStartDate 15, CmdDelete takes 18.
    tab += 2;
    t.push_back({.name = "CmdDelete", .kind = Kind::Button, .left = 240, .top = 5400, .width = 2895, .height = 735,
                 .text = " DELETE This Record  NOT RECOVERABLE", .look = layout::kButton, .tab = tab++});
    t.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
                 .text = "Utility Menu", .look = {.back = colour::Window, .bold = true, .wrap = true}, .tab = tab++});
    // Captions are appended after every tab-ordered control and carry no tab position.
    for (ControlDef& c : captions) t.push_back(c);
    t.push_back(layout::title("Detail Editor - Be Careful"));
    return t;
}

}  // namespace

// ---- Event wiring

DetailScan::DetailScan(Program& p)
    : Screen(p, {.name = "DetailScan", .caption = "Detail Editor - Be Careful"}, detailControls()) {
    // The navigator is built after the screen's controls exist, and is bound to the same box names
    // the control table created.
    data1_ = std::make_unique<DataNavigator>(*this, "Data1", "M:\\detail.mdb", "Table1",
                                             layout::bindingsOf(detailFields()));
    on("CmdSearch", Event::Click, [this] { CmdSearch_Click(); });
    on("CmdDelete", Event::Click, [this] { CmdDelete_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void DetailScan::load() {
    PageSetUp(*this);
    data1_->open();
}

// Each time the editor becomes the active screen: browsing starts at the
// first record in paid-date order, and the search box offers its posted date.
void DetailScan::activate() { BeginDatedBrowsing(*this, *data1_, "PDDATE"); }

void DetailScan::CmdSearch_Click() { SearchByDate(*this, *data1_); }

void DetailScan::CmdDelete_Click() { data1_->deleteCurrent(); }

void DetailScan::cmdexit_Click() {
    // If the navigator refuses to save the row, the user stays on this screen. Otherwise the
    // Utility menu is shown before this editor hides.
    if (!data1_->saveRow()) return;
    program().screens().get("Utility").show();
    hide();
}

}  // namespace maintenance
