// The utility menu's five editor buttons: each asks for its password on the
// password screen and, on the exact word, opens its editor. The utility menu
// stays shown behind the editor.
#include "maintenance/raw_editors.h"
#include "ui/dialogs.h"
#include "ui/password.h"
#include "ui/program.h"

namespace maintenance {

using namespace ui;

namespace {

// Empties the box of the screen, shows the screen and gives the box the focus.
void ShowWithEmptyBox(Program& p, const std::string& screen, const std::string& box) {
    Screen& s = p.screens().get(screen);
    s.c(box).setText("");
    s.show();
    s.c(box).setFocus();
}

}  // namespace

void OpenCommentEditor(Program& p) {
    if (AskPassword(p, 9) != kEditorPassword) return;
    ShowWithEmptyBox(p, "CommentEdit", "txtAccountNumber");
}

void OpenInvTransEditor(Program& p) {
    if (AskPassword(p, 9) != kEditorPassword) return;
    ShowWithEmptyBox(p, "InvTransEdit", "TxtStartDate");
}

void OpenInsuranceEditor(Program& p) {
    if (AskPassword(p, 9, PasswordShow::ResetWithoutFocus) != kEditorPassword) return;
    p.screens().get("InsuranceScan").show();
}

void OpenPaymentEditor(Program& p) {
    if (AskPassword(p, 9) != kEditorPassword) return;
    // Its activation fills the search box again as it is shown.
    ShowWithEmptyBox(p, "DetailScan", "TxtStartDate");
}

void OpenCustomerEditor(Program& p) {
    if (AskPassword(p, 6) != kCustomerEditorPassword) return;
    const std::string answer =
        p.dialogs()
            .input("What Account Number - M for Menu", "Cusfile Editor", "", (p.displayWidthTwips() - 5000) / 2,
                   (p.displayHeightTwips() - 3500) / 2)
            .value_or("");
    if (answer.empty() || answer == "M") return;
    auto& editor = p.screens().get<CusfileEdit>("CusfileEdit");
    DataNavigator& nav = editor.Data1();
    // The answer as typed: "m" is an account number like any other.
    if (!nav.setIndex("CONTRACT") || !nav.moveFirst() || !nav.seek(platform::SeekOp::LessEqual, answer)) return;
    editor.show();
}

}  // namespace maintenance
