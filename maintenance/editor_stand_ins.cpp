// The comment-file and inventory-transaction editors belong to the store
// system's other programs. These two screens stand in for them: each has the
// box the utility menu empties and gives the focus, says what it stands for,
// and leads back to the utility menu.
#include "maintenance/editor_layout.h"
#include "maintenance/raw_editors.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace maintenance {

using namespace ui;

namespace {

// A placeholder screen with one text box, an explanatory note and a button back to the utility
// menu. It opens no data file.
class StandIn : public Screen {
public:
    StandIn(Program& p, const std::string& name, const std::string& title, const std::string& says,
            const std::string& boxCaption, const std::string& box)
        : Screen(p, {.name = name, .caption = title}, controls(title, says, boxCaption, box)) {
        // Only the exit button is wired. The text box takes input, but nothing here reads it.
        on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
    }
    void load() override { PageSetUp(*this); }
    void cmdexit_Click() {
        program().screens().get("Utility").show();
        hide();
    }

private:
    static ControlTable controls(const std::string& title, const std::string& says, const std::string& boxCaption,
                                 const std::string& box) {
        const Look note{.back = colour::LightYellow, .fore = colour::Black, .font = "MS Sans Serif", .size = 9.75,
                        .bold = true, .align = Align::Center, .frame = true};
        ControlDef heading = layout::title(title);
        // layout::title names its label Label1, and the note below uses that name too. Renaming
        // the heading keeps the two control names distinct.
        heading.name = "Title";
        // The box comes first with tab 0, so it is the first stop in tab order. Its name comes
        // from the caller and must match the box the utility menu empties and focuses.
        return {
            {.name = box, .kind = Kind::TextBox, .left = 3840, .top = 3600, .width = 1980, .height = layout::kRowHeight,
             .look = layout::kBound, .tab = 0, .maxLength = 15},
            {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
             .text = "&]  Utility Menu", .look = {.back = colour::Window, .bold = true, .wrap = true}, .tab = 1},
            {.name = "Lbl" + box, .kind = Kind::Label, .left = 1200, .top = 3600, .width = 2520,
             .height = layout::kRowHeight, .text = boxCaption, .look = layout::kCaption},
            {.name = "Label1", .kind = Kind::Label, .left = 1200, .top = 1200, .width = 7200, .height = 1815,
             .text = says, .look = note},
            heading,
        };
    }
};

}  // namespace

void registerRawEditors(Program& p) {
    p.screens().add("CusfileEdit", [](Program& pr) { return std::make_unique<CusfileEdit>(pr); });
    p.screens().add("DetailScan", [](Program& pr) { return std::make_unique<DetailScan>(pr); });
    p.screens().add("InsuranceScan", [](Program& pr) { return std::make_unique<InsuranceScan>(pr); });
    // Its box, txtAccountNumber, is the one OpenCommentEditor clears before showing this screen.
    p.screens().add("CommentEdit", [](Program& pr) {
        return std::make_unique<StandIn>(
            pr, "CommentEdit", "Comment File Editor",
            "The comment file (M:\\comment.mdb) is edited with the store system's own comment editor, not with "
            "this maintenance program.\r\n\r\nThis screen stands in for that editor.",
            "Account Number", "txtAccountNumber");
    });
    // Its box, TxtStartDate, is the one OpenInvTransEditor clears before showing this screen.
    p.screens().add("InvTransEdit", [](Program& pr) {
        return std::make_unique<StandIn>(
            pr, "InvTransEdit", "Inventory Trans. Editor",
            "The inventory transaction file (M:\\trans.mdb) is edited with the store system's own inventory "
            "editor, not with this maintenance program.\r\n\r\nThis screen stands in for that editor.",
            "Start Date (MM/DD/YYYY)", "TxtStartDate");
    });
}

}  // namespace maintenance
