/*
 * Builds the Add/Change screen from the mailing columns and drives the list rules from its
 * buttons. The boxes are filled from, and read back into, the shared mail record, and the rules
 * load that record from, and store it into, the open record set. Get Next, Get Prior and Delete
 * first check through rowShown that a row is in edit. The steps read the screen before storing, so
 * what was typed is what reaches the file. A value the engine refuses keeps the screen open with
 * the typed text and moves the focus to its box. Both exits close the list and go back to
 * MailLists.
 */
#include "mailing/mailing_screens.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace mailing {

using namespace ui;

namespace {

constexpr const char* kDeleteCode = "DELETE MAIL RECORD";
constexpr const char* kAddCode = "ADDNEW";

// ---- Control table

// Boxes in Courier New, as wide as the characters they take; the masked
// boxes have no mask and take free text up to their column's width, since a
// title, a city or a state holds letters.
constexpr int kCharTwips = 105;
// A box gets a fixed 180 twips plus 105 per character it takes: a limit of 25 gives 180 + 2625 =
// 2805 twips, and a column without a limit (0) gets 1200.
int boxWidth(const MailColumn& c) { return c.boxLimit > 0 ? 180 + c.boxLimit * kCharTwips : 1200; }
bool masked(const MailColumn& c) {
    const std::string box = c.box;
    return box == "txttitle" || box == "txtcity" || box == "txtstate" || box == "TXTZIPCODE";
}

// Each column puts its box at left 2160 and its label at left 360 on the same row, at top 720 +
// row × 375, so the fourteenth row sits at 5595. The tab order runs boxes, buttons, labels, then
// the title.
ControlTable mailEditorControls() {
    const Look box{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 8.25};
    const Look caption{.back = colour::ButtonFace, .fore = colour::Black, .font = "MS Sans Serif", .size = 8.25,
                       .bold = true, .frame = true};
    const Look button{.back = colour::Window, .bold = true, .wrap = true};
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    constexpr int top = 720, step = 375, height = 315;
    ControlTable t;
    int tab = 0, row = 0;
    for (const MailColumn& c : mailColumns()) {
        ControlDef d{.name = c.box, .kind = masked(c) ? Kind::MaskedBox : Kind::TextBox, .left = 2160,
                     .top = top + row++ * step, .width = boxWidth(c), .height = height, .look = box, .tab = tab++,
                     .maxLength = c.boxLimit};
        // Shown, never written.
        if (c.cut < 0) d.enabled = false;
        t.push_back(d);
    }
    const ControlTable buttons = {
        {.name = "CmdGetNext", .kind = Kind::Button, .left = 7080, .top = 720, .width = 2055, .height = 615,
         .text = "Get Next", .look = button},
        {.name = "CmdGetPrior", .kind = Kind::Button, .left = 7080, .top = 1440, .width = 2055, .height = 615,
         .text = "Get Prior", .look = button},
        {.name = "CmdDelete", .kind = Kind::Button, .left = 7080, .top = 2160, .width = 2055, .height = 615,
         .text = "Delete Record", .look = button},
        // Moved to the common place by the load.
        {.name = "CmdExitUpdate", .kind = Kind::Button, .left = 7800, .top = 6120, .width = 1335, .height = 735,
         .text = "Exit and UPDATE", .look = button},
        {.name = "CmdExitNothing", .kind = Kind::Button, .left = 360, .top = 6240, .width = 1815, .height = 735,
         .text = "Exit and Do NOTHING", .look = button},
    };
    // The buttons take the tab indexes that follow the last box.
    for (ControlDef b : buttons) {
        b.tab = tab++;
        t.push_back(b);
    }
    // Restarting the row count puts every label level with its box.
    row = 0;
    for (const MailColumn& c : mailColumns())
        t.push_back({.name = std::string("Lbl") + c.box, .kind = Kind::Label, .left = 360,
                     .top = top + row++ * step, .width = 1695, .height = height, .text = c.caption, .look = caption,
                     .tab = tab++});
    t.push_back({.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
                 .text = "Add/Change", .look = title, .tab = tab++});
    return t;
}

}  // namespace

// ---- Event wiring

