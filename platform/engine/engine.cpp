#include "platform/engine/engine.h"

#include "platform/codepage.h"
#include "platform/engine/failures.h"

namespace platform {

const ColumnDef* TableDef::column(std::string_view n) const {
    for (const auto& c : columns)
        if (equalsNoCase(c.name, n)) return &c;
    return nullptr;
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
