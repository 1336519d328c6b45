/*
 * Runs the Rebuild Databases screen. Seven buttons each repair one database file through the
 * engine, two compact the customer or detail file into a new file, and a final step puts a
 * compacted file in place under a name the user types. Each long step first writes a status line
 * into the status box, which stays hidden until SetStatus reveals it, then yields so the line can
 * be painted. Damage found by a repair is reported in a message. Refusals of the final copy are
 * reported and swallowed; other failures propagate.
 */
#include "maintenance/rebuild.h"

#include "maintenance/change_date.h"
#include "maintenance/raw_editors.h"
#include "maintenance/rules/compaction.h"
#include "platform/engine/engine.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace maintenance {

using namespace ui;

namespace {

// ---- Control table

// The repair buttons and the files they repair.
struct RepairButton {
    const char* control;
    const char* file;
};
constexpr RepairButton kRepairs[] = {
    {"Command1", "cusfile.mdb"}, {"Command2", "detail.mdb"}, {"Command3", "comment.mdb"},
    {"Command4", "invoice.mdb"}, {"Command5", "stock.mdb"},  {"Command6", "trans.mdb"},
    {"Command7", "insurance.mdb"},
};

ControlTable rebuildControls() {
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look status{.back = colour::Yellow, .fore = colour::DarkRed, .font = "Courier New", .size = 15.75,
                      .bold = true, .align = Align::Center, .multiline = true};
    const Look button{.back = colour::Window, .font = "MS Sans Serif", .size = 8.25, .bold = true, .wrap = true};
    return {
        {.name = "Command1", .kind = Kind::Button, .left = 840, .top = 720, .width = 2655, .height = 375,
         .text = "Rebuild Cusfile", .look = button, .tab = 0},
        {.name = "Command8", .kind = Kind::Button, .left = 840, .top = 1200, .width = 2655, .height = 375,
         .text = "Compact Cusfile", .look = button, .tab = 1},
        {.name = "Command2", .kind = Kind::Button, .left = 840, .top = 1800, .width = 2655, .height = 375,
         .text = "Rebild Detail.mdb", .look = button, .tab = 2},
        {.name = "Command10", .kind = Kind::Button, .left = 840, .top = 2280, .width = 2655, .height = 375,
         .text = "Compact Detail.mdb", .look = button, .tab = 3},
        {.name = "Command3", .kind = Kind::Button, .left = 840, .top = 2880, .width = 2655, .height = 495,
         .text = "&C. comment.mdb", .look = button, .tab = 4},
        {.name = "Command4", .kind = Kind::Button, .left = 840, .top = 3600, .width = 2655, .height = 495,
         .text = "&D. invoice.mdb", .look = button, .tab = 5},
        {.name = "Command5", .kind = Kind::Button, .left = 5880, .top = 960, .width = 2655, .height = 495,
         .text = "&E. stock.mdb", .look = button, .tab = 6},
        {.name = "Command6", .kind = Kind::Button, .left = 5880, .top = 1800, .width = 2655, .height = 495,
         .text = "&F. trans.mdb", .look = button, .tab = 7},
        {.name = "Command7", .kind = Kind::Button, .left = 5880, .top = 2640, .width = 2655, .height = 495,
         .text = "&G. Insurance.mdb", .look = button, .tab = 8},
        {.name = "Command11", .kind = Kind::Button, .left = 480, .top = 6000, .width = 1695, .height = 495,
         .text = "Final Step", .look = button, .tab = 9},
        {.name = "cmdexit", .kind = Kind::Button, .left = 7920, .top = 6120, .width = 1455, .height = 495,
         .text = "&]  Utility Menu", .look = button, .tab = 10},
        // The status box: hidden until a button uses it.
        {.name = "RepairOK", .kind = Kind::TextBox, .left = 120, .top = 4800, .width = 9375, .height = 855,
         .look = status, .tab = 11, .visible = false},
        {.name = "Label1", .kind = Kind::Label, .left = 120, .top = 120, .width = 9495, .height = 495,
         .text = "Rebuild Databases", .look = title, .tab = 12},
    };
}

}  // namespace

// ---- Event wiring