MailEditor::MailEditor(Program& p)
    : Screen(p, {.name = "MailAC", .caption = "Add/Change", .keyPreview = true}, mailEditorControls()) {
    // With key preview on, the screen sees each key first, so Enter can move on from any box.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("CmdGetNext", Event::Click, [this] { CmdGetNext_Click(); });
    on("CmdGetPrior", Event::Click, [this] { CmdGetPrior_Click(); });
    on("CmdDelete", Event::Click, [this] { CmdDelete_Click(); });
    on("CmdExitUpdate", Event::Click, [this] { CmdExitUpdate_Click(); });
    on("CmdExitNothing", Event::Click, [this] { CmdExitNothing_Click(); });
}

// ---- Routines

void MailEditor::load() {
    PageSetUp(*this);
    // This is the same place where MailLists puts its exit button.
    c("CmdExitUpdate").move(8040, 6240);
}

void MailEditor::ReadMailScreen() {
    MailRecord& r = mailState(program()).record;
    // The sequence number (cut -1) is never taken from the screen.
    for (const MailColumn& col : mailColumns())
        if (col.cut >= 0) r.*col.member = c(col.box).text();
}

void MailEditor::ShowMailRecord() {
    const MailRecord& r = mailState(program()).record;
    for (const MailColumn& col : mailColumns()) c(col.box).setText(r.*col.member);
}

bool MailEditor::rowShown() {
    Program& p = program();
    MailState& m = mailState(p);
    // Only a row in edit can be stored, stepped from or deleted. A new entry, or a list emptied by
    // deletes, has no such row.
    if (m.MailRecordSet && EditingRow(*m.MailRecordSet)) return true;
    if (p.shared().ActionCode == kAddCode)
        p.dialogs().message("This is a new entry: \"Exit and UPDATE\" adds it to the mailing list.");
    else
        p.dialogs().message("The mailing list has no entries left.");
    return false;
}

void MailEditor::refused(const MailValueRefused& f) {
    program().dialogs().message("Nothing was stored: " + std::string(f.column().caption) + " was refused (" +
                                f.description() + ").");
    c(f.column().box).setFocus();
}

void MailEditor::CmdGetNext_Click() { stepTo(Step::Next); }

void MailEditor::CmdGetPrior_Click() { stepTo(Step::Prior); }

void MailEditor::stepTo(Step step) {
    if (!rowShown()) return;
    MailState& m = mailState(program());
    // The screen goes into the record before the step, because StoreAndStep stores the record into
    // the row it leaves.
    ReadMailScreen();
    try {
        StoreAndStep(*m.MailRecordSet, m.record, step);
    } catch (const MailValueRefused& f) {
        // Returning before ShowMailRecord keeps the typed text in the boxes, so it can be
        // corrected.
        refused(f);
        return;
    }
    ShowMailRecord();
}

void MailEditor::CmdDelete_Click() {
    if (!rowShown()) return;
    Program& p = program();
    SharedValues& s = p.shared();
    // The answer is set to 1 before the confirmation screen shows. Only an answer of 13 left by
    // that screen stops the delete.
    s.ConfirmAnswer = 1;
    s.ActionCode = kDeleteCode;
    Screen& sure = p.screens().get("AreYouSure");
    sure.c("txtWarningBox").setText("Deleting Mail File Entry");
    sure.showModal();
    // Yielding lets the modal confirmation screen run and set its answer before it is read.
    p.yield();
    if (s.ConfirmAnswer == 13) return;
    MailState& m = mailState(p);
    // When the last row is deleted, the emptied record blanks every box.
    DeleteAndStep(*m.MailRecordSet, m.record);
    ShowMailRecord();
}

void MailEditor::CmdExitUpdate_Click() {
    Program& p = program();
    MailState& m = mailState(p);
    ReadMailScreen();
    try {
        if (p.shared().ActionCode == kAddCode) AddMailRow(*m.MailRecordSet, m.record);
        // A list left empty by a delete has no row to update.
        else if (EditingRow(*m.MailRecordSet)) UpdateMailRow(*m.MailRecordSet, m.record);
    } catch (const MailValueRefused& f) {
        refused(f);
        return;
    }
    // Add hid this box, so it is shown again for the next time the screen opens.
    c("TxtSequenceno").setVisible(true);
    leave();
}

void MailEditor::CmdExitNothing_Click() { leave(); }

void MailEditor::leave() {
    // The list is closed before MailLists shows, so that screen never meets a list still open.
    CloseMailList(program());
    program().screens().get("MailLists").show();
    hide();
}

}  // namespace mailing
