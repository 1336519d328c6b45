#pragma once
// What the settings screens share: the rows of settings boxes with their
// caption boxes, their fill from the settings and their save.
#include <string>
#include <vector>

#include "settings/setting_boxes.h"
#include "ui/controls.h"

namespace ui {
class Screen;
}

namespace settings {

// Looks of the settings screens.
inline const ui::Look kSettingsTitle{.back = ui::colour::Blue, .fore = ui::colour::White,
                                     .font = "Times New Roman", .size = 17.25, .bold = true, .underline = true,
                                     .align = ui::Align::Center, .border = false};
inline const ui::Look kSettingsCaption{.back = ui::colour::Grey, .fore = ui::colour::Black};
inline const ui::Look kSettingsBox{.back = ui::colour::White, .fore = ui::colour::Black};
inline const ui::Look kSettingsButton{.back = ui::colour::Window, .bold = true, .wrap = true};
inline const ui::Look kSettingsStatus{.back = ui::colour::Blue, .fore = ui::colour::White, .bold = true,
                                      .border = false};

// A column of settings boxes: `rows` boxes from `top` down in steps of
// `step`, each `height` high, with its caption box at its left.
struct BoxColumn {
    int captionLeft;
    int captionWidth;
    int boxLeft;
    int boxWidth;
    int rows;
    int top;
    int step = 315;
    int height = 285;
};

// The name of a box's caption box: "Cap" and the box's name.
std::string captionBoxOf(const std::string& box);

// Appends the boxes (filling the columns in turn) and then their caption
// boxes, taking the tab positions from `tab` on: Enter walks the boxes in
// their order. Returns the next free position.
int addSettingBoxes(ui::ControlTable& table, const std::vector<SettingBox>& boxes,
                    const std::vector<BoxColumn>& columns, int tab);

// Each box's text from its field.
void FillSettingBoxes(ui::Screen& screen, const std::vector<SettingBox>& boxes, const SystemSpec& spec);

// Copies the boxes into the program's settings and saves them (both store
// files); the screen's label LblStatus says when. A box that cannot be taken
// is named in a message, gets the focus, and nothing is copied or saved:
// false. Failures of the files reach the caller.
bool SaveSettingBoxes(ui::Screen& screen, const std::vector<SettingBox>& boxes);

}  // namespace settings
