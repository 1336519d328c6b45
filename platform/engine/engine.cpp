/*
 * Holds the backend-independent parts of the engine interface: column lookup by name, a row add
 * built from the virtual record set calls, and seek operator parsing.
 */
#include "platform/engine/engine.h"

#include "platform/codepage.h"
#include "platform/engine/failures.h"

namespace platform {

const ColumnDef* TableDef::column(std::string_view n) const {
    for (const auto& c : columns)
        if (equalsNoCase(c.name, n)) return &c;
    return nullptr;
}

void Recordset::addRow(const std::vector<Value>& values) {
    const TableDef& def = definition();
    // Checked before addNew, so a wrong count starts no add. On any later failure the pending add
    // is cancelled before the failure goes on, leaving no edit.
    if (values.size() != def.columns.size()) throw invalidArgument();
    addNew();
    try {
        for (size_t i = 0; i < values.size(); ++i)
            if (!values[i].isNull()) setField(def.columns[i].name, values[i]);
        update();
    } catch (...) {
        if (editMode() != EditMode::None) cancelUpdate();
        throw;
    }
}

SeekOp parseSeekOp(std::string_view op) {
    if (op == "=") return SeekOp::Equal;
    if (op == "<") return SeekOp::Less;
    if (op == "<=") return SeekOp::LessEqual;
    if (op == ">") return SeekOp::Greater;
    if (op == ">=") return SeekOp::GreaterEqual;
    throw invalidArgument();
}

}  // namespace platform
