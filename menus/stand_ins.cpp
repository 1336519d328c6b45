#include "menus/stand_ins.h"

#include "menus/main_menu.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace menus {

using namespace ui;

namespace {

// ---- Control table

ControlTable standInControls(const StandInDef& d) {
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look note{.back = colour::Blue, .fore = colour::White, .font = "MS Sans Serif", .size = 9.75,
                    .bold = true, .align = Align::Center, .border = false};
    const Look button{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};
    // The note is built from the title, so each definition needs only a name, a title and a back
    // target.
    ControlTable t = {
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = d.back == BackTo::MainMenu ? "&]  Main Menu" : "&]  Utility Menu", .look = button, .tab = 0},
        {.name = "Label1", .kind = Kind::Label, .left = 120, .top = 240, .width = 9360, .height = 495,
         .text = d.title, .look = title, .tab = 1},
        {.name = "Label2", .kind = Kind::Label, .left = 1080, .top = 2640, .width = 7440, .height = 975,
         .text = "Stands in for the store system's " + d.title +
                 " screen, which is not part of this maintenance program." +
                 (d.name == "AccountLists" ? " Its mailing lists are here." : ""),
         .look = note, .tab = 2},
    };
    // This name test and the one in the note text must agree, because the constructor wires
    // CmdMailLists only when find locates that control.
    if (d.name == "AccountLists")
        t.push_back({.name = "CmdMailLists", .kind = Kind::Button, .left = 3480, .top = 1080, .width = 2655,
                     .height = 495, .text = "&Mailing Lists", .look = button, .tab = 3});
    return t;
}

}  // namespace

const std::vector<StandInDef>& standInDefs() {
    static const std::vector<StandInDef> defs = {
        {.name = "SalesMenu", .title = "Sales Menu", .back = BackTo::MainMenu},
        {.name = "ContractSales", .title = "Contract Sales", .back = BackTo::MainMenu},
        {.name = "AccountLists", .title = "Account Lists", .back = BackTo::MainMenu},
        {.name = "InventoryOps", .title = "Inventory Operations", .back = BackTo::MainMenu},
        {.name = "InventoryPrinting", .title = "Inventory Printing", .back = BackTo::MainMenu},
        {.name = "Checkup", .title = "Checkup", .back = BackTo::MainMenu},
        {.name = "LateCharges", .title = "Add Late Charges", .back = BackTo::UtilityMenu},
        {.name = "ConvertData", .title = "Convert Dos Data Files", .back = BackTo::UtilityMenu},
        {.name = "SpecialOptions", .title = "Special Options", .back = BackTo::UtilityMenu},
    };
    return defs;
}

// ---- Event wiring

StandIn::StandIn(Program& p, const StandInDef& d)
    : Screen(p, {.name = d.name, .caption = d.title}, standInControls(d)), back_(d.back) {
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
    if (find("CmdMailLists")) on("CmdMailLists", Event::Click, [this] { CmdMailLists_Click(); });
}

// ---- Routines

void StandIn::load() { PageSetUp(*this); }

void StandIn::cmdexit_Click() {
    if (back_ == BackTo::MainMenu) {
        ReturnToMainMenu(program(), *this);
        return;
    }
    program().screens().get("Utility").show();
    hide();
}

void StandIn::CmdMailLists_Click() {
    program().screens().get("MailLists").show();
    hide();
}

void registerStandIns(Program& p) {
    // Each factory captures its definition by value, so it does not depend on the loop variable
    // after the loop ends.
    for (const StandInDef& d : standInDefs())
        p.screens().add(d.name, [d](Program& pr) { return std::make_unique<StandIn>(pr, d); });
}

}  // namespace menus
