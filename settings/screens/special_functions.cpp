/*
 * Builds the special functions screen, which shows the internal version number in a disabled box
 * and has no save. ShowSpecialFunctions reloads the settings, puts the number in the box and shows
 * the screen; its exit returns to the Utility screen.
 */
#include "settings/program/program_settings.h"
#include "settings/screens/setting_box_rows.h"
#include "settings/screens/settings_screens.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace settings {

using namespace ui;

namespace {

// ---- Control table

ControlTable specialFunctionsControls() {
    // CaptxInternalVersionNo is captionBoxOf("txInternalVersionNo"), the caption name the shared
    // settings rows use.
    return {
        {.name = "txInternalVersionNo", .kind = Kind::TextBox, .left = 5160, .top = 2400, .width = 1335,
         .height = 285, .look = kSettingsBox, .tab = 0, .enabled = false},
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 735,
         .text = "&]  Utility Menu", .look = kSettingsButton, .tab = 1},
        {.name = "CaptxInternalVersionNo", .kind = Kind::TextBox, .left = 2640, .top = 2400, .width = 2415,
         .height = 285, .text = "Internal Version No.", .look = kSettingsCaption, .tab = 2},
        {.name = "Label1", .kind = Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
         .text = "Special Functions", .look = kSettingsTitle, .tab = 3},
    };
}

}  // namespace

// ---- Event wiring

SpecialFunctions::SpecialFunctions(Program& p)
    : Screen(p, {.name = "SpecialFunctions", .caption = "Special Functions"}, specialFunctionsControls()) {
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void ShowSpecialFunctions(Program& p) {
    // Reloaded so the number shown is the stored one.
    LoadSystemSpec(p);
    Screen& screen = p.screens().get("SpecialFunctions");
    screen.c("txInternalVersionNo").setText(std::to_string(state(p).spec.txInternalVersionNo));
    screen.show();
}

void SpecialFunctions::load() { PageSetUp(*this, MoveExit::Yes); }

void SpecialFunctions::cmdexit_Click() {
    program().screens().get("Utility").show();
    hide();
}

void registerSpecialFunctions(Program& p) {
    // Adds a factory under the name that ShowSpecialFunctions looks up.
    p.screens().add("SpecialFunctions", [](Program& pr) { return std::make_unique<SpecialFunctions>(pr); });
}

}  // namespace settings
