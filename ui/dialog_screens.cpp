/*
 * Builds the program's small screens from control tables: a yes/no confirmation, a message screen,
 * an input box, two help layouts, a thirty-line serial-number entry screen, and three
 * title-and-close screens. registerDialogScreens adds a factory for each under its name. Each
 * constructor wires the click handlers, and each load places the page through PageSetUp. The
 * confirmation, message and input screens talk to their callers only through the program's shared
 * values. They read ActionCode and write ConfirmAnswer, FieldChanged, ScratchText or
 * ScratchNumber, so a caller sets ActionCode before showing the screen and reads the result after
 * it hides.
 */
#include "ui/dialog_screens.h"

#include <memory>
#include <string>
#include <vector>

#include "ui/conventions.h"
#include "ui/password.h"
#include "ui/program.h"

namespace ui {

namespace {

// Looks the small screens share.
const Look kTitle{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25, .bold = true,
                  .underline = true, .align = Align::Center, .border = false};
// Window-coloured button with wrapped text, shared by the Cancel, Prior Screen, Inventory Screen
// and Close buttons.
const Look kButton{.back = colour::Window, .wrap = true};

// The title line at the top of a small screen.
ControlDef titleRow(const std::string& text, int tab) {
    // Always named Label1 and 9600 twips wide at top 120, so each table below uses it once to keep
    // control names unique.
    return {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495, .text = text,
            .look = kTitle, .tab = tab};
}

// ---- Confirmation: control table

ControlTable areYouSureControls() {
    const Look warning{.back = colour::Yellow, .fore = colour::Red, .size = 13.5, .align = Align::Center,
                       .multiline = true};
    const Look big{.back = colour::Window, .size = 18, .wrap = true};
    // Going back is the first tab position: a stray Enter or space goes back.
    // (The tables of these screens are in tab order: the toolkit gives the
    // first focus by the order of creation.)
    return {
        {.name = "Command1", .kind = Kind::Button, .left = 5640, .top = 4080, .width = 2415, .height = 1335,
         .text = "NO - Go Back I didn't mean it.", .look = big, .tab = 0},
        {.name = "Command2", .kind = Kind::Button, .left = 1440, .top = 4080, .width = 2535, .height = 1335,
         .text = "GO On - I know what I am doing", .look = big, .tab = 1},
        {.name = "txtWarningBox", .kind = Kind::TextBox, .left = 0, .top = 1200, .width = 9615, .height = 1215,
         .look = warning, .tab = 2},
    };
}

}  // namespace

// ---- Confirmation: event wiring

AreYouSure::AreYouSure(Program& p) : Screen(p, {.name = "AreYouSure", .caption = "Are You Sure"}, areYouSureControls()) {
    // Command2 is the "GO On" button and Command1 the "NO - Go Back" button, which holds tab
    // position 0.
    on("Command2", Event::Click, [this] { Command2_Click(); });
    on("Command1", Event::Click, [this] { Command1_Click(); });
}

// ---- Confirmation: routines

void AreYouSure::load() { PageSetUp(*this); }

// For POSTHANDSALE the posting screen is shown before this screen and the hand-sale screen are
// hidden. For ADD LATE CHARGES this screen only hides. Any other code also writes ConfirmAnswer.
void AreYouSure::Command2_Click() {
    Program& p = program();
    auto& s = p.shared();
    if (s.ActionCode == "POSTHANDSALE") {
        p.screens().get(kHandSalePostingScreen).show();
        hide();
        p.screens().get(kHandSaleScreen).hide();
    } else if (s.ActionCode == "ADD LATE CHARGES") {
        hide();
    } else {
        // Written only in this branch, so after POSTHANDSALE or ADD LATE CHARGES ConfirmAnswer
        // keeps whatever value it held before.
        s.ConfirmAnswer = 12;
        hide();
    }
}

// Same branches as Command2_Click, but on POSTHANDSALE the hand-sale screen stays open, and the
// default branch writes 13 instead of 12.
void AreYouSure::Command1_Click() {
    Program& p = program();
    auto& s = p.shared();
    if (s.ActionCode == "POSTHANDSALE") {
        p.screens().get(kHandSalePostingScreen).show();
        hide();
    } else if (s.ActionCode == "ADD LATE CHARGES") {
        hide();
    } else {
        s.ConfirmAnswer = 13;
        hide();
    }
    // Runs after every branch, so going back always clears ScratchNumber, while the GO On button
    // leaves it as it was.
    s.ScratchNumber = 0;
}

namespace {

// ---- Message screen

ControlTable messageFormControls() {
    const Look title{.back = colour::Yellow, .fore = colour::Red, .align = Align::Center};
    const Look line{.back = colour::Yellow, .fore = colour::Blue, .size = 12, .bold = true, .align = Align::Center};
    // 48-point bold face for Command1, which covers most of the page (9120 by 4680) and has no
    // text in the table.
    const Look big{.back = colour::Window, .font = "Times New Roman", .size = 48, .bold = true};
    return {
        {.name = "Command1", .kind = Kind::Button, .left = 240, .top = 2040, .width = 9120, .height = 4680,
         .look = big, .tab = 0},
        {.name = "Text1", .kind = Kind::TextBox, .left = 240, .top = 1080, .width = 9120, .height = 495,
         .look = line, .tab = 1},
        {.name = "TitleMessage", .kind = Kind::TextBox, .left = 0, .top = 240, .width = 9600, .height = 375,
         .text = "Title Message Not Visible by Default", .look = title, .tab = 2, .visible = false},
    };
}

class MessageForm : public Screen {
public:
    explicit MessageForm(Program& p) : Screen(p, {.name = "MessageForm", .caption = "Message"}, messageFormControls()) {
        on("Command1", Event::Click, [this] { Command1_Click(); });
    }
    void load() override { PageSetUp(*this); }
    void Command1_Click() {
        // Stores the text "0" in FieldChanged, not a number, before hiding.
        program().shared().FieldChanged = "0";
        hide();
    }
};

// ---- Input screen

ControlTable inboxControls() {
    return {
        {.name = "Text1", .kind = Kind::TextBox, .left = 1440, .top = 2880, .width = 6720, .height = 375,
         .look = {.back = colour::White, .fore = colour::Black}, .tab = 0},
        {.name = "Cancel", .kind = Kind::Button, .left = 4200, .top = 3600, .width = 1215, .height = 495,
         .text = "Cancel", .look = kButton, .tab = 1},
    };
}

class Inbox : public Screen {
public:
    explicit Inbox(Program& p) : Screen(p, {.name = "Inbox", .caption = "Input"}, inboxControls()) {
        on("Cancel", Event::Click, [this] { Cancel_Click(); });
    }
    void load() override { PageSetUp(*this); }
    void Cancel_Click() {
        hide();
        // Runs after hide(), and Cancel is the only button, so whatever Text1 holds is handed back
        // through ScratchText even on Cancel.
        program().shared().ScratchText = c("Text1").text();
    }
};

// ---- Help screens

const Look kHelpBox{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 14.25, .bold = true,
                    .multiline = true};

ControlDef priorScreenButton(int tab) {
    // Same place and size as the spot PageSetUp's MoveExit::Yes uses for cmdexit.
    return {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
            .text = "&]  Prior Screen", .look = kButton, .tab = tab};
}

ControlTable helpControls() {
    return {
        {.name = "TxtHelp", .kind = Kind::TextBox, .left = 240, .top = 720, .width = 9120, .height = 5400,
         .look = kHelpBox, .tab = 0},
        priorScreenButton(1),
        titleRow("Help", 2),
    };
}

// Five boxes one below the other.
ControlTable help1Controls() {
    // Boxes are 975 high on a 1080 pitch, giving tops of 720, 1800, 2880, 3960 and 5040. The last
    // box ends at 6015, above the button at 6240.
    ControlTable v;
    // The second name is lower-case as it stands, and code looking up this box must use that exact
    // spelling.
    const char* names[5] = {"Text1", "text2", "Text3", "Text4", "Text5"};
    for (int i = 0; i < 5; ++i)
        v.push_back({.name = names[i], .kind = Kind::TextBox, .left = 240, .top = 720 + i * 1080, .width = 9120,
                     .height = 975, .look = kHelpBox, .tab = i});
    v.push_back(priorScreenButton(5));
    v.push_back(titleRow("Help", 6));
    return v;
}

class Help : public Screen {
public:
    Help(Program& p, const std::string& name, ControlTable controls)
        : Screen(p, {.name = name, .caption = "Help"}, std::move(controls)) {
        // Both help layouts share this class; the name passed in only picks the screen's name and
        // its control table.
        on("cmdexit", Event::Click, [this] { hide(); });
    }
    void load() override { PageSetUp(*this); }
};

// ---- Serial numbers

std::string serialBox(int i) { return "TxtSerNo(" + std::to_string(i) + ")"; }

ControlTable serialNoControls() {
    const Look entry{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    const Look caption{.back = colour::Grey, .fore = colour::Black};
    // Serials 1 to 15 sit in the left column at 960 and serials 16 to 30 in the right column at
    // 5760.
    auto left = [](int i) { return i <= 15 ? 960 : 5760; };
    // Each column restarts at 840 on a 360 pitch. For example, i = 15 gives 840 + 360·14 = 5880,
    // and i = 16 gives 840 again.
    auto top = [](int i) { return 840 + 360 * ((i <= 15 ? i : i - 15) - 1); };
    // The boxes hold the first thirty tab positions, so Enter walks down
    // the left column and on down the right one.
    ControlTable v;
    for (int i = 1; i <= 30; ++i)
        v.push_back({.name = serialBox(i), .kind = Kind::TextBox, .left = left(i), .top = top(i), .width = 3735,
                     .height = 315, .look = entry, .tab = i - 1, .tooltip = "30 Character Alpha-Numeric",
                     .maxLength = 30});
    // Placed at top 6600 here, but load uses MoveExit::Yes, which moves it to 8040,6240.
    v.push_back({.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6600, .width = 1455, .height = 735,
                 .text = "&]  Inventory Screen", .look = kButton, .tab = 30,
                 .tooltip = "Return to Inventory Screen"});
    v.push_back(titleRow("Serial Numbers", 31));
    // Index 0 of the set exists, hidden.
    v.push_back({.name = serialBox(0), .kind = Kind::TextBox, .left = 960, .top = 480, .width = 3735, .height = 315,
                 .look = entry, .tab = 32, .tooltip = "30 Character Alpha-Numeric", .maxLength = 30,
                 .visible = false});
    // Caption boxes are text boxes prefilled with "Serial # i" beside each entry box, at left 0 or
    // 4800. They take tab positions 33 to 62.
    for (int i = 1; i <= 30; ++i)
        v.push_back({.name = "Text1(" + std::to_string(i) + ")", .kind = Kind::TextBox, .left = i <= 15 ? 0 : 4800,
                     .top = top(i), .width = 945, .height = 315, .text = "Serial # " + std::to_string(i),
                     .look = caption, .tab = 32 + i});
    return v;
}

class SerialNo : public Screen {
public:
    explicit SerialNo(Program& p)
        : Screen(p, {.name = "SerialNo", .caption = "Serial Numbers", .keyPreview = true}, serialNoControls()) {
        onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
        // Only the thirty visible entry boxes select their text on entry; index 0 and the caption
        // boxes get no convention.
        for (int i = 1; i <= 30; ++i) attach(*this, serialBox(i), Behaviour::SelectAll);
        on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
    }
    void load() override { PageSetUp(*this, MoveExit::Yes); }
    void cmdexit_Click() {
        // The inventory screen is shown before this one hides, so the program always has one of
        // the two showing.
        program().screens().get(kInventoryScreen).show();
        hide();
    }
};

// ---- Stand-ins for screens of the wider store system

ControlTable standInControls(const std::string& title) {
    return {
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Close", .look = kButton, .tab = 0},
        titleRow(title, 1),
    };
}

class StandIn : public Screen {
public:
    StandIn(Program& p, const std::string& name, const std::string& title)
        : Screen(p, {.name = name, .caption = title}, standInControls(title)) {
        on("cmdexit", Event::Click, [this] { hide(); });
    }
    void load() override { PageSetUp(*this); }
};

}  // namespace

void registerDialogScreens(Program& p) {
    // Each factory builds a new screen for the Program it is given, and the name it is registered
    // under is the one screens().get looks up.
    auto& s = p.screens();
    s.add("Passwordbox", [](Program& pr) { return std::make_unique<PasswordBox>(pr); });
    s.add("AreYouSure", [](Program& pr) { return std::make_unique<AreYouSure>(pr); });
    s.add("MessageForm", [](Program& pr) { return std::make_unique<MessageForm>(pr); });
    s.add("Inbox", [](Program& pr) { return std::make_unique<Inbox>(pr); });
    s.add("Help", [](Program& pr) { return std::make_unique<Help>(pr, "Help", helpControls()); });
    s.add("Help1", [](Program& pr) { return std::make_unique<Help>(pr, "Help1", help1Controls()); });
    s.add("SerialNo", [](Program& pr) { return std::make_unique<SerialNo>(pr); });
    // The three title-and-close screens go under the same names that AreYouSure and SerialNo show
    // and hide.
    s.add(kHandSalePostingScreen,
          [](Program& pr) { return std::make_unique<StandIn>(pr, kHandSalePostingScreen, "Post Hand Sales"); });
    s.add(kHandSaleScreen, [](Program& pr) { return std::make_unique<StandIn>(pr, kHandSaleScreen, "Hand Sales"); });
    s.add(kInventoryScreen, [](Program& pr) { return std::make_unique<StandIn>(pr, kInventoryScreen, "Inventory"); });
}

}  // namespace ui
