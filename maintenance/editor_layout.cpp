/*
 * Builds the shared parts of the raw editors' control tables from Field lists: rows of caption box
 * and bound box, their navigator bindings, and the title line.
 */
#include "maintenance/editor_layout.h"

namespace maintenance::layout {

void addFields(ui::ControlTable& boxes, ui::ControlTable& captions, const std::vector<Field>& fields,
               int captionLeft, int captionWidth, int boxLeft, int boxWidth, int top, int step, int& tab) {
    int row = 0;
    for (const Field& f : fields) {
        ui::Look look = kBound;
        look.back = f.back;
        // Row n sits at top + n × step. With top 720 and step 390, the fourth row is at 1890.
        const int y = top + row++ * step;
        boxes.push_back({.name = f.box, .kind = ui::Kind::TextBox, .left = boxLeft, .top = y, .width = boxWidth,
                         .height = kRowHeight, .look = look, .tab = tab++, .tooltip = f.tooltip,
                         .maxLength = f.maxLength});
        // The caption's name is built from the box's name, so each Field yields a matching pair
        // such as TxtDate and LblTxtDate.
        captions.push_back({.name = std::string("Lbl") + f.box, .kind = ui::Kind::Label, .left = captionLeft,
                            .top = y, .width = captionWidth, .height = kRowHeight, .text = f.caption,
                            .look = kCaption});
    }
}

std::vector<ui::Binding> bindingsOf(const std::vector<Field>& fields) {
    std::vector<ui::Binding> b;
    for (const Field& f : fields) b.push_back({f.box, f.column});
    return b;
}

ui::ControlDef title(const std::string& text) {
    return {.name = "Label1", .kind = ui::Kind::Label, .left = 0, .top = 120, .width = 9600, .height = 495,
            .text = text, .look = kTitle};
}

}  // namespace maintenance::layout
