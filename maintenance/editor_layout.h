#pragma once
// What the raw file editors' screens have in common: their looks, the rows
// of caption box and bound box, and the title line.
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/data_navigator.h"

namespace maintenance::layout {

// Bound boxes in Courier New 9.75 point; caption boxes silver, holding the caption.
inline const ui::Look kBound{.back = ui::colour::White, .fore = ui::colour::Black, .font = "Courier New",
                             .size = 9.75};
inline const ui::Look kCaption{.back = ui::colour::Grey, .fore = ui::colour::Black, .font = "MS Sans Serif",
                               .size = 8.25, .bold = true, .frame = true};
inline const ui::Look kButton{.back = ui::colour::ButtonFace, .font = "MS Sans Serif", .size = 8.25, .bold = true,
                              .wrap = true};
inline const ui::Look kTitle{.back = ui::colour::Blue, .fore = ui::colour::White, .font = "Times New Roman",
                             .size = 17.25, .bold = true, .underline = true, .align = ui::Align::Center,
                             .border = false};

// One field of an editor: caption, box, column, most characters typed.
struct Field {
    const char* caption;
    const char* box;
    const char* column;
    int maxLength;
    int64_t back = ui::colour::White;
    const char* tooltip = "";
};

// A column of fields: caption boxes at captionLeft (captionWidth wide), their
// bound boxes at boxLeft (boxWidth wide), from `top` down in steps of
// `step`. Boxes take the tab positions from `tab` on; the caption boxes,
// named "Lbl" + the box's name, come in `captions` with none.
constexpr int kRowHeight = 330;
void addFields(ui::ControlTable& boxes, ui::ControlTable& captions, const std::vector<Field>& fields,
               int captionLeft, int captionWidth, int boxLeft, int boxWidth, int top, int step, int& tab);

// The bindings of the fields (box to column).
std::vector<ui::Binding> bindingsOf(const std::vector<Field>& fields);

// The screen's title line across the top.
ui::ControlDef title(const std::string& text);

}  // namespace maintenance::layout
