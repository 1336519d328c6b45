/*
 * Lays out rows of settings boxes with their caption boxes in a control table, fills them from
 * SystemSpec and reads them back to save. Screens call addSettingBoxes while building their
 * controls, FillSettingBoxes before showing, and SaveSettingBoxes from their save button, with the
 * same box list each time.
 */
#include "settings/screens/setting_box_rows.h"

#include <stdexcept>

#include "platform/dates.h"
#include "settings/program/program_settings.h"
#include "ui/dialogs.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace settings {

std::string captionBoxOf(const std::string& box) { return "Cap" + box; }

int addSettingBoxes(ui::ControlTable& table, const std::vector<SettingBox>& boxes,
                    const std::vector<BoxColumn>& columns, int tab) {
    struct Place {
        const BoxColumn* column;
        int top;
    };
    std::vector<Place> places;
    // Slots go column by column, each row one step below the last: from top 720 with step 315, the
    // third row of a column sits at 720 + 2 × 315 = 1350.
    for (const BoxColumn& col : columns)
        for (int r = 0; r < col.rows; ++r) places.push_back({&col, col.top + r * col.step});
    // Spare slots are left empty.
    if (places.size() < boxes.size()) throw std::logic_error("settings boxes: fewer places than boxes");
    // All boxes take tab positions before any caption, so with 34 boxes starting from 0 the boxes
    // get 0 to 33, the captions 34 to 67, and 68 is returned.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BoxColumn& col = *places[i].column;
        table.push_back({.name = boxes[i].name, .kind = ui::Kind::TextBox, .left = col.boxLeft,
                         .top = places[i].top, .width = col.boxWidth, .height = col.height, .look = kSettingsBox,
                         .tab = tab++});
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BoxColumn& col = *places[i].column;
        table.push_back({.name = captionBoxOf(boxes[i].name), .kind = ui::Kind::TextBox, .left = col.captionLeft,
                         .top = places[i].top, .width = col.captionWidth, .height = col.height,
                         .text = boxes[i].caption, .look = kSettingsCaption, .tab = tab++});
    }
    return tab;
}

void FillSettingBoxes(ui::Screen& screen, const std::vector<SettingBox>& boxes, const SystemSpec& spec) {
    for (const SettingBox& box : boxes) screen.c(box.name).setText(SettingBoxText(spec, box));
}

bool SaveSettingBoxes(ui::Screen& screen, const std::vector<SettingBox>& boxes) {
    ui::Program& p = screen.program();
    ui::Control& status = screen.c("LblStatus");
    // Cleared first, so a refused or failed save shows no earlier time.
    status.setCaption("");
    auto refused = ReadSettingBoxes(
        boxes, [&screen](const std::string& name) { return screen.c(name).text(); }, state(p).spec);
    if (refused) {
        p.dialogs().message(refused->message());
        screen.c(refused->box).setFocus();
        return false;
    }
    SaveSystemSpec(p);
    status.setCaption("Settings saved at " + platform::formatTime(p.workstation().now()) + ".");
    return true;
}

}  // namespace settings
