/*
 * Defines the TestConventions screen, whose sixteen controls exercise the ui conventions. They
 * cover date boxes and money fields that reformat, blank on entry or show a stored amount. They
 * also cover select-all, empty-on-focus and remember-and-put-back boxes, next to plain, hidden,
 * disabled and multiline ones. testControls fixes each control's look, place and tab position. The
 * constructor routes key presses to AdvanceOnEnter and attaches one behaviour to each named box.
 * load runs PageSetUp and sets the workstation's short date format, and registerTestScreens makes
 * the screen available by name.
 */
#include "tools/scenario/test_screens.h"

#include <memory>
#include <vector>

#include "ui/conventions.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace scenario {

using namespace ui;

namespace {

// ---- Control table

// Tab positions are the controls' places in the table, 0 to 15, so Enter on
// the last one wraps to the first (a label, passed over to txtfirst).
ControlTable testControls() {
    // Only the title look sets a font, size, bold, underline, centring and border. The other looks
    // give colours, and the money and multiline looks add a font or the multiline flag, leaving
    // the rest at their defaults.
    const Look title{.back = colour::Blue, .fore = colour::White, .font = "Times New Roman", .size = 17.25,
                     .bold = true, .underline = true, .align = Align::Center, .border = false};
    const Look box{.back = colour::White, .fore = colour::Black};
    const Look money{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    const Look label{.back = colour::Blue, .fore = colour::White};
    const Look multi{.back = colour::White, .fore = colour::Black, .multiline = true};
    // Plain fields share left 2400, width 2535 and height 315. Rows in the table below step down
    // by 360, from top 720 onward.
    auto field = [&](const char* name, int top, const char* text, int tab) {
        return ControlDef{.name = name, .kind = Kind::TextBox, .left = 2400, .top = top, .width = 2535, .height = 315,
                          .text = text, .look = box, .tab = tab};
    };
    // Money fields are narrower (1335), use the fixed-width money look and cap input at 15
    // characters.
    auto moneyField = [&](const char* name, int top, const char* text, int tab) {
        return ControlDef{.name = name, .kind = Kind::TextBox, .left = 2400, .top = top, .width = 1335, .height = 315,
                          .text = text, .look = money, .tab = tab, .maxLength = 15};
    };
    // Label2 has the same top as txtdate but takes tab position 3, so advancing from txtdate
    // reaches it before txtrestore. The money boxes start with texts already right-aligned with
    // leading spaces.
    return {
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
         .text = "Test Conventions", .look = title, .tab = 0},
        field("txtfirst", 720, "", 1),
        field("txtdate", 1080, "", 2),
        {.name = "Label2", .kind = Kind::Label, .left = 5160, .top = 1080, .width = 2535, .height = 315,
         .text = "a label holds a tab position", .look = label, .tab = 3},
        moneyField("txtrestore", 1440, "    $12.50", 4),
        moneyField("txtsalestax", 1800, "     $5.00", 5),
        moneyField("txtblank", 2160, "   $100.00", 6),
        moneyField("txtstored", 2520, " $1,234.50", 7),
        field("txtselect", 2880, "select me", 8),
        field("txtempty", 3240, "gone", 9),
        field("txtkeep", 3600, "KEEP", 10),
        {.name = "txthidden", .kind = Kind::TextBox, .left = 2400, .top = 4440, .width = 2535, .height = 315,
         .text = "hidden", .look = box, .tab = 11, .visible = false},
        {.name = "txtdisabled", .kind = Kind::TextBox, .left = 2400, .top = 4800, .width = 2535, .height = 315,
         .text = "disabled", .look = box, .tab = 12, .enabled = false},
        {.name = "txtmulti", .kind = Kind::TextBox, .left = 2400, .top = 5160, .width = 2535, .height = 615,
         .look = multi, .tab = 13},
        field("txtdate2", 5880, "99/99/9999", 14),
        field("txtlast", 6240, "", 15),
    };
}

class TestConventions : public Screen {
public:
    explicit TestConventions(Program& p)
        : Screen(p, {.name = "TestConventions", .caption = "Test Conventions", .keyPreview = true}, testControls()) {
        // The key code is passed by reference so AdvanceOnEnter can act on it. keyPreview is set
        // in the screen definition just above.
        onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
        FieldOptions salesTax;
        // Only txtsalestax remembers its value on change. The other money boxes get default
        // options.
        salesTax.rememberOnChange = true;
        FieldOptions stored;
        // The stored amount is the constant 1234.5, which matches txtstored's starting text.
        stored.stored = [] { return 1234.5; };
        // txtfirst, Label2, txthidden, txtdisabled, txtmulti and txtlast, like Label1, get no
        // attached behaviour. Names here must match the control table's names.
        attach(*this, {
                           {"txtdate", Behaviour::DateBox},
                           {"txtdate2", Behaviour::DateBox},
                           {"txtrestore", Behaviour::MoneyReformat},
                           {"txtsalestax", Behaviour::MoneyReformat, salesTax},
                           {"txtblank", Behaviour::MoneyBlankOnEntry},
                           {"txtstored", Behaviour::MoneyShowStored, stored},
                           {"txtselect", Behaviour::SelectAll},
                           {"txtempty", Behaviour::EmptyOnFocus},
                           {"txtkeep", Behaviour::RememberAndPutBack},
                       });
    }
    void load() override {
        PageSetUp(*this);
        // As the program's start-up does before any screen is shown.
        program().workstation().setShortDateFormat("MM/dd/yyyy");
    }
};

}  // namespace

void registerTestScreens(Program& p) {
    // Each call of the factory builds a new TestConventions for the Program it is given.
    p.screens().add("TestConventions", [](Program& pr) { return std::make_unique<TestConventions>(pr); });
}

}  // namespace scenario
