#include "maintenance/editor_layout.h"
#include "maintenance/raw_editors.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace maintenance {

using namespace ui;
using layout::Field;

namespace {

const std::vector<Field>& cusfileFields() {
    static const std::vector<Field> fields = {
        {"Account Number", "TxtContract", "contract", 10, colour::Yellow},
        {"Last Name", "TxtLastName", "lastname", 20},
        {"First Name", "Text3", "firstname", 15},
        {"Purchase Date (MM/DD/YYYY)", "Text5", "pchdate", 10},
        {"1st Pay Date (MM/DD/YYYY)", "Text7", "origduedate", 10},
        {"Prom. Pay Date (MM/DD/YYYY)", "Text9", "prompaydate", 10},
        {"Current Balance", "Text11", "curbal", 10},
        {"Even Payment $$", "Text14", "tamt1", 10},
        {"Odd Payment $$", "Text16", "tamt2", 10},
        {"Number Even Mon", "Text18", "tmon1", 10},
    };
    return fields;
}

// ---- Control table

ControlTable cusfileControls() {
    const Look note{.back = colour::Red, .fore = colour::White, .font = "MS Sans Serif", .size = 8.25, .bold = true,
                    .align = Align::Center, .frame = true};
    const Look warning{.back = colour::DarkRed, .fore = colour::White, .font = "MS Sans Serif", .size = 8.25,
                       .bold = true, .align = Align::Center, .frame = true};
    ControlTable t, captions;
    int tab = 0;
    constexpr int top = 840, step = 420;
    layout::addFields(t, captions, cusfileFields(), 360, 3000, 3480, 2580, top, step, tab);
    for (ControlDef& c : navigatorControls("Data1", "<- Move Backward              Move Forward ->", 360, 5280,
                                           5700, 375, tab))
        t.push_back(c);
    tab += 2;
    t.push_back({.name = "CmdDelete", .kind = Kind::Button, .left = 360, .top = 5880, .width = 2895, .height = 735,
                 .text = " DELETE This Record  NOT RECOVERABLE", .look = layout::kButton, .tab = tab++});
    // Placed by the load (see CusfileEdit::load).
    t.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8160, .top = 6360, .width = 1335, .height = 735,
                 .text = "Main Menu", .look = {.back = colour::Window, .bold = true, .wrap = true}, .tab = tab++});
    for (ControlDef& c : captions) t.push_back(c);
    // Beside the last box, and beside the three dates.
    t.push_back({.name = "LblAddOne", .kind = Kind::Label, .left = 6180, .top = top + 9 * step, .width = 3060,
                 .height = layout::kRowHeight, .text = "<- ADD 1 to get TOTAL TERM !!!", .look = note});
    t.push_back({.name = "LblDates", .kind = Kind::Label, .left = 6180, .top = top + 3 * step, .width = 3060,
                 .height = 2 * step + layout::kRowHeight,
                 .text = "These 3 are the ones that usually cause\r\nType Mismatch Errors. PLEASE BE SURE\r\nthat all "
                         "three dates are in MM/DD/YYYY format !!",
                 .look = warning});
    t.push_back(layout::title("Cusfile Editor - Be Careful"));
    return t;
}

}  // namespace

// ---- Event wiring

CusfileEdit::CusfileEdit(Program& p)
    : Screen(p, {.name = "CusfileEdit", .caption = "Cusfile Editor - Be Careful"}, cusfileControls()) {
    std::vector<Binding> bound = layout::bindingsOf(cusfileFields());
    // The account number cannot be changed here: it is never written, however
    // the row is left, and leaving its box puts back the number of the record
    // shown. That is the number the navigator put there, not the one the box
    // held when it got the focus: the navigator may have moved meanwhile.
    bound.front().showOnly = true;
    data1_ = std::make_unique<DataNavigator>(*this, "Data1", "M:\\cusfile.mdb", "Table1", bound);
    on("TxtContract", Event::LostFocus, [this] { c("TxtContract").setText(data1_->shownText("TxtContract")); });
    on("CmdDelete", Event::Click, [this] { CmdDelete_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void CusfileEdit::load() {
    PageSetUp(*this, MoveExit::Yes);
    data1_->open();
}

void CusfileEdit::CmdDelete_Click() { data1_->deleteCurrent(); }

void CusfileEdit::cmdexit_Click() {
    // What was typed is kept, as leaving the record would keep it.
    if (!data1_->saveRow()) return;
    program().screens().get("mainmnu").show();
    hide();
}

}  // namespace maintenance
