/*
 * Offers the five mailing lists in a list box and opens the chosen one into the shared MailState
 * before handing over to the editor. Add shows the editor with an empty record and a pending add.
 * Change starts it on the first row in edit and clears the action code, so the editor updates
 * instead of adding. Any earlier list is closed before another is opened, and every failure closes
 * again, so a failed open leaves no set behind.
 */
#include <string>

#include "mailing/mailing_screens.h"
#include "menus/main_menu.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace mailing {

using namespace ui;

namespace {

// ---- Control table

ControlTable mailListsControls() {
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look list{.back = colour::White, .fore = colour::Black, .size = 12, .bold = true};
    const Look button{.back = colour::Window, .size = 9.75, .bold = true, .wrap = true};
    std::string items;
    // The names are joined with "|", as in "mail1.mdb|mail2.mdb|…", with no separator before the
    // first.
    for (const std::string& name : kMailLists) items += (items.empty() ? "" : "|") + name;
    return {
        {.name = "Lists", .kind = Kind::ListBox, .left = 3120, .top = 1200, .width = 3375, .height = 2055,
         .text = items, .look = list, .tab = 0},
        {.name = "CmdAdd", .kind = Kind::Button, .left = 3120, .top = 3600, .width = 1575, .height = 615,
         .text = "&Add", .look = button, .tab = 1},
        {.name = "CmdChange", .kind = Kind::Button, .left = 4920, .top = 3600, .width = 1575, .height = 615,
         .text = "&Change", .look = button, .tab = 2},
        // Moved to the common place by the load.
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Main Menu", .look = button, .tab = 3},
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 240, .width = 9600, .height = 495,
         .text = "Mailing Lists", .look = title, .tab = 4},
    };
}

}  // namespace

// ---- Event wiring

MailLists::MailLists(Program& p)
    : Screen(p, {.name = "MailLists", .caption = "Mailing Lists"}, mailListsControls()) {
    on("CmdAdd", Event::Click, [this] { CmdAdd_Click(); });
    on("CmdChange", Event::Click, [this] { CmdChange_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

MailState& mailState(Program& p) { return p.part<MailState>(); }

// The pointers are reset even when a close fails, so later checks of MailRecordSet and database
// always find them empty after this call.
void CloseMailList(Program& p) {
    MailState& m = mailState(p);
    try {
        if (m.MailRecordSet) m.MailRecordSet->close();
        if (m.database) m.database->close();
    } catch (const platform::Failure&) {
    }
    m.MailRecordSet.reset();
    m.database.reset();
}

void MailLists::load() { PageSetUp(*this, MoveExit::Yes); }

bool MailLists::openChosenList() {
    Program& p = program();
    const std::string name = c("Lists").text();
    if (name.empty()) {
        p.dialogs().message("Choose a mailing list first.");
        return false;
    }
    // This closes a list left open by an earlier visit before the new one takes its place.
    CloseMailList(p);
    MailState& m = mailState(p);
    try {
        // The list's file is opened on M:, so choosing mail3.mdb opens "M:\mail3.mdb".
        m.database = p.engine().open("M:\\" + name);
        m.MailRecordSet = m.database->openTable(kMailTable);
    } catch (const platform::Failure& f) {
        // This drops the database when it opened but its table did not.
        CloseMailList(p);
        p.dialogs().message("The mailing list " + name + " cannot be opened: " + f.description());
        return false;
    }
    return true;
}

void MailLists::CmdAdd_Click() {
    Program& p = program();
    if (!openChosenList()) return;
    // Setting the action code to "ADDNEW" makes the editor's exit add a row, and makes its step
    // and delete buttons refuse.
    p.shared().ActionCode = "ADDNEW";
    auto& editor = p.screens().get<MailEditor>("MailAC");
    // Clearing the record before ShowMailRecord blanks every box, the sequence number included.
    mailState(p).record = {};
    editor.ShowMailRecord();
    // A new entry has no sequence number until it is added.
    editor.c("TxtSequenceno").setVisible(false);
    editor.show();
    hide();
}

void MailLists::CmdChange_Click() {
    Program& p = program();
    if (!openChosenList()) return;
    MailState& m = mailState(p);
    bool onRow = false;
    try {
        // Any failure while moving to the first row, or while entering edit on it, lands in the
        // catch below.
        onRow = StartOnFirstRow(*m.MailRecordSet, m.record);
    } catch (const platform::Failure& f) {
        CloseMailList(p);
        p.dialogs().message("The mailing list " + c("Lists").text() + " cannot be changed now: " + f.description());
        return;
    }
    // An empty list cannot be changed, so it is closed again and the user is pointed to Add.
    if (!onRow) {
        CloseMailList(p);
        p.dialogs().message("The mailing list " + c("Lists").text() + " has no entries: add one with \"Add\".");
        return;
    }
    // An empty action code tells the editor that its exit updates the row in edit.
    p.shared().ActionCode.clear();
    auto& editor = p.screens().get<MailEditor>("MailAC");
    editor.ShowMailRecord();
    editor.c("TxtSequenceno").setVisible(true);
    editor.show();
    hide();
}

void MailLists::cmdexit_Click() { menus::ReturnToMainMenu(program(), *this); }

void registerScreens(Program& p) {
    // Each screen is registered with a factory that builds it for the program.
    p.screens().add("MailAC", [](Program& pr) { return std::make_unique<MailEditor>(pr); });
    p.screens().add("MailLists", [](Program& pr) { return std::make_unique<MailLists>(pr); });
}

}  // namespace mailing
