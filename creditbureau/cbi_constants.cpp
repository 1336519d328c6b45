/*
 * Builds and runs the credit-bureau constants screen: a grid of setting boxes laid out by the
 * shared settings helper, followed by save, back, status and title controls. Save writes the boxes
 * through the same box list that CBIReport uses to fill them before it shows this screen, so both
 * sides work from one list of settings. The back button shows CBIReport again and hides this
 * screen. The factory registered here lets the program build the screen when asked for it.
 */
#include "creditbureau/creditbureau_screens.h"
#include "settings/screens/setting_box_rows.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace creditbureau {

using namespace ui;

namespace {

// ---- Control table

ControlTable cbiConstantsControls() {
    ControlTable t;
    // The helper returns the tab index at which the remaining controls start, so the boxes come
    // first in tab order.
    int tab = settings::addSettingBoxes(t, settings::creditBureauBoxes(),
                                        {{.captionLeft = 960, .captionWidth = 2535, .boxLeft = 3600,
                                          .boxWidth = 4935, .rows = 9, .top = 1080, .step = 480, .height = 315}},
                                        0);
    const ControlTable rest = {
        {.name = "CmdSave", .kind = Kind::Button, .left = 960, .top = 6240, .width = 1335, .height = 735,
         .text = "&Save", .look = settings::kSettingsButton},
        // Moved to the common place by the load.
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  CBI Reporting", .look = settings::kSettingsButton},
        // Says when the constants were last saved.
        {.name = "LblStatus", .kind = Kind::Label, .left = 2400, .top = 6420, .width = 5520, .height = 375,
         .look = settings::kSettingsStatus},
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 240, .width = 9600, .height = 495,
         .text = "Credit Bureau Constants", .look = settings::kSettingsTitle},
    };
    // Each row is a copy, so the const table stays untouched while its tab is set.
    for (ControlDef row : rest) {
        row.tab = tab++;
        t.push_back(row);
    }
    return t;
}

}  // namespace

// ---- Event wiring

CBIConstants::CBIConstants(Program& p)
    : Screen(p, {.name = "CBIConstants", .caption = "Credit Bureau Constants", .keyPreview = true},
             cbiConstantsControls()) {
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    on("CmdSave", Event::Click, [this] { CmdSave_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void CBIConstants::load() { PageSetUp(*this, MoveExit::Yes); }

void CBIConstants::CmdSave_Click() { settings::SaveSettingBoxes(*this, settings::creditBureauBoxes()); }

void CBIConstants::cmdexit_Click() {
    program().screens().get("CBIReport").show();
    hide();
}

void registerConstants(Program& p) {
    p.screens().add("CBIConstants", [](Program& pr) { return std::make_unique<CBIConstants>(pr); });
}

}  // namespace creditbureau