Rebuild::Rebuild(Program& p) : Screen(p, {.name = "Rebuild", .caption = "Rebuild Databases"}, rebuildControls()) {
    // Each handler captures its own std::string copy of the file name, so Command2 passes
    // "detail.mdb" to RepairFile.
    for (const RepairButton& r : kRepairs)
        on(r.control, Event::Click, [this, file = std::string(r.file)] { RepairFile(file); });
    on("Command8", Event::Click, [this] { Command8_Click(); });
    on("Command10", Event::Click, [this] { Command10_Click(); });
    on("Command11", Event::Click, [this] { Command11_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void Rebuild::load() { PageSetUp(*this); }

// Every button that uses the status box shows it and replaces its whole text.
void Rebuild::SetStatus(const std::string& text) {
    Control& box = c("RepairOK");
    box.setVisible(true);
    box.setText(text);
}

void Rebuild::RepairFile(const std::string& name) {
    Program& p = program();
    // The status box is visible from here on; no code on this screen hides it again.
    SetStatus("Rebuilding File - " + name + " - Please Wait.");
    p.yield();
    platform::RepairReport rep = p.engine().repair("M:\\" + name);
    SetStatus("Rebuilding File - " + name + " - Done.");
    // What the repair found in a damaged file is the user's to know: rows it
    // could not read, rows set apart, where the damaged original is kept.
    if (rep.damaged || rep.rowsInConflict) {
        std::string text = "M:\\" + name + ":";
        for (const std::string& n : rep.notes) text += "\n" + n;
        p.dialogs().message(text, "Rebuild Databases");
    }
}

void Rebuild::Compact(const std::string& what, const std::string& source, const std::string& destination) {
    Program& p = program();
    SetStatus("Compacting " + what + " File - Please Wait.");
    p.yield();
    // If the compact throws, the failure propagates and the Please Wait text stays shown.
    CompactDatabase(p.engine(), p.files(), source, destination);
    SetStatus("Compacting " + what + " File DONE. There is one more step. Please Call Torvane Inc.");
}

// Source and destination differ, so the compacted copy is a separate file,
// M:\CusfileCompacted.mdb.
void Rebuild::Command8_Click() { Compact("Cusfile", "M:\\Cusfile.mdb", "M:\\CusfileCompacted.mdb"); }

void Rebuild::Command10_Click() { Compact("Detail", "M:\\detail.mdb", "M:\\DetailCompacted.mdb"); }

// Centres a 5000 × 3500 twip input box: on a display 15360 twips wide, the left edge is (15360 −
// 5000) / 2 = 5180. Cancel and an empty answer both come back as the text "No Response".
std::string Rebuild::AskText(const std::string& prompt, const std::string& title) {
    Program& p = program();
    std::optional<std::string> typed = p.dialogs().input(prompt, title, "", (p.displayWidthTwips() - 5000) / 2,
                                                         (p.displayHeightTwips() - 3500) / 2);
    if (!typed || typed->empty()) return "No Response";
    return *typed;
}

void Rebuild::Command11_Click() {
    Program& p = program();
    SetStatus("Copying Compacted Database ");
    p.yield();
    p.yield();
    // The copy goes through the engine, which needs no object made first;
    // the pause for painting stays.
    p.yield();
    std::string name = AskText("What is the Name of the File - (NO .mdb extension)", "Ask for Name of File");
    p.yield();
    // A typed answer of exactly "No Response" is treated like Cancel. The status text is cleared,
    // but the box stays visible.
    if (name == "No Response") {
        c("RepairOK").setText("");
        return;
    }
    try {
        PutCompactedInPlace(p.engine(), p.files(), name);
    } catch (const platform::Failure& f) {
        // Only refusals are handled here. Any other failure leaves this handler with the status
        // still showing the copy in progress.
        if (!IsRefusal(f)) throw;
        // Nothing was copied and nothing is lost: the user hears why and the
        // program goes on.
        SetStatus("Copying Compacted Database - NOT Done");
        std::string text = f.description();
        // Adds the sentence only when the description lacks it, so the message never says it
        // twice.
        if (text.find("Nothing was copied") == std::string::npos) text += " Nothing was copied.";
        p.dialogs().message(text, "Final Step");
        return;
    }
    SetStatus("Copying Compacted Database - Done");
}

void Rebuild::cmdexit_Click() {
    // This screen hides before the utility menu is shown, the reverse of the editors' exit order.
    Screen& utility = program().screens().get("Utility");
    hide();
    utility.show();
}

// Registers Rebuild, then the raw editors' screens, then Change Date's reset and shared values.
void registerScreens(Program& p) {
    p.screens().add("Rebuild", [](Program& pr) { return std::make_unique<Rebuild>(pr); });
    registerRawEditors(p);
    registerChangeDate(p);
}

}  // namespace maintenance
