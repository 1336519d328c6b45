#pragma once
// How the program was started: the recovery pass (the program as built) or
// the normal start sequence (velmora-menu), and the guard against a second
// copy that the normal start holds for the rest of the run.
#include <memory>

#include "platform/workstation.h"

namespace ui {
class Program;
}

namespace startup {

struct StartMode {
    bool normal = false;
    std::unique_ptr<platform::SingleCopyGuard> copyGuard;
};
StartMode& startMode(ui::Program& p);

}  // namespace startup
